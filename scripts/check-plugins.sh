#!/usr/bin/env bash
# Checks the built bundles as a host would find them: every symbol resolves. What the LV2
# bundle describes is checked by tests/lv2/describe.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
artefacts=build/Kelvane_artefacts/Release

for so in "$artefacts"/VST3/Kelvane.vst3/Contents/x86_64-linux/Kelvane.so "$artefacts"/LV2/Kelvane.lv2/Kelvane.so; do
    if ldd -r "$so" 2>&1 | grep -q "undefined symbol"; then
        ldd -r "$so" 2>&1 | grep "undefined symbol" | head
        echo "FAIL: unresolved symbols in $so"; exit 1
    fi
done
echo "plug-in binaries: every symbol resolves"
