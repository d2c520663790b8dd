#!/usr/bin/env bash
# What an LV2 host learns about the bundle through lilv (lv2info): both plug-ins with
# their class and author, each parameter as a control input port in its own units with
# its range, unit, choices and switches, the latency output, and the audio ports: one
# input and one output per channel, then as many side-chain inputs that a host may leave
# unconnected; the factory presets, each applying to both plug-ins; and Ardour's inline
# display, its interface as extension data and the host's queue_draw an optional feature
# (hosts without it load the plug-in as before). lv2ls lists both.
# usage: describe.sh <Kelvane.lv2 bundle> <tests/parameters.expected> <tests/presets.expected>
set -euo pipefail
bundle=$1
expected_table=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
expected_presets=$(grep -v '^#' "$3" | cut -d'|' -f1 | sort)
export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd):/usr/lib/lv2"
base=https://solvarin.com/plugins/kelvane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# port index|symbol|name|minimum|maximum|default|unit|port properties|scale points, as
# the expected parameter table has it for the stereo plug-in (port in column 12) or the
# mono one (13)
expected_ports() {
    awk -F'|' -v port_column="$1" '
        /^#/ || NF == 0 { next }
        {
            unit = props = points = ""
            if ($3 == "number") {
                unit = $8 == "dB" ? "db" : $8 == "ms" ? "ms" : $8 == "Hz" ? "hz" : $8 == "%" ? "pc" : $8 == "" ? "coef" : ""
                if ($9 == "geometric") props = "logarithmic"
            } else if ($3 == "switch") {
                props = "toggled"
            } else {
                props = "enumeration integer"
                n = split($10, c, ";")
                for (i = 1; i <= n; ++i) points = points (i > 1 ? ";" : "") (i - 1) "=" c[i]
            }
            print $port_column "|" $1 "|" $2 "|" $4 "|" $5 "|" $7 "|" unit "|" props "|" points
        }' "$expected_table" | sort -t'|' -k1,1n
}

status=0
fail() { echo "FAIL: $*"; status=1; }

# The lines of one field of lv2info's text ("Optional Features"): its first line and the
# lines continuing it.
field() { awk -v name="$1" '/^\t[A-Z]/ { on = index($0, "\t" name ":") == 1 } on' "$2"; }
inline_display=http://harrisonconsoles.com/lv2/inlinedisplay

# One line per port from lv2info's text: kind (ControlPortInputPort, AudioPortOutputPort…,
# "designated" appended for a port with a designation)|index|symbol|name|min|max|default|properties|scale points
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
            print kind "|" portno "|" symbol "|" name "|" min "|" max "|" def "|" pr "|" pts
        }
        symbol = name = min = max = def = props = points = type = designated = ""; mode = ""
    }
    /^\tPort [0-9]+:/ { flush(); portno = $2; sub(/:/, "", portno); next }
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
    uri=$base channels=2 port_column=12
    [ "$variant" = mono ] && uri=$base/mono channels=1 port_column=13
    expected_ports $port_column > "$work/$variant.expected"
    controls=$(wc -l < "$work/$variant.expected")
    lv2info "$uri" > "$work/$variant.txt" || { fail "lv2info does not know $uri"; continue; }
    lv2info -p "$work/$variant.ttl" "$uri" > /dev/null

    grep -q "^	Class: *Compressor Plugin$" "$work/$variant.txt" || fail "$variant: class is not Compressor: $(grep Class: "$work/$variant.txt")"
    grep -q "^	Author: *SOLVARIN$" "$work/$variant.txt" || fail "$variant: author: $(grep -A1 Author: "$work/$variant.txt" | tr -s '\t ' ' ')"
    grep -q "^	Has latency: *yes" "$work/$variant.txt" || fail "$variant: no latency port"
    grep -qi "mbox\|e-mail" "$work/$variant.txt" && fail "$variant: an e-mail address is described"
    grep -q "$inline_display#interface" <<< "$(field "Extension Data" "$work/$variant.txt")" \
        || fail "$variant: the inline display's interface is not in the extension data"
    grep -q "$inline_display#queue_draw" <<< "$(field "Optional Features" "$work/$variant.txt")" \
        || fail "$variant: the inline display's queue_draw is not an optional feature"
    grep -q "$inline_display" <<< "$(field "Required Features" "$work/$variant.txt")" \
        && fail "$variant: the plug-in requires the inline display"
    presets=$(sed -n '/^	Presets:/,/^$/p' "$work/$variant.txt" | sed '1d; s/^[[:space:]]*//; /^$/d' | sort)
    [ "$presets" = "$expected_presets" ] \
        || { fail "$variant: lv2info lists other presets (< expected, > lv2info):"; diff <(echo "$expected_presets") <(echo "$presets") || true; }

    ports < "$work/$variant.txt" > "$work/$variant.ports"
    units "$work/$variant.ttl" | sort > "$work/$variant.units"
    grep '^ControlPortInputPort|' "$work/$variant.ports" | cut -d'|' -f2- | sort -t'|' -k1,1n |
        while IFS='|' read -r index symbol name min max def props points; do
            unit=$(grep "^$symbol|" "$work/$variant.units" | cut -d'|' -f2)
            echo "$index|$symbol|$name|$min|$max|$def|$unit|$props|$points"
        done > "$work/$variant.actual"
    diff "$work/$variant.expected" "$work/$variant.actual" > "$work/$variant.diff" \
        || { fail "$variant: control input ports differ (< expected, > lv2info):"; cat "$work/$variant.diff"; }

    audio_in=$(grep '^AudioPortInputPort' "$work/$variant.ports" | grep -vc '|connectionOptional isSideChain|' || true)
    audio_out=$(grep -c '^AudioPortOutputPort' "$work/$variant.ports" || true)
    [ "$audio_in" -eq "$channels" ] && [ "$audio_out" -eq "$channels" ] \
        || fail "$variant: $audio_in audio inputs and $audio_out outputs, expected $channels each"
    # The side-chain inputs take the indices right after the last audio output.
    last_out=$(grep '^AudioPortOutputPort' "$work/$variant.ports" | cut -d'|' -f2 | sort -n | tail -1)
    side_chain=$(grep '^AudioPortInputPort' "$work/$variant.ports" | grep '|connectionOptional isSideChain|' |
                 cut -d'|' -f2 | sort -n | tr '\n' ' ')
    expected_side_chain=$(seq $((last_out + 1)) $((last_out + channels)) | tr '\n' ' ')
    [ "$side_chain" = "$expected_side_chain" ] \
        || fail "$variant: side-chain inputs at ports '$side_chain', expected '$expected_side_chain'"
    grep -q '^ControlPortOutputPortdesignated|[0-9]*|latency|' "$work/$variant.ports" || fail "$variant: no designated latency output"
    [ $status -eq 0 ] && echo "PASS $variant ($uri): $controls control inputs as expected, latency output, $channels in / $channels out / $channels side chain, $(echo "$presets" | wc -l) presets"
done
[ "$(lv2ls | grep -c "^$base\(/mono\)\?$")" -eq 2 ] || fail "lv2ls does not list both plug-ins: $(lv2ls | tr '\n' ' ')"
exit $status
