#!/usr/bin/env bash
# The factory presets in Ardour 7's headless Lua session tool, as an LV2 or as a VST3 (its
# program list): each expected preset is found by its label and loaded into the plug-in
# on a track, and every value it names reads back as the expected list has it (the LV2 in
# the plug-in's units, the VST3 as places in the ranges); an export after the last matches
# kelvane-render --preset over the dry tone, exported on its own.
# usage: ardour-presets.sh LV2|VST3 <kelvane-validate> <kelvane-render> <Kelvane.lv2 or Kelvane.vst3 bundle>
#        <tests/presets.expected>
set -euo pipefail
presets=$5
source "$(dirname "$0")/ardour-host.sh" "${@:1:4}"

# preset|parameter name|value as Ardour reads it, from the expected lists.
awk -F'|' -v format="$format" '
    FNR == NR { if (!/^#/ && NF >= 13) { name[$1] = $2; low[$1] = $4; high[$1] = $5; geo[$1] = $9 == "geometric" } next }
    /^#/ { next }
    {
        n = split($3, pairs, " ")
        for (i = 1; i <= n; ++i) {
            split(pairs[i], kv, "="); id = kv[1]; v = kv[2]
            if (format == "VST3") v = geo[id] ? log(v / low[id]) / log(high[id] / low[id]) : (v - low[id]) / (high[id] - low[id])
            printf "%s|%s|%.6g\n", $1, name[id], v
        }
    }' "$here/../parameters.expected" "$presets" > "$work/factory.expected"
export FACTORY_EXPECTED=$work/factory.expected
export FACTORY_PRESETS=$(grep -v '^#' "$presets" | cut -d'|' -f1 | paste -sd';')

run_fresh dry "$here/ardour-presets.lua" "DONE export"
run_fresh factory "$here/ardour-presets.lua" "DONE export"

# Keyed by preset/parameter; Ardour's value within a millionth of the range of the list's.
key() { awk -F'|' '{ print $1 "/" $2 "|" $3 }' "$1" | LC_ALL=C sort -t'|' -k1,1; }
grep "^FACTORY " "$work/factory.log" | sed 's/^FACTORY //' > "$work/factory.read"
joined=$(LC_ALL=C join -t'|' <(key "$work/factory.expected") <(key "$work/factory.read"))
listed=$(echo "$joined" | grep -c . || true)
wrong=$(echo "$joined" | awk -F'|' -v format="$format" '
    { d = $2 - $3; if (d * d > (format == "VST3" ? 1e-10 : 1e-6 * ($2 * $2 + 1))) printf " %s: %s, not %s;", $1, $3, $2 }')
if [ -n "$wrong" ] || [ "$listed" -ne "$(wc -l < "$work/factory.expected")" ]; then
    echo "FAIL factory presets ($format): $listed of $(wc -l < "$work/factory.expected") values read back; wrong:${wrong:- none}"
    status=1
else
    echo "PASS factory presets ($format): Ardour loads each of the $(grep -vc '^#' "$presets") by its label and reads back the $listed values they name"
fi

# The renderer lines its output up with its input; Ardour's export of a tone made on the
# track comes out later by the plug-in's latency. The same code on the same samples: a
# difference above -120 dBFS fails.
last=${FACTORY_PRESETS##*;}
dry=$(find "$work/export-dry" -name "*.wav" | head -1)
after=$(find "$work/export-factory" -name "*.wav" | head -1)
if [ -z "$dry" ] || [ -z "$after" ] || ! "$render" "$dry" "$work/render.wav" --bits 32 --preset "$last" > "$work/render.log" 2>&1; then
    echo "FAIL export ($format): nothing to compare (dry ${dry:-none}, export ${after:-none}, renderer: $(tail -1 "$work/render.log" 2> /dev/null))"
    exit 1
fi
latency=$(sed -n 's/.*latency \([0-9]*\) samples.*/\1/p' "$work/render.log")
echo -n "export after loading \"$last\" against kelvane-render --preset, latency ${latency:-?} ($format): "
"$validate" --compare "$work/render.wav" "$after" -120 "${latency:-0}" || status=1
exit $status
