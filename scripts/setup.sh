#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12 (idempotent).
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
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

command -v npm > /dev/null || { echo "Node.js and npm are needed to build the control page"; exit 1; }

if [ -f resources/ui/package-lock.json ]; then
    ( cd resources/ui
      if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
          npm ci --no-audit --no-fund
      fi )
fi
