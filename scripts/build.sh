#!/usr/bin/env bash
# Configures and builds into ./build.
#
#   scripts/build.sh                everything: plug-ins, tools, tests and benchmarks
#   scripts/build.sh --installables only what the install and the package ship: the
#                                   plug-ins, the Standalone, the web view helper, the
#                                   renderer and the demo clip (the manual uses the renderer)
#   --quiet                         the configure and compiler output go to build/logs/build.log;
#                                   one progress line (rewritten in place on a terminal), and
#                                   the log's last lines if the build fails
set -euo pipefail
cd "$(dirname "$0")/.."
# Lets ccache reuse objects built in another checkout of the project.
export CCACHE_BASEDIR="$PWD"

installables=(Kelvane_VST3 Kelvane_LV2 Kelvane_Standalone KelvaneWebViewHelperCopies kelvane-render kelvane-demo-clip)
targets=()
quiet=false
for arg in "$@"; do
    case "$arg" in
        --installables) targets=("${installables[@]}") ;;
        --quiet) quiet=true ;;
        *) echo "usage: scripts/build.sh [--installables] [--quiet]" >&2; exit 2 ;;
    esac
done

configure=(cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=WARNING)
build=(cmake --build build --parallel "$(nproc)")
((${#targets[@]} == 0)) || build+=(--target "${targets[@]}")

if ! $quiet; then
    "${configure[@]}"
    "${build[@]}"
    exit 0
fi

mkdir -p build/logs
log=build/logs/build.log
started=$SECONDS
# Ninja's "[done/total]" lines become one line of progress.
progress ()
{
    local line shown=""
    while IFS= read -r line; do
        printf '%s\n' "$line" >> "$log"
        if [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]] && [ -t 1 ]; then
            printf '\rBuilding Kelvane: %s of %s steps' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
            shown=yes
        fi
    done
    [ -z "$shown" ] || printf '\r\033[K'
}

: > "$log"
if ! { "${configure[@]}" && "${build[@]}"; } 2>&1 | progress; then
    echo "The build failed; the end of $log:"
    tail -n 40 "$log"
    exit 1
fi
warnings=$(grep -c 'warning:' "$log" || true)
echo "Built Kelvane in $((SECONDS - started)) s ($warnings compiler warnings; log: $log)"
