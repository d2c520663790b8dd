#!/usr/bin/env bash
# Renders one synthesised clip through the LV2 in lilv's lv2apply (a run per sample, the
# settings given as control port values) and through kelvane-render with the same
# settings, and requires them to agree once lv2apply's uncompensated latency is taken
# off. Live, lv2apply runs the live oversampling choice; free-wheeling, the render one.
# lv2apply feeds every audio input from the file: the clip's two channels, then the side
# chain's two, silent or a tone burst that the renderer gets with --sidechain. Each factory
# preset too: its values as control port values against the renderer's --preset.
# usage: lv2apply-matches-render.sh <kelvane-validate> <kelvane-render> <kelvane-demo-clip> <Kelvane.lv2 bundle>
#        <tests/presets.expected>
set -euo pipefail
validate=$1 render=$2 clip=$3 bundle=$4 presets=$5
export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$clip" "$work/in.wav" 2 > /dev/null
fixture=$(dirname "$0")/side-chain-fixture.py
"$fixture" "$work/in.wav" "$work/silence.wav" "$work/in-silence.wav" --silent
"$fixture" "$work/in.wav" "$work/burst.wav" "$work/in-burst.wav"

# The clip peaks near -12 dBFS after compression: -115 dBFS is more than 100 dB below it.
tolerance=-115
status=0
# name|side chain|lv2apply controls|kelvane-render settings (osRender: the choice the run uses)
while IFS='|' read -r name key controls settings; do
    read -ra control_args <<< "$controls"
    eval "setting_args=($settings)" # a preset's name is quoted
    sidechain=()
    [ "$key" = burst ] && sidechain=(--sidechain "$work/burst.wav")
    "$render" "$work/in.wav" "$work/$name-reference.wav" --bits 32 "${setting_args[@]}" "${sidechain[@]}" \
        > "$work/$name-render.log"
    latency=$(sed -n 's/.*latency \([0-9]*\) samples.*/\1/p' "$work/$name-render.log")
    if ! lv2apply -i "$work/in-$key.wav" -o "$work/$name-lv2apply.wav" "${control_args[@]}" \
            https://solvarin.com/plugins/kelvane > "$work/$name-lv2apply.log" 2>&1; then
        echo "FAIL $name: lv2apply cannot run the plug-in: $(tail -1 "$work/$name-lv2apply.log")"
        status=1
        continue
    fi
    echo -n "$name (latency $latency): "
    "$validate" --compare "$work/$name-reference.wav" "$work/$name-lv2apply.wav" $tolerance "$latency" || status=1
done < <(cat <<'CASES'
live|silence|-c threshold -30 -c ratio 3|--set threshold=-30 --set ratio=8 --set osRender=4x
free-wheeling|silence|-c threshold -30 -c ratio 3 -c attack 2 -c osRender 1 -c freeWheeling 1|--set threshold=-30 --set ratio=8 --set attack=2 --set osRender=2x
defaults|silence|-c osLive 0|--set osRender=Off
keyed|burst|-c scSource 1 -c threshold -30 -c stereoLink 0|--set scSource=External --set threshold=-30 --set stereoLink=0 --set osRender=4x
listening|burst|-c scSource 1 -c scListen 1 -c scHpFreq 200|--set scSource=External --set scListen=on --set scHpFreq=200 --set osRender=4x
CASES
    # A preset's values as lv2apply's controls; the renderer names the preset (the live 4x).
    grep -v '^#' "$presets" | while IFS='|' read -r name path values; do
        controls=$(for pair in $values; do echo -n "-c ${pair%%=*} ${pair#*=} "; done)
        echo "${path##*/}|silence|$controls|--preset '$name' --set osRender=4x"
    done)
exit $status
