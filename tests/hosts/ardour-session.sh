#!/usr/bin/env bash
# The plug-in, as an LV2 or as a VST3, in Ardour 7's headless Lua session tool on its
# dummy backend: a new session shows each parameter with its range and value (the LV2 the
# choices as lists and the switches as toggles); saved and opened again, every value is
# unchanged, and an export of a test tone through the plug-in is the same sample for
# sample as before saving. A user preset kept with the threshold at -30 dB, the threshold
# moved to -6 dB and the preset loaded into the running plug-in: the load returns within
# a few seconds (Ardour 7.3 waits for good on a VST3 that reports new parameter values
# from inside its state load), the threshold reads -30 dB again, and an export after it
# is the same as before saving and matches kelvane-render run with the preset's values
# over the same input: the dry tone, exported on its own from a session without the
# plug-in.
# usage: ardour-session.sh LV2|VST3 <kelvane-validate> <kelvane-render> <Kelvane.lv2 or Kelvane.vst3 bundle>
set -euo pipefail
source "$(dirname "$0")/ardour-host.sh" "$@"

for mode in dry create reopen preset; do
    export EXPORT_DIR=$work/export-$mode SESSION_DIR=$work/session
    case $mode in
        dry) SESSION_DIR=$work/session-dry; run_mode $mode "$here/ardour-session.lua" "DONE export" fresh ;;
        create) run_mode $mode "$here/ardour-session.lua" "DONE save" fresh ;;
        *) run_mode $mode "$here/ardour-session.lua" "DONE export" ;;
    esac
    grep -E "^(PARAM|FAIL)" "$work/$mode.log" | sed 's/^PARAM //' > "$work/$mode.txt" || true
done

# name|value|lower|upper|list|integer steps|toggle|logarithmic, made from the expected
# parameter table after the session moved threshold to -30, release to 450, the auto
# release on, ratio to "8" (its fourth choice) and render oversampling to 64x (its seventh).
# The LV2 shows values in the plug-in's units, in port order, with the host's
# free-wheeling port after the first fourteen; the VST3 shows each as its place in the
# parameter's range, 0...1, in the table's order, shows a choice of two as a switch, and
# adds the framework's bypass switch.
expected_rows ()
{
    awk -F'|' -v format="$format" -v moved="threshold=-30 release=450 releaseAuto=1 ratio=3 osRender=6" '
        BEGIN { n = split(moved, pairs, " "); for (i = 1; i <= n; ++i) { split(pairs[i], kv, "="); set[kv[1]] = kv[2] } }
        /^#/ || NF < 13 { next }
        {
            value = ($1 in set) ? set[$1] : $7
            choice = $3 == "choice" ? "true" : "false"; toggle = $3 == "switch" ? "true" : "false"
            if (format == "LV2") {
                printf "%d|%s|%g|%g|%g|%s|%s|%s|%s\n", $12, $2, value, $4, $5, choice, choice, toggle, $9 == "geometric" ? "true" : "false"
            } else {
                # A VST3 parameter of two steps is a switch to Ardour, a choice of two too.
                if ($3 == "choice" && split($10, names, ";") == 2) toggle = "true"
                place = $9 == "geometric" ? log(value / $4) / log($5 / $4) : (value - $4) / ($5 - $4)
                printf "%d|%s|%g|0|1|false|false|%s|false\n", NR, $2, place, toggle
            }
        }
        END {
            if (format == "LV2") print "14|Free-wheeling|0|0|1|false|false|true|false"
            else print "1000|Bypass|0|0|1|false|false|true|false"
        }' "$here/../parameters.expected" | sort -t'|' -k1,1n | cut -d'|' -f2-
}
expected_rows > "$work/expected"

for mode in create reopen preset; do
    if [ -z "${finished[$mode]:-}" ]; then
        echo "FAIL $mode ($format): parameters not checked, the run did not finish"
        status=1
    elif diff "$work/expected" "$work/$mode.txt" > "$work/$mode.diff"; then
        echo "PASS $mode ($format): Ardour shows the $(($(wc -l < "$work/expected") - 1)) parameters and the host's switch as expected"
    else
        echo "FAIL $mode ($format): Ardour's parameters differ (< expected, > Ardour):"; cat "$work/$mode.diff"
        grep -iE "error|fail" "$work/$mode.log" | grep -v "Ignored format" | head -5 || true
        status=1
    fi
done

# The threshold as Ardour reads it, in dB: -30 after the session set it, after reopening,
# and after the preset load, which found it moved to -6.
for row in "create -30.00" "reopen -30.00" "moved -6.00" "preset -30.00"; do
    if grep -qsx "THRESHOLD $row" "$work"/{create,reopen,preset}.log; then
        echo "PASS threshold ${row%% *} ($format): ${row#* } dB"
    else
        shown=$(grep -hs "^THRESHOLD ${row%% *} " "$work"/{create,reopen,preset}.log | sed 's/.* //' || true)
        echo "FAIL threshold ${row%% *} ($format): Ardour reads ${shown:-nothing}, not ${row#* } dB"
        status=1
    fi
done

# The same two seconds exported before saving, after reopening and after the preset load.
before=$(find "$work/export-create" -name "*.wav" | head -1)
for mode in reopen preset; do
    after=$(find "$work/export-$mode" -name "*.wav" | head -1)
    if [ -z "$before" ] || [ -z "$after" ]; then
        echo "FAIL $mode ($format): no export to compare (before saving: ${before:-none}, $mode: ${after:-none})"
        status=1
        continue
    fi
    echo -n "export after $mode against the export before saving ($format): "
    "$validate" --compare "$before" "$after" -200 || status=1
done

# The renderer over the dry tone with the preset's values, against the export after the
# preset load. The renderer lines its output up with its input; Ardour's export of a tone
# made on the track (not read from disk) comes out later by the plug-in's latency, which
# the renderer reports. The tone peaks at -6 dBFS and the compressed output near -26 dBFS:
# a difference above -120 dBFS fails (none is expected: the same code on the same samples).
tolerance=-120
dry=$(find "$work/export-dry" -name "*.wav" | head -1)
after=$(find "$work/export-preset" -name "*.wav" | head -1)
if [ -z "$dry" ] || [ -z "$after" ]; then
    echo "FAIL render ($format): no export to compare (dry tone: ${dry:-none}, after the preset load: ${after:-none})"
    status=1
elif ! "$render" "$dry" "$work/render.wav" --bits 32 --set threshold=-30 --set release=450 --set releaseAuto=on \
        --set ratio=8 --set osRender=64x > "$work/render.log" 2>&1; then
    echo "FAIL render ($format): kelvane-render failed:"; cat "$work/render.log"
    status=1
else
    latency=$(sed -n 's/.*latency \([0-9]*\) samples.*/\1/p' "$work/render.log")
    echo -n "export after the preset load against kelvane-render with the preset's values, latency ${latency:-?} ($format): "
    "$validate" --compare "$work/render.wav" "$after" $tolerance "${latency:-0}" || status=1
fi
exit $status
