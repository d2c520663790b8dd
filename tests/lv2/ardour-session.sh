#!/usr/bin/env bash
# The LV2 in Ardour 7's headless Lua session tool on its dummy backend: a new session
# shows each parameter with its true range and value, the choices as lists and the
# switches as toggles; saved and opened again, every value is unchanged.
# usage: ardour-session.sh <Kelvane.lv2 bundle>
set -euo pipefail
bundle=$1
export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd):/usr/lib/lv2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home SESSION_DIR=$work/session
mkdir -p "$HOME"
script=$(dirname "$0")/ardour-session.lua

for mode in create reopen; do
    MODE=$mode ardour7-lua "$script" > "$work/$mode.log" 2>&1 || true
    grep -E "^(PARAM|FAIL)" "$work/$mode.log" | sed 's/^PARAM //' > "$work/$mode.txt"
done

# name|value|lower|upper|list|integer steps|toggle|logarithmic, after the session moved
# threshold to -30, release to 450, the auto release on, ratio to "8" and render
# oversampling to 64x.
cat > "$work/expected" <<'ROWS'
Input Gain|0|-24|24|false|false|false|false
Output Gain|0|-24|24|false|false|false|false
Threshold|-30|-48|0|false|false|false|false
Attack|5|0.1|100|false|false|false|true
Release|450|50|2000|false|false|false|true
Release Auto|1|0|1|false|false|true|false
SC HP Filter|20|20|500|false|false|false|true
Ratio|3|0|4|true|true|false|false
Mix|1|0|1|false|false|false|false
Oversampling (Live)|2|0|4|true|true|false|false
Oversampling (Render)|6|0|7|true|true|false|false
Oversampling Global|0|0|1|false|false|true|false
0 VU Ref|0|0|4|true|true|false|false
ASSIST Depth|1|0|2|true|true|false|false
Free-wheeling|0|0|1|false|false|true|false
ROWS

status=0
for mode in create reopen; do
    if diff "$work/expected" "$work/$mode.txt" > "$work/$mode.diff"; then
        echo "PASS $mode: Ardour shows the 14 parameters (and the free-wheeling switch) as expected"
    else
        echo "FAIL $mode: Ardour's parameters differ (< expected, > Ardour):"; cat "$work/$mode.diff"
        grep -iE "error|fail" "$work/$mode.log" | head -5
        status=1
    fi
done
exit $status
