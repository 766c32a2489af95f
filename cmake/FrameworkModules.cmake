# How the product's targets compile the framework's code.

# Debug builds: QUENLOW_DEBUG_OPTIONS follow the framework's own "-g -O0" in every source, and
# QUENLOW_DEBUG_FRAMEWORK_OPTIONS follow those in the framework's module sources. The sanitizer
# check optimises the product's code lightly ("-O1;-g1"), which runs its suite several times
# faster, and keeps the module sources unoptimised ("-O0"), which compile twice as fast that way.
set(QUENLOW_DEBUG_OPTIONS "" CACHE STRING "Compiler options added after the framework's in Debug builds")
set(QUENLOW_DEBUG_FRAMEWORK_OPTIONS "" CACHE STRING
    "Compiler options added after QUENLOW_DEBUG_OPTIONS to the framework's module sources in Debug builds")
foreach(option IN LISTS QUENLOW_DEBUG_OPTIONS)
    target_compile_options(juce_recommended_config_flags INTERFACE "$<$<CONFIG:Debug>:${option}>")
endforeach()

get_target_property(quenlow_framework_modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
file(GLOB quenlow_framework_module_sources
    "${quenlow_framework_modules}/*/*.cpp" "${quenlow_framework_modules}/*/*.c")

# quenlow_precompile_framework_headers(target HEADER...): the framework's module headers take
# most of the compile time of every source that includes them, so each target parses them once
# into a precompiled header that its own sources start from. The framework's module sources
# compiled into the target are left out (they set options before they include their headers)
# and get the Debug options meant for them.
function(quenlow_precompile_framework_headers target)
    set(headers)
    foreach(header IN LISTS ARGN)
        list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_source_files_properties(${quenlow_framework_module_sources} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    foreach(option IN LISTS QUENLOW_DEBUG_FRAMEWORK_OPTIONS)
        set_property(SOURCE ${quenlow_framework_module_sources} TARGET_DIRECTORY ${target}
            APPEND PROPERTY COMPILE_OPTIONS "$<$<CONFIG:Debug>:${option}>")
    endforeach()
endfunction()
