#!/usr/bin/env bash
# Quenlow for 64-bit Windows, cross-built on Debian with mingw-w64 (run as root):
#   scripts/build-windows.sh build   install what is missing, build Quenlow.vst3 and Quenlow.exe
#   scripts/build-windows.sh test    the same, then run the Windows checks under Wine (CTest)
#
# Everything lands in build-windows/ (QUENLOW_WINDOWS_BUILD_DIR to use another folder):
#   Quenlow_artefacts/Release/VST3/Quenlow.vst3         the plug-in bundle
#   Quenlow_artefacts/Release/Standalone/Quenlow.exe    the standalone program
#   wine/      the private Wine prefix the checks run in
# libpng and libjpeg for mingw are built from Debian's source packages once per machine, into
# ~/.cache/quenlow/windows-deps (QUENLOW_WINDOWS_DEPS_DIR to use another folder), and reused
# by every checkout.
#
# The checks compare the Windows bundle's renders with the Linux build's renders of the same
# runs: those of QUENLOW_LINUX_BUILD_DIR when given (scripts/setup.sh test passes the build it
# has just tested), otherwise of the Linux Release build in build/ (QUENLOW_BUILD_DIR), which
# is built first if needed and whose render cases are run again.
set -euo pipefail

mode="${1:-build}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUENLOW_WINDOWS_BUILD_DIR:-$root/build-windows}"
jobs="${QUENLOW_JOBS:-$(nproc)}"
deps="${QUENLOW_WINDOWS_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quenlow/windows-deps}"
prefix="$deps/prefix"
source "$root/scripts/compiler-cache.sh"
toolchain="$root/cmake/windows/x86_64-w64-mingw32.cmake"

packages=(
    cmake ccache dpkg-dev juce-modules-source
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-tools libz-mingw-w64-dev googletest
    wine wine64 xvfb xauth python3-pefile
)

source "$root/scripts/install-packages.sh"

# apt-get source needs deb-src entries; add them for the same archive and suites as the
# machine's deb entries, unless some are there already.
ensure_source_entries() {
    apt-cache showsrc libpng1.6 2>/dev/null | grep -q '^Package:' && return 0

    local sources=/etc/apt/sources.list.d
    if ls "$sources"/*.sources >/dev/null 2>&1; then
        for f in "$sources"/*.sources; do
            case "$f" in *quenlow-deb-src*) continue ;; esac
            grep -q '^Types:.*\bdeb\b' "$f" || continue
            sed -e 's/^Types:.*/Types: deb-src/' "$f"
            echo
        done > "$sources/quenlow-deb-src.sources"
    fi
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list > "$sources/quenlow-deb-src.list"
    fi
    apt-get update -qq
}

# Fetches and unpacks a Debian source package into $deps/src, trying the archive's versions from
# the newest down (a mirror may list a version whose files it no longer has). Prints its folder.
fetch_source() {
    local package="$1" version folder
    mkdir -p "$deps/src"
    for version in $(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -V -r -u); do
        folder="$(cd "$deps/src" && ls -d "$package"-*/ 2>/dev/null | head -n 1)"
        if [ -n "$folder" ] && [ -f "$deps/src/$folder/.quenlow-source-$version" ]; then
            echo "$deps/src/${folder%/}"
            return 0
        fi
        rm -rf "${deps:?}/src/$package"-* "${deps:?}/src/$package"_*
        if (cd "$deps/src" && apt-get source -qq "$package=$version" >&2); then
            folder="$(cd "$deps/src" && ls -d "$package"-*/ | head -n 1)"
            touch "$deps/src/$folder/.quenlow-source-$version"
            echo "$deps/src/${folder%/}"
            return 0
        fi
    done
    echo "Cannot fetch the source package $package" >&2
    return 1
}

cmake_dependency() {
    local source="$1" name="$2"
    shift 2
    cmake -S "$source" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        "$@" > "$deps/build-$name.log"
    cmake --build "$deps/build-$name" --parallel "$jobs" >> "$deps/build-$name.log"
    cmake --install "$deps/build-$name" >> "$deps/build-$name.log"
}

# Debian's JUCE always uses the system's libpng and libjpeg, and Debian ships both for Linux
# only: build them for mingw, static, from Debian's own source packages, once per machine. The
# prefix is rebuilt when the recipe below or the compiler changes; a lock keeps two builds
# running at once from making it together.
build_image_libraries() {
    local recipe
    recipe="$( { declare -f build_image_libraries_now cmake_dependency fetch_source; cat "$toolchain"; \
                 x86_64-w64-mingw32-gcc-posix -dumpfullversion; } | sha256sum | cut -c1-16)"
    mkdir -p "$deps"
    exec 9>"$deps/.lock"
    flock 9
    if [ "$(cat "$prefix/.complete" 2>/dev/null)" != "$recipe" ]; then
        build_image_libraries_now
        echo "$recipe" >"$prefix/.complete"
    fi
    exec 9>&-
}

