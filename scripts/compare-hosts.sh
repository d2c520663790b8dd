#!/usr/bin/env bash
# Renders one synthesised clip through kelvane-render and, offline, through the built
# LV2 and VST3 bundles in kelvane-validate, at the same settings, and requires the
# latency-aligned outputs to agree. (lilv's lv2apply as a host: tests/lv2.)
# usage: compare-hosts.sh <kelvane-validate> <kelvane-render> <kelvane-demo-clip> <vst3 bundle> <lv2 bundle>
set -euo pipefail
validate=$1 render=$2 clip=$3 vst3=$4 lv2=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$clip" "$work/in.wav" 6 > /dev/null

# The same settings by parameter id (kelvane-render) and by the name a host shows.
# Choices keep their defaults: this framework's LV2 manifest gives their scale points
# normalised values on a 0..n range, so a label picks the wrong entry through LV2.
settings=(threshold=-30 attack=2 release=120 mixWetDry=0.8 inputGain=3 outputGain=-2 scHpFreq=80)
names=("Threshold=-30" "Attack=2" "Release=120" "Mix=0.8" "Input Gain=3" "Output Gain=-2" "SC HP Filter=80")

"$render" "$work/in.wav" "$work/reference.wav" --bits 32 --block 512 "${settings[@]/#/--set=}" > /dev/null
status=0
for format in LV2 VST3; do
    bundle=$lv2
    [ "$format" = VST3 ] && bundle=$vst3
    "$validate" "$format" "$bundle" --render "$work/in.wav" "$work/$format.wav" --offline "${names[@]}" 2> "$work/$format.log" \
        || { cat "$work/$format.log"; status=1; continue; }
    echo -n "$format: "
    "$validate" --compare "$work/reference.wav" "$work/$format.wav" || status=1
done

exit $status
