#!/usr/bin/env bash
# Configures and builds everything into ./build (plug-ins, tools and tests).
set -euo pipefail
cd "$(dirname "$0")/.."
# Lets ccache reuse objects built in another checkout of the project.
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=WARNING
cmake --build build --parallel "$(nproc)"
