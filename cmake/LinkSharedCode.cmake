# Tests, benchmarks and tools link the shared-code target and see the same module headers
# and settings that the format wrappers see (the way JUCE links its own wrappers).
function(quenlow_link_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Quenlow,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE Quenlow)
endfunction()
