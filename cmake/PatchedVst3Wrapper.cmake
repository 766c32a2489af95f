# The VST3 plug-in compiles the framework's VST3 wrapper from a patched copy in the build
# folder. Each vst3/patches/*.patch applies, in name order, to the wrapper as the framework
# ships it (line ends made LF); configuring fails when one does not apply, for example with
# another framework version, rather than building the plug-in without it.

find_program(QUENLOW_PATCH_PROGRAM patch REQUIRED)

get_target_property(quenlow_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(quenlow_juce_client "${quenlow_juce_modules}/juce_audio_plugin_client")
set(quenlow_wrapper_source "${quenlow_juce_client}/VST3/juce_VST3_Wrapper.cpp")

file(GLOB quenlow_wrapper_patches "${CMAKE_CURRENT_SOURCE_DIR}/vst3/patches/*.patch")
list(SORT quenlow_wrapper_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${quenlow_wrapper_patches} "${quenlow_wrapper_source}" "${CMAKE_CURRENT_SOURCE_DIR}/vst3/patches")

# The copy is made in a scratch folder and then moved over the previous one only where it
# changed, so configuring again does not rebuild the wrapper.
set(quenlow_scratch "${CMAKE_BINARY_DIR}/patched_juce_scratch/juce_audio_plugin_client")
set(quenlow_patched "${CMAKE_BINARY_DIR}/patched_juce/juce_audio_plugin_client")
file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/patched_juce_scratch")
file(READ "${quenlow_wrapper_source}" quenlow_wrapper_text)
string(REPLACE "\r\n" "\n" quenlow_wrapper_text "${quenlow_wrapper_text}")
file(WRITE "${quenlow_scratch}/VST3/juce_VST3_Wrapper.cpp" "${quenlow_wrapper_text}")
file(WRITE "${quenlow_scratch}/juce_audio_plugin_client_VST3.cpp" "#include \"VST3/juce_VST3_Wrapper.cpp\"\n")

foreach(quenlow_patch IN LISTS quenlow_wrapper_patches)
    execute_process(
        COMMAND "${QUENLOW_PATCH_PROGRAM}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch
                --reject-file=- -i "${quenlow_patch}"
        WORKING_DIRECTORY "${quenlow_scratch}"
        RESULT_VARIABLE quenlow_patch_result
        OUTPUT_VARIABLE quenlow_patch_output
        ERROR_VARIABLE quenlow_patch_output)
    if(NOT quenlow_patch_result EQUAL 0)
        message(FATAL_ERROR "${quenlow_patch} does not apply to ${quenlow_wrapper_source}:\n${quenlow_patch_output}")
    endif()
endforeach()

file(GLOB_RECURSE quenlow_scratch_files RELATIVE "${quenlow_scratch}" "${quenlow_scratch}/*")
foreach(quenlow_file IN LISTS quenlow_scratch_files)
    get_filename_component(quenlow_dir "${quenlow_patched}/${quenlow_file}" DIRECTORY)
    file(MAKE_DIRECTORY "${quenlow_dir}")
    file(COPY_FILE "${quenlow_scratch}/${quenlow_file}" "${quenlow_patched}/${quenlow_file}" ONLY_IF_DIFFERENT)
endforeach()
file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/patched_juce_scratch")

# The framework's own wrapper source reaches Quenlow_VST3 through its module target; it is
# left out of the build and the patched copy compiled in its place, with the framework's
# entry point renamed (vst3/QuenlowPluginFactory.cpp exports the module's own).
set_source_files_properties("${quenlow_juce_client}/juce_audio_plugin_client_VST3.cpp"
    TARGET_DIRECTORY Quenlow_VST3 PROPERTIES HEADER_FILE_ONLY TRUE)
target_sources(Quenlow_VST3 PRIVATE "${quenlow_patched}/juce_audio_plugin_client_VST3.cpp")
# The wrapper includes its module's utility headers as "../utility/...": the framework's own
# folder on the include path makes them resolve to the framework's files, not copies.
set_source_files_properties("${quenlow_patched}/juce_audio_plugin_client_VST3.cpp"
    TARGET_DIRECTORY Quenlow_VST3 PROPERTIES
        COMPILE_DEFINITIONS GetPluginFactory=juceGetPluginFactory
        INCLUDE_DIRECTORIES "${quenlow_juce_client}/VST3")
