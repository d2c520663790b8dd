#!/usr/bin/env bash
# The LV2 in jalv's console on a private JACK server with the dummy driver: jalv lists the
# parameters as controls, and "set threshold -30" changes what comes out while a sine
# plays through it. Then the detector listens to the side chain: unconnected, it hears
# silence and nothing is reduced; with the sine connected to the side-chain ports too, the
# main input is reduced as by its own detector.
# usage: jalv-console.sh <kelvane-render> <Kelvane.lv2 bundle>
set -euo pipefail
render=$1 bundle=$2
export JACK_DEFAULT_SERVER=kelvane-lv2-test
source "$(dirname "$0")/jalv-on-jack.sh"

status=0
echo "controls" >&7
sleep 1
# Every parameter's symbol, from the expected parameter table.
symbols=$(grep -v '^#' "$(dirname "$0")/../parameters.expected" | cut -d'|' -f1)
for symbol in $symbols; do
    grep -q "^$symbol = " "$work/jalv.log" || { echo "FAIL: jalv lists no control \"$symbol\""; status=1; }
done
[ $status -eq 0 ] && echo "PASS: jalv lists the $(echo "$symbols" | wc -l) controls, e.g. $(grep -m1 "^threshold = " "$work/jalv.log")"

# RMS of a recording of the plug-in's output, read by kelvane-render's level summary.
output_rms() {
    jack_rec -f "$work/$1.wav" -d 2 -b 16 kelvane:out_l kelvane:out_r > /dev/null 2>&1
    "$render" "$work/$1.wav" "$work/$1-copy.wav" --set mixWetDry=0 --set osRender=Off |
        sed -n 's/^ *input .*RMS *\(-*[0-9.]*\) dBFS.*/\1/p'
}

before=$(output_rms before)
echo "set threshold -30" >&7
sleep 1
after=$(output_rms after)
grep -q "threshold = -30" "$work/jalv.log" || { echo "FAIL: jalv did not take the new threshold"; status=1; }
echo "output RMS: $before dBFS at the default threshold, $after dBFS at -30 dB"
# The sine peaks well above -30 dBFS, so a 4:1 ratio from -30 dB takes several dB off.
if awk -v b="$before" -v a="$after" 'BEGIN { exit !(b - a > 3) }'; then
    echo "PASS: \"set threshold -30\" lowered the output by more than 3 dB"
else
    echo "FAIL: \"set threshold -30\" did not lower the output by more than 3 dB"; status=1
fi
echo "set scSource 1" >&7
sleep 1
unkeyed=$(output_rms unkeyed)
jack_connect jack_simple_client:output1 kelvane:sc_l
jack_connect jack_simple_client:output2 kelvane:sc_r
sleep 1
keyed=$(output_rms keyed)
echo "output RMS keyed from the side chain: $unkeyed dBFS unconnected, $keyed dBFS with the sine connected"
if awk -v u="$unkeyed" -v k="$keyed" -v a="$after" 'BEGIN { exit !(u - k > 3 && (k - a) ^ 2 < 0.25) }'; then
    echo "PASS: the sine on the side-chain ports ducks the main input as its own detector did"
else
    echo "FAIL: the side chain did not duck the main input by the internal detector's amount"; status=1
fi
echo "quit" >&7
exit $status
