#!/usr/bin/env bash
# Checks the built bundles as a host would find them: every symbol resolves and the
# LV2 bundle describes the plug-in with its fourteen parameters.
set -euo pipefail
cd "$(dirname "$0")/.."
artefacts=build/Kelvane_artefacts/Release

for so in "$artefacts"/VST3/Kelvane.vst3/Contents/x86_64-linux/Kelvane.so "$artefacts"/LV2/Kelvane.lv2/libKelvane.so; do
    if ldd -r "$so" 2>&1 | grep -q "undefined symbol"; then
        ldd -r "$so" 2>&1 | grep "undefined symbol" | head
        echo "FAIL: unresolved symbols in $so"; exit 1
    fi
done

uri="https://solvarin.com/plugins/kelvane"
description=$(mktemp)
trap 'rm -f "$description"' EXIT
LV2_PATH="$PWD/$artefacts/LV2" lv2info -p "$description" "$uri" > /dev/null
# The parameters are the plug-in's writable properties in lilv's description.
params=$(sed -n '/patch#writable/,/;/p' "$description" | grep -o "kelvane:[A-Za-z]*" | sort -u | wc -l)
if [ "$params" -ne 14 ]; then
    echo "FAIL: lv2info describes $params parameters, expected 14"; exit 1
fi
echo "lv2info: $uri with $params parameters"

# A host that sets a choice by its label sends the scale point's value: the ratio "8" must
# be entry 3 of its 0-4 range.
ratio8=$(awk '/^plug:ratio$/,/ \.$/' "$artefacts/LV2/Kelvane.lv2/dsp.ttl" | grep -A1 'rdfs:label "8"' | grep -o 'rdf:value [0-9.]*')
if [ "$ratio8" != "rdf:value 3" ]; then
    echo "FAIL: the ratio \"8\" has scale point \"$ratio8\", expected its index 3"; exit 1
fi
echo "choice scale points: the ratio \"8\" is entry 3"
