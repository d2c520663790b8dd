#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: the main build
# (unit tests, bundle checks, the validation host on VST3 and LV2), the unit tests
# under AddressSanitizer + UndefinedBehaviorSanitizer, a bounded run of every fuzz
# target and the threading tests under ThreadSanitizer. The sanitizer trees build only
# their test targets, not the plug-in formats.
set -euo pipefail
cd "$(dirname "$0")/.."
# Lets ccache reuse objects built in another checkout of the project.
export CCACHE_BASEDIR="$PWD"
scripts/setup.sh
scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

# Sanitizer trees: clang at -O1 with line tables keeps the framework's compile short.
configure ()
{
    CC=clang CXX=clang++ cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        --log-level=WARNING "${@:2}"
}

# One tree for AddressSanitizer + UndefinedBehaviorSanitizer: the unit tests and the
# fuzz targets (bounded runs after replaying their saved regression inputs).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
configure build-asan -DKELVANE_SANITIZE=address -DKELVANE_FUZZ=ON
cmake --build build-asan --parallel "$(nproc)" --target kelvane_tests kelvane_render_tests kelvane_link_peers kelvane_fuzzers
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" -E '^(Fuzz|ControlPage)\.'
ctest --test-dir build-asan --output-on-failure --verbose -R '^Fuzz\.'

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
configure build-tsan -DKELVANE_SANITIZE=thread
cmake --build build-tsan --parallel "$(nproc)" --target kelvane_tests
ctest --test-dir build-tsan --output-on-failure -R 'Thread|Concurren|Racing'
