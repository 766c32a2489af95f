# The plug-in and the standalone program for 64-bit Windows, cross-built with mingw-w64
# (toolchain: cmake/windows/x86_64-w64-mingw32.cmake; one command: scripts/build-windows.sh).

# Both files carry the same version information and icon. The framework's own resource file
# goes to the program only and leaves the fixed product version at 0.0.0.0, so both
# deliverables get this one instead.
get_target_property(quenlow_company Quenlow JUCE_COMPANY_NAME)
get_target_property(quenlow_product Quenlow JUCE_PRODUCT_NAME)
get_target_property(quenlow_icon Quenlow JUCE_ICON_FILE)
string(REPLACE "." "," quenlow_version_numbers "${PROJECT_VERSION}.0")

function(quenlow_add_version_resource target file_name file_type)
    set(QUENLOW_RC_FILE_NAME "${file_name}")
    set(QUENLOW_RC_FILE_TYPE "${file_type}")
    set(QUENLOW_RC_ICON "${quenlow_icon}")
    set(QUENLOW_RC_COMPANY "${quenlow_company}")
    set(QUENLOW_RC_PRODUCT "${quenlow_product}")
    set(QUENLOW_RC_VERSION "${PROJECT_VERSION}")
    set(QUENLOW_RC_VERSION_NUMBERS "${quenlow_version_numbers}")
    set(rc_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in" "${rc_file}" @ONLY)

    get_target_property(sources ${target} SOURCES)
    list(FILTER sources EXCLUDE REGEX "/resources\\.rc$")
    set_property(TARGET ${target} PROPERTY SOURCES ${sources} "${rc_file}")
    set_property(SOURCE "${rc_file}" APPEND PROPERTY OBJECT_DEPENDS "${quenlow_icon}")
endfunction()

quenlow_add_version_resource(Quenlow_VST3 "${quenlow_product}.vst3" VFT_DLL)
quenlow_add_version_resource(Quenlow_Standalone "${quenlow_product}.exe" VFT_APP)

# The framework's bundle step marks desktop.ini and the bundle folder as system files with
# Windows' attrib, which this machine does not have. The attribute only matters to Explorer on
# the machine where the bundle is installed, and copying the bundle there drops it anyway, so
# the step is a no-op here (an executable target of that name stands in for the command).
add_executable(attrib IMPORTED GLOBAL)
set_target_properties(attrib PROPERTIES IMPORTED_LOCATION /bin/true)