build_image_libraries_now() {
    ensure_source_entries
    rm -rf "$prefix" "$deps"/build-*

    echo "Building libpng and libjpeg for mingw into $prefix"
    local png jpeg
    png="$(fetch_source libpng1.6)"
    cmake_dependency "$png" libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF

    jpeg="$(fetch_source libjpeg-turbo)"
    cmake_dependency "$jpeg" libjpeg -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
        -DWITH_SIMD=OFF -DWITH_JAVA=OFF

    # The framework's JPEG loader asks for the library's internals (JPEG_INTERNALS), so it needs
    # jpegint.h, which the library does not install. It also includes jpeglib.h inside a
    # namespace after windows.h and then names that namespace's "boolean"; the Windows
    # jconfig.h skips its typedef once rpcndr.h has declared the global one. The same type
    # declared again in the namespace is harmless, so the typedef is made unconditional.
    cp "$jpeg/jpegint.h" "$prefix/include/"
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* also inside a C++ namespace after rpcndr.h */|' "$prefix/include/jconfig.h"
    grep -q 'typedef unsigned char boolean;' "$prefix/include/jconfig.h"
}


configure_and_build() {
    local launcher
    mapfile -t launcher < <(compiler_launcher_arguments)
    # Debian's JUCE package is found through its CMake folder; its juceaide is a program of
    # this machine and serves as the host tool unchanged.
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DQUENLOW_WINDOWS_DEPS="$prefix" -DJUCE_DIR="$(dirname "$(dpkg -L juce-modules-source | grep -m1 '/JUCEConfig.cmake$')")" \
        -DQUENLOW_LINUX_BUILD_DIR="${QUENLOW_LINUX_BUILD_DIR:-}" "${launcher[@]}"
    cmake --build "$build" --parallel "$jobs" "$@"
}

# A Wine prefix of the checks' own in the build folder, so nothing of the user's Wine set-up is
# touched. Wine links the profile's folders (Desktop, Documents, Templates in the application
# data, ...) to the Unix home folder; those links are replaced by empty folders, so that the
# tests, which empty the application-data folder, can only ever reach the prefix itself. Only
# then does that folder get the marker without which the Windows test programs refuse to run.
prepare_wine_prefix() {
    export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/.quenlow-ready" ]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        wineboot --init >/dev/null 2>&1
        wineserver -w
        local link appdata
        find "$WINEPREFIX/drive_c/users" -type l | while read -r link; do
            rm "$link" && mkdir -p "$link"
        done
        if [ -n "$(find "$WINEPREFIX/drive_c/users" -type l)" ]; then
            echo "The Wine prefix still links out of itself" >&2
            return 1
        fi
        appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")"
        mkdir -p "$appdata"
        touch "$appdata/quenlow-test-appdata" "$WINEPREFIX/.quenlow-ready"
        # The set-up leaves Wine's server and desktop running without a display. A program
        # that joined them would get windows whose messages posted from other threads never
        # arrive; the checks start Wine afresh on their own virtual display instead.
        wineserver -k 2>/dev/null || true
        wineserver -w
    fi
}

# The checks share the prefix's application-data folder, so they run one at a time, on a
# virtual X display for Wine's windows.
run_checks() {
    prepare_wine_prefix
    local status=0
    (cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure) || status=$?
    wineserver -k 2>/dev/null || true
    return "$status"
}

# The Linux renders the Windows ones are compared with: the given Linux build's, or those of a
# Release build in build/, made now (scripts/setup.sh build builds only what has changed).
prepare_linux_renders() {
    if [ -n "${QUENLOW_LINUX_BUILD_DIR:-}" ]; then
        return 0
    fi
    QUENLOW_LINUX_BUILD_DIR="${QUENLOW_BUILD_DIR:-$root/build}"
    echo "Building the Linux version for the renders the Windows ones are compared with"
    QUENLOW_JOBS="$jobs" "$root/scripts/setup.sh" build
    (cd "$QUENLOW_LINUX_BUILD_DIR" && ctest --output-on-failure -R '^host\.render_[a-z_]+$')
}

install_packages "${packages[@]}"
start=$SECONDS
build_image_libraries
echo "== windows: libpng and libjpeg ready in $((SECONDS - start)) s"

case "$mode" in
    build)
        configure_and_build
        ;;
    test)
        prepare_linux_renders
        start=$SECONDS
        echo "== windows: build"
        configure_and_build
        echo "== windows: built in $((SECONDS - start)) s; the checks under Wine follow"
        run_checks
        ;;
    *)
        echo "usage: $0 build|test" >&2
        exit 2
        ;;
esac
