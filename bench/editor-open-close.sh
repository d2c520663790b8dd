#!/usr/bin/env bash
# Opens and closes the editor 20 times (or $2) in one host process on a private X server,
# with the VST3 (or $1: VST3|LV2) loaded from build/, and prints for each round the time
# from creating the editor to the page's full paint, the time the close took and the web
# view processes left; then the first paint, the median of the rest and the median close.
# The first open comes $3 ms after the plug-in was prepared (0, at once, unless given).
# A benchmark, not a test: it asserts nothing. Run after scripts/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format=${1:-VST3} rounds=${2:-20} pause=${3:-0}
exec "$root/tests/e2e/editor-in-hosts.sh" "$format" "$root/build/tests/kelvane_editor_host" \
    "$root/build/Kelvane_artefacts/Release" "$(mktemp -d)" bench "$rounds" "$pause"
