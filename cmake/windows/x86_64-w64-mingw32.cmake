# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers (the posix-thread
# flavour, which std::thread and std::mutex need). Everything is linked statically, so the
# plug-in and the program import Windows system DLLs only: no libstdc++, libgcc or
# winpthread DLL has to be shipped next to them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(quenlow_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${quenlow_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${quenlow_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${quenlow_mingw_triplet}-windres)
set(CMAKE_AR ${quenlow_mingw_triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${quenlow_mingw_triplet}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and from the prefix that
# scripts/build-windows.sh fills with libpng and libjpeg (passed as QUENLOW_WINDOWS_DEPS);
# programs such as JUCE's juceaide are this machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${quenlow_mingw_triplet} ${QUENLOW_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENLOW_WINDOWS_DEPS)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# The Windows programs run here under Wine (tests, checks).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
