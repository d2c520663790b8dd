#!/usr/bin/env bash
# Installs everything the build, the package and the tests need on Debian 12 (idempotent).
# Prints one line; what apt and npm say goes to build/logs/setup.log.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build g++ pkg-config make git ccache patch
    juce-modules-source juce-tools
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxrender-dev libgtk-3-dev libjpeg-dev libpng-dev zlib1g-dev
    libflac-dev libvorbis-dev libogg-dev
    libwebkit2gtk-4.1-dev
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    lv2-dev lilv-utils jalv jackd2 ardour
    xvfb xdotool x11-utils imagemagick poppler-utils
    chromium
    libasound2-plugins
    dpkg-dev lintian help2man desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

mkdir -p build/logs
log=build/logs/setup.log
: > "$log"
summary="Dependencies: all ${#packages[@]} Debian packages present"
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
    { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"; } >> "$log" 2>&1 ||
        { tail -n 20 "$log"; echo "Installing the packages failed (log: $log)"; exit 1; }
    summary="Dependencies: installed ${#missing[@]} Debian packages"
fi

command -v npm > /dev/null || { echo "Node.js and npm are needed to build the control page"; exit 1; }

if [ -f resources/ui/package-lock.json ]; then
    if [ ! -f resources/ui/node_modules/.package-lock.json ] ||
       [ resources/ui/package-lock.json -nt resources/ui/node_modules/.package-lock.json ]; then
        ( cd resources/ui && npm ci --no-audit --no-fund ) >> "$log" 2>&1 ||
            { tail -n 20 "$log"; echo "npm ci failed (log: $log)"; exit 1; }
        summary+=", the control page's npm packages installed"
    fi
fi
echo "$summary"
