# Debian's JUCE builds against the system's codecs and network library instead of the
# copies that upstream JUCE bundles; they are linked through pkg-config.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUENLOW_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    libpng libjpeg flac vorbis vorbisfile vorbisenc ogg zlib libcurl)

add_library(quenlow_system_libraries INTERFACE)
target_link_libraries(quenlow_system_libraries INTERFACE PkgConfig::QUENLOW_SYSTEM_LIBS)

# Tests, benchmarks and tools link the shared-code target and see the same module headers
# and settings that the format wrappers see (the way JUCE links its own wrappers).
function(quenlow_link_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Quenlow,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE Quenlow)
endfunction()
