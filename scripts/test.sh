#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: the main build
# (unit tests, bundle checks, the validation host on VST3 and LV2), the unit tests
# under AddressSanitizer + UndefinedBehaviorSanitizer, the threading tests under
# ThreadSanitizer and a bounded run of every fuzz target. The sanitizer and fuzz
# trees build only their test targets, not the plug-in formats.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

configure () { cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=WARNING "${@:2}"; }

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
configure build-asan -DKELVANE_SANITIZE=address
cmake --build build-asan --parallel "$(nproc)" --target kelvane_tests
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
configure build-tsan -DKELVANE_SANITIZE=thread
cmake --build build-tsan --parallel "$(nproc)" --target kelvane_tests
ctest --test-dir build-tsan --output-on-failure -R 'Thread|Concurren|Racing'

CC=clang CXX=clang++ configure build-fuzz -DKELVANE_SANITIZE=address -DKELVANE_FUZZ=ON -DKELVANE_TESTS=OFF
cmake --build build-fuzz --parallel "$(nproc)" --target kelvane_fuzzers
ctest --test-dir build-fuzz --output-on-failure --verbose
