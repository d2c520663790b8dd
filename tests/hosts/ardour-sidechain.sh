#!/usr/bin/env bash
# The plug-in, as an LV2 or as a VST3, keyed from another track in Ardour 7's headless Lua
# session tool on its dummy backend: Ardour gives the plug-in a stereo side-chain input,
# a track's output connected to it ducks the tone on the plug-in's own track, and the
# export matches kelvane-render over the same two signals (each exported on its own) with
# --sidechain. Without the key the renderer's output differs: the side chain is heard.
# usage: ardour-sidechain.sh LV2|VST3 <kelvane-validate> <kelvane-render> <Kelvane.lv2 or Kelvane.vst3 bundle>
set -euo pipefail
source "$(dirname "$0")/ardour-host.sh" "$@"

run_fresh dry "$here/ardour-sidechain.lua" "DONE export key"
run_fresh keyed "$here/ardour-sidechain.lua" "DONE export"

inputs=$(sed -n 's/^SIDECHAIN \([0-9]*\) inputs$/\1/p' "$work/keyed.log")
if [ "$inputs" = 2 ]; then
    echo "PASS side-chain input ($format): Ardour gives the plug-in 2 side-chain inputs"
else
    echo "FAIL side-chain input ($format): Ardour gives the plug-in ${inputs:-no} side-chain inputs, not 2"
    status=1
fi

# The renderer lines its output up with its input; Ardour's export of signals made on the
# tracks comes out later by the plug-in's latency, which the renderer reports. Both run
# the same code on the same samples: a difference above -120 dBFS fails.
music=$(find "$work/export-dry/music" -name "*.wav" | head -1)
key=$(find "$work/export-dry/key" -name "*.wav" | head -1)
keyed=$(find "$work/export-keyed" -name "*.wav" | head -1)
if [ -z "$music" ] || [ -z "$key" ] || [ -z "$keyed" ]; then
    echo "FAIL ($format): an export is missing (music: ${music:-none}, key: ${key:-none}, keyed: ${keyed:-none})"
    exit 1
fi
settings=(--bits 32 --set scSource=External --set threshold=-30 --set ratio=8)
if ! "$render" "$music" "$work/render.wav" --sidechain "$key" "${settings[@]}" > "$work/render.log" 2>&1 \
    || ! "$render" "$music" "$work/unkeyed.wav" "${settings[@]}" > "$work/unkeyed.log" 2>&1; then
    echo "FAIL render ($format): kelvane-render failed:"; cat "$work/render.log" "$work/unkeyed.log"
    exit 1
fi
latency=$(sed -n 's/.*latency \([0-9]*\) samples.*/\1/p' "$work/render.log")
echo -n "keyed export against kelvane-render --sidechain, latency ${latency:-?} ($format): "
"$validate" --compare "$work/render.wav" "$keyed" -120 "${latency:-0}" || status=1

# The key must have ducked the tone: against the renderer with a silent side chain the
# export differs by far more than the comparison above allows.
if "$validate" --compare "$work/unkeyed.wav" "$keyed" -40 "${latency:-0}" > "$work/unkeyed.compare"; then
    echo "FAIL key ($format): the export is the tone undisturbed by the key: $(cat "$work/unkeyed.compare")"
    status=1
else
    echo "PASS key ($format): the key ducks the tone ($(sed 's/.*largest difference \([^;]*\);.*/largest difference from the unkeyed render \1/' "$work/unkeyed.compare"))"
fi
exit $status
