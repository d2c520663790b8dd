#!/usr/bin/env bash
# Configures and builds everything into ./build (plug-ins, tools and tests).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=WARNING
cmake --build build --parallel "$(nproc)"
