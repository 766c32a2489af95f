# Debian's JUCE builds against the system's image, compression and network libraries instead
# of the copies that upstream JUCE bundles. The product reads no audio files, so the
# framework's FLAC and Ogg Vorbis support is switched off (root CMakeLists.txt) and neither
# codec is linked.
add_library(quenlow_system_libraries INTERFACE)

if(WIN32)
    # Static libpng and libjpeg built for mingw by scripts/build-windows.sh, zlib from Debian's
    # mingw package; the network code uses Windows' own HTTP library.
    find_library(QUENLOW_PNG_LIBRARY NAMES libpng16.a REQUIRED)
    find_library(QUENLOW_JPEG_LIBRARY NAMES libjpeg.a REQUIRED)
    find_library(QUENLOW_ZLIB_LIBRARY NAMES libz.a REQUIRED)
    find_path(QUENLOW_IMAGE_INCLUDE_DIR NAMES png.h jpeglib.h jpegint.h REQUIRED)
    target_include_directories(quenlow_system_libraries INTERFACE "${QUENLOW_IMAGE_INCLUDE_DIR}")
    target_link_libraries(quenlow_system_libraries INTERFACE
        "${QUENLOW_PNG_LIBRARY}" "${QUENLOW_JPEG_LIBRARY}" "${QUENLOW_ZLIB_LIBRARY}")
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(QUENLOW_SYSTEM_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib libcurl)
    target_link_libraries(quenlow_system_libraries INTERFACE PkgConfig::QUENLOW_SYSTEM_LIBS)
endif()
