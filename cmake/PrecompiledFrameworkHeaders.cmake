# quenlow_precompile_framework_headers(target HEADER...): the framework's module headers take
# most of the compile time of every source that includes them, so each target parses them once
# into a precompiled header that its own sources start from. The framework's module sources
# compiled into the target are left out: they set options before they include their headers.
get_target_property(quenlow_framework_modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
file(GLOB quenlow_framework_module_sources
    "${quenlow_framework_modules}/*/*.cpp" "${quenlow_framework_modules}/*/*.c")

function(quenlow_precompile_framework_headers target)
    set(headers)
    foreach(header IN LISTS ARGN)
        list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_source_files_properties(${quenlow_framework_module_sources} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
