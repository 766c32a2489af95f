#!/usr/bin/env bash
# One entry point for a fresh Debian machine (run as root):
#   scripts/setup.sh run    install dependencies, build Release, install the VST3 bundle
#                           into ~/.vst3 and start the standalone program
#   scripts/setup.sh test   install dependencies, build, run the whole test suite
set -euo pipefail

mode="${1:-test}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUENLOW_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

packages=(
    build-essential cmake pkg-config ccache
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    libgl-dev libgtk-3-dev libwebkit2gtk-4.0-dev
    libcurl4-openssl-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
    libgtest-dev libbenchmark-dev
    fonts-dejavu-core xvfb xauth
)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() {
    local type="$1"
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}"
    cmake --build "$build" --parallel "$jobs"
}

install_packages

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
        cd "$build"
        ctest --output-on-failure --parallel "$jobs"
        "$root/scripts/check-sanitizers.sh"
        ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac
