#!/usr/bin/env bash
# The factory presets in jalv's console on a private JACK server with the dummy driver:
# "presets" lists each expected preset by its URI and label; "preset URI" loads it, every
# control it names takes its value, and the plug-in plays it: a sine through the plug-in
# comes out as loud as kelvane-render with --preset makes the same recorded sine (within
# 0.3 dB; the renderer at the live oversampling choice, 4x, starts with no reduction).
# usage: jalv-presets.sh <kelvane-render> <Kelvane.lv2 bundle> <tests/presets.expected>
set -euo pipefail
render=$1 bundle=$2 expected=$3
base=https://solvarin.com/plugins/kelvane
export JACK_DEFAULT_SERVER=kelvane-preset-test
source "$(dirname "$0")/jalv-on-jack.sh"

status=0
# What jalv says to one command: the log's lines after those before it.
ask() {
    local before
    before=$(wc -l < "$work/jalv.log")
    echo "$1" >&7
    sleep 1
    tail -n +$((before + 1)) "$work/jalv.log" | sed 's/^> //'
}
rms() { "$render" "$1" "$work/stats.wav" --set mixWetDry=0 --set osRender=Off | sed -n 's/^ *input .*RMS *\(-*[0-9.]*\) dBFS.*/\1/p'; }

listed=$(ask presets | grep "^$base/preset/" | sort)
wanted=$(grep -v '^#' "$expected" | awk -F'|' -v base="$base" '{ print base $2 " (" $1 ")" }' | sort)
if [ "$listed" = "$wanted" ]; then
    echo "PASS: jalv lists the $(echo "$wanted" | wc -l) factory presets by URI and label"
else
    echo "FAIL: jalv's presets differ (< expected, > jalv):"; diff <(echo "$wanted") <(echo "$listed") || true; status=1
fi

while IFS='|' read -r name path values; do
    controls=$(ask "preset $base$path")
    wrong=
    for pair in $values; do
        id=${pair%%=*} value=${pair#*=}
        shown=$(echo "$controls" | sed -n "s/^$id = //p" | tail -1)
        awk -v a="$shown" -v b="$value" 'BEGIN { exit !(a != "" && (a - b) ^ 2 < 1e-8) }' || wrong="$wrong $id=${shown:-none} (not $value)"
    done
    if [ -n "$wrong" ]; then
        echo "FAIL $name: after \"preset $base$path\" jalv shows$wrong"; status=1
        continue
    fi
    # The sine in and out at once, then the same input through the renderer with the preset.
    jack_rec -f "$work/in.wav" -d 1 -b 32 jack_simple_client:output1 jack_simple_client:output2 > /dev/null 2>&1 &
    jack_rec -f "$work/out.wav" -d 1 -b 32 kelvane:out_l kelvane:out_r > /dev/null 2>&1
    wait $!
    "$render" "$work/in.wav" "$work/rendered.wav" --preset "$name" --set osRender=4x > /dev/null
    live=$(rms "$work/out.wav") rendered=$(rms "$work/rendered.wav")
    if awk -v a="$live" -v b="$rendered" 'BEGIN { exit !((a - b) ^ 2 < 0.09) }'; then
        echo "PASS $name: the $(echo "$values" | wc -w) controls take the preset's values; output RMS $live dBFS, rendered $rendered dBFS"
    else
        echo "FAIL $name: output RMS $live dBFS in jalv, $rendered dBFS from kelvane-render --preset"; status=1
    fi
done < <(grep -v '^#' "$expected")
echo "quit" >&7
exit $status
