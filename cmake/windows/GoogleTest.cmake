# Debian ships GoogleTest built for Linux only; the Windows test programs build it from the
# sources of Debian's googletest package.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)  # makes GTest::gtest
