# Sourced by the build scripts (after $root is set): how they use ccache, when it is installed.
#
# Object files do not depend on the folder of the checkout, so a fresh clone reuses the cache.
# The precompiled headers are cached as well, so that a warm build finds the same one and the
# sources compiled with it hit too; ccache needs the sloppiness below for them, and room for
# them beside four build configurations.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

# compiler_launcher_arguments: prints the CMake arguments that put ccache in front of the
# compilers, one a line, or nothing where ccache is missing.
compiler_launcher_arguments() {
    if command -v ccache >/dev/null; then
        printf '%s\n' -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
    fi
}
