#!/usr/bin/env bash
# One entry point for a fresh Debian machine (run as root):
#   scripts/setup.sh run    install dependencies, build Release, install the VST3 bundle
#                           into ~/.vst3 and start the standalone program
#   scripts/setup.sh test   install dependencies, build, run the whole test suite, then the
#                           sanitizer and Debug checks (scripts/check-sanitizers.sh) and the
#                           Windows build and its checks (scripts/build-windows.sh test)
set -euo pipefail

mode="${1:-test}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUENLOW_BUILD_DIR:-$root/build}"
jobs="$(nproc)"
# Object files do not depend on the folder of the checkout, so a fresh clone reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

packages=(
    build-essential cmake pkg-config ccache patch
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    libgl-dev libgtk-3-dev libwebkit2gtk-4.0-dev
    libcurl4-openssl-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libbenchmark-dev
    fonts-dejavu-core xvfb xauth xdotool
    jackd2 x11-utils x11-apps
)

source "$root/scripts/install-packages.sh"

configure_and_build() {
    local type="$1"
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}"
    cmake --build "$build" --parallel "$jobs"
}

install_packages "${packages[@]}"

case "$mode" in
    run)
        configure_and_build Release
        mkdir -p "$HOME/.vst3"
        rm -rf "$HOME/.vst3/Quenlow.vst3"
        cp -r "$build/Quenlow_artefacts/Release/VST3/Quenlow.vst3" "$HOME/.vst3/"
        echo "Installed $HOME/.vst3/Quenlow.vst3"
        exec "$build/Quenlow_artefacts/Release/Standalone/Quenlow"
        ;;
    test)
        configure_and_build Release
        (cd "$build" && ctest --output-on-failure --parallel "$jobs")
        # Then the suite under the sanitizers and with the framework's Debug assertions on.
        QUENLOW_JOBS="$jobs" "$root/scripts/check-sanitizers.sh"
        # Then the Windows build and its checks under Wine, which compare its renders with the
        # ones just made here; QUENLOW_SKIP_WINDOWS=1 leaves them out of a quick local run.
        if [ "${QUENLOW_SKIP_WINDOWS:-0}" != 1 ]; then
            QUENLOW_LINUX_BUILD_DIR="$build" QUENLOW_JOBS="$jobs" "$root/scripts/build-windows.sh" test
        fi
        ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac
