#!/usr/bin/env bash
# What an LV2 host learns about the bundle through lilv (lv2info): both plug-ins with
# their class and author, each parameter as a control input port in its own units with
# its range, unit, choices and switches, the latency output, and the audio ports.
# usage: describe.sh <Kelvane.lv2 bundle>
set -euo pipefail
bundle=$1
export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd):/usr/lib/lv2"
base=https://solvarin.com/plugins/kelvane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# symbol|name|minimum|maximum|default|unit|port properties|scale points
cat > "$work/expected" <<'ROWS'
inputGain|Input Gain|-24|24|0|db||
outputGain|Output Gain|-24|24|0|db||
threshold|Threshold|-48|0|-18|db||
attack|Attack|0.1|100|5|ms|logarithmic|
release|Release|50|2000|200|ms|logarithmic|
releaseAuto|Release Auto|0|1|0||toggled|
scHpFreq|SC HP Filter|20|500|20|hz|logarithmic|
ratio|Ratio|0|4|2||enumeration integer|0=1.5;1=2;2=4;3=8;4=10
mixWetDry|Mix|0|1|1|coef||
osLive|Oversampling (Live)|0|4|2||enumeration integer|0=Off;1=2x;2=4x;3=8x;4=16x
osRender|Oversampling (Render)|0|7|4||enumeration integer|0=Off;1=2x;2=4x;3=8x;4=16x;5=32x;6=64x;7=128x
osGlobal|Oversampling Global|0|1|0||toggled|
vuRef|0 VU Ref|0|4|0||enumeration integer|0=-18 dBFS;1=-21 dBFS;2=-24 dBFS;3=-27 dBFS;4=-30 dBFS
assistDepth|ASSIST Depth|0|2|1||enumeration integer|0=Mild;1=Moderate;2=Aggressive
ROWS

status=0
fail() { echo "FAIL: $*"; status=1; }

# One line per port from lv2info's text: kind (ControlPortInputPort, AudioPortOutputPort…,
# "designated" appended for a port with a designation)|symbol|name|min|max|default|properties|scale points
ports() {
    awk '
    function sorted(a, n,    i, j, t) {
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    }
    function flush() {
        if (symbol != "") {
            n = split(points, p, "\x1f"); sorted(p, n); pts = ""
            for (i = 1; i <= n; ++i) pts = pts (i > 1 ? ";" : "") p[i]
            m = split(props, q, " "); sorted(q, m); pr = ""
            for (i = 1; i <= m; ++i) if (q[i] != "") pr = pr (pr != "" ? " " : "") q[i]
            kind = (type ~ /ControlPort/ ? "ControlPort" : type ~ /AudioPort/ ? "AudioPort" : "Other") \
                   (type ~ /InputPort/ ? "InputPort" : "OutputPort") designated
            print kind "|" symbol "|" name "|" min "|" max "|" def "|" pr "|" pts
        }
        symbol = name = min = max = def = props = points = type = designated = ""; mode = ""
    }
    /^\tPort [0-9]+:/ { flush(); next }
    /^\t\t[A-Z][A-Za-z ]*:/ { mode = "" }
    /^\t\tType:/ { mode = "type" }
    /^\t\tProperties:/ { mode = "props" }
    /^\t\tScale Points:/ { mode = "points"; next }
    /^\t\tDesignation:/ { designated = "designated" }
    /^\t\tSymbol:/ { symbol = $2 }
    /^\t\tName:/ { sub(/^\t\tName: */, ""); name = $0 }
    /^\t\tMinimum:/ { min = $2 + 0 }
    /^\t\tMaximum:/ { max = $2 + 0 }
    /^\t\tDefault:/ { def = $2 + 0 }
    mode == "type" && /#/ { type = type " " $NF }
    mode == "props" && /#/ { t = $NF; sub(/.*#/, "", t); props = props " " t }
    mode == "points" && /=/ {
        line = $0; sub(/^[ \t]*/, "", line); v = line; sub(/ = .*/, "", v); l = line; sub(/^[^=]*= "/, "", l); sub(/"$/, "", l)
        points = points (points != "" ? "\x1f" : "") v "=" l
    }
    END { flush() }'
}

# The unit of each port, from lilv's Turtle dump of the plug-in (units come before the
# symbol in each of its sorted port blocks).
units() {
    awk '/units#unit>/ { u = $2; sub(/.*#/, "", u); sub(/>.*/, "", u) }
         /lv2:symbol "/ { s = $2; gsub(/"/, "", s); print s "|" u; u = "" }' "$1"
}

for variant in stereo mono; do
    uri=$base channels=2
    [ "$variant" = mono ] && uri=$base/mono channels=1
    lv2info "$uri" > "$work/$variant.txt" || { fail "lv2info does not know $uri"; continue; }
    lv2info -p "$work/$variant.ttl" "$uri" > /dev/null

    grep -q "^	Class: *Compressor Plugin$" "$work/$variant.txt" || fail "$variant: class is not Compressor: $(grep Class: "$work/$variant.txt")"
    grep -q "^	Author: *SOLVARIN$" "$work/$variant.txt" || fail "$variant: author: $(grep -A1 Author: "$work/$variant.txt" | tr -s '\t ' ' ')"
    grep -q "^	Has latency: *yes" "$work/$variant.txt" || fail "$variant: no latency port"
    grep -qi "mbox\|e-mail" "$work/$variant.txt" && fail "$variant: an e-mail address is described"
    [ -z "$(sed -n '/^	Presets:/,/^$/p' "$work/$variant.txt" | sed 1d | tr -d '[:space:]')" ] || fail "$variant: presets are declared"

    ports < "$work/$variant.txt" > "$work/$variant.ports"
    units "$work/$variant.ttl" | sort > "$work/$variant.units"
    grep '^ControlPortInputPort|' "$work/$variant.ports" | cut -d'|' -f2- |
        while IFS='|' read -r symbol name min max def props points; do
            unit=$(grep "^$symbol|" "$work/$variant.units" | cut -d'|' -f2)
            echo "$symbol|$name|$min|$max|$def|$unit|$props|$points"
        done > "$work/$variant.actual"
    diff "$work/expected" "$work/$variant.actual" > "$work/$variant.diff" \
        || { fail "$variant: control input ports differ (< expected, > lv2info):"; cat "$work/$variant.diff"; }

    audio_in=$(grep -c '^AudioPortInputPort' "$work/$variant.ports" || true)
    audio_out=$(grep -c '^AudioPortOutputPort' "$work/$variant.ports" || true)
    [ "$audio_in" -eq "$channels" ] && [ "$audio_out" -eq "$channels" ] \
        || fail "$variant: $audio_in audio inputs and $audio_out outputs, expected $channels each"
    grep -q '^ControlPortOutputPortdesignated|latency|' "$work/$variant.ports" || fail "$variant: no designated latency output"
    [ $status -eq 0 ] && echo "PASS $variant ($uri): 14 control inputs as expected, latency output, $channels in / $channels out"
done
exit $status
