#!/usr/bin/env bash
# The editor as the LV2's X11 UI in jalv.gtk3, on a private X server and a private JACK
# server with the dummy driver: the page fills the area jalv gives the UI (no band above
# it, no footer cut off), and a drag on the THRESH knob reaches jalv as a new value of the
# threshold port, read back from the state jalv saves (File > Save). Then jalv's window
# follows each size picked on the page (the UI tells jalv through ui:resize), both larger
# and smaller, and the sizes too large for the 1280x800 screen cannot be picked; and it
# grows with the graph panel and shrinks back when the panel closes.
# usage: jalv-editor.sh <Kelvane.lv2 bundle> <screenshot folder>
set -euo pipefail
bundle=$1 shots=$2
mkdir -p "$shots"
export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd)"
work=$(mktemp -d)
export HOME=$work JACK_DEFAULT_SERVER=kelvane-lv2-ui-test JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "FAIL: no free X display number"; exit 1; }

xvfb="" jackd="" jalv=""
cleanup() {
    if [ -n "$jalv" ]; then
        # jalv closes its JACK client on TERM; the server goes after it.
        kill "$jalv" 2> /dev/null || true
        for _ in $(seq 50); do kill -0 "$jalv" 2> /dev/null || break; sleep 0.1; done
        kill -KILL "$jalv" 2> /dev/null || true
    fi
    # The JACK server is stopped politely, so it takes its entry out of JACK's shared registry.
    [ -z "$jackd" ] || kill "$jackd" 2> /dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2> /dev/null || true
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jackd=$!
for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.2; done
jack_lsp > /dev/null 2>&1 || { echo "FAIL: the JACK server did not start:"; cat "$work/jackd.log"; exit 1; }

jalv.gtk3 https://solvarin.com/plugins/kelvane > "$work/jalv.log" 2>&1 &
jalv=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$jalv" --name '^Kelvane$' | head -1) || true
[ -n "$window" ] || { echo "FAIL: jalv.gtk3 showed no Kelvane window"; cat "$work/jalv.log"; exit 1; }
grep -q "^UI: *https://solvarin.com/plugins/kelvane#ui" "$work/jalv.log" ||
    { echo "FAIL: jalv did not take the plug-in's own UI"; cat "$work/jalv.log"; exit 1; }

# The area jalv gives the UI: its window's child that holds the web view (below the menu).
ui_area() {
    xwininfo -tree -id "$window" |
        sed -n 's/^ *0x[0-9a-f]* (has no name): ()  \([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\) .*/\3 \4 \1 \2/p' |
        awk '$3 > 1' | head -1
}
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r ui_x ui_y ui_w ui_h < <(ui_area)
echo "     jalv's window ${WIDTH}x$HEIGHT at $X,$Y; the UI's area ${ui_w}x$ui_h at $ui_x,$ui_y in it"
[ "$ui_w" = 1024 ] && [ "$ui_h" = 512 ] || { echo "FAIL: the UI's area is not the editor's 1024x512"; exit 1; }

# The rows of the UI's area drawn in the panel's edge colour (#0f0f0f) on average.
edge_rows() {
    import -window root -crop "${ui_w}x$ui_h+$((X + ui_x))+$((Y + ui_y))" +repage "$1"
    convert "$1" -colorspace Gray -scale "1x$ui_h!" -depth 8 txt:- |
        sed -n 's/^0,\([0-9]*\): ( *\([0-9]*\)[,)].*/\1 \2/p' | awk '$2 >= 13 && $2 <= 17 { print $1 }'
}

# The page fills the area when the panel's top edge is its first row and the panel's lower
# edge its last; the page is up once both edges are seen, or after 20 s.
top="" bottom=""
for _ in $(seq 40); do
    rows=$(edge_rows "$work/ui.png")
    top=$(head -1 <<< "$rows") bottom=$(tail -1 <<< "$rows")
    [ "$top" = 0 ] && [ "$bottom" = $((ui_h - 1)) ] && break
    sleep 0.5
done
cp "$work/ui.png" "$shots/editor-jalv.png"
echo "     the panel's edges in the UI's area: top row ${top:-none}, lower row ${bottom:-none} (expected 0 and $((ui_h - 1)))"
status=0
if [ "$top" = 0 ] && [ "$bottom" = $((ui_h - 1)) ]; then
    echo "ok   the page fills jalv's UI area (screenshot $shots/editor-jalv.png)"
else
    echo "FAIL: the page does not fill jalv's UI area (screenshot $shots/editor-jalv.png)"
    status=1
fi

# THRESH's knob, 400 px across and 255 down from the panel's top edge, dragged up by 40 px.
knob_x=$((X + ui_x + 400)) knob_y=$((Y + ui_y + ${top:-0} + 255))
xdotool mousemove "$knob_x" "$knob_y" mousedown 1 \
    mousemove "$knob_x" $((knob_y - 10)) sleep 0.05 mousemove "$knob_x" $((knob_y - 20)) sleep 0.05 \
    mousemove "$knob_x" $((knob_y - 30)) sleep 0.05 mousemove "$knob_x" $((knob_y - 40)) sleep 0.05 mouseup 1
sleep 1

# File > Save: jalv writes its ports' values and the plug-in's state into a folder.
xdotool mousemove $((X + 18)) $((Y + 12)) click 1 sleep 0.5 mousemove $((X + 46)) $((Y + 37)) click 1
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Save State$' | head -1) || true
[ -n "$dialog" ] || { echo "FAIL: jalv's Save State dialog did not open"; exit 1; }
sleep 0.5
xdotool type --delay 10 "$work/saved"
# The dialog's Save button (Alt+S) takes a moment to accept the typed name.
for _ in $(seq 20); do
    [ -s "$work/saved/state.ttl" ] && break
    xdotool search --onlyvisible --name '^Save State$' > /dev/null && xdotool key alt+s
    sleep 0.5
done
[ -s "$work/saved/state.ttl" ] || { echo "FAIL: jalv saved no state"; exit 1; }

threshold=$(awk '/lv2:symbol "threshold"/ { getline; print $2; exit }' "$work/saved/state.ttl")
echo "     jalv's threshold port after the drag: ${threshold:-missing} (default -18)"
if awk -v t="$threshold" 'BEGIN { exit !(t != "" && t + 0 > -12) }'; then
    echo "ok   the drag on the page reached jalv's threshold port"
else
    echo "FAIL: the drag on the page did not reach jalv's threshold port"
    status=1
fi
# SIZE's buttons by the size shown and the button: the centre's x in the panel's pixels
# at 100 %, 32 px down. At 75 % the engine's least font size widens the buttons, which
# stand from the right.
declare -A size_x=([100:75]=730 [100:125]=786 [125:75]=730 [75:200]=845 [75:100]=737)
size=100
# Clicks at a point of the panel (in its pixels at 100 %) and waits for the UI's area to
# become the expected size; says how it went, with a screenshot.
click_expecting() { # <x> <y> <expected UI area WxH> <what was done> <screenshot name>
    local area=""
    xdotool mousemove $((X + ui_x + $1 * size / 100)) $((Y + ui_y + $2 * size / 100)) click 1
    for _ in $(seq 20); do
        sleep 0.5
        read -r _ _ w h < <(ui_area)
        area=${w}x$h
        [ "$area" = "$3" ] && break
    done
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "     $4: jalv's window ${WIDTH}x$HEIGHT, the UI's area $area (expected $3)"
    import -window root "$shots/$5"
    if [ "$area" = "$3" ]; then
        echo "ok   jalv's window follows $4 (screenshot $shots/$5)"
    else
        echo "FAIL: jalv's UI area is $area after $4, not $3 (screenshot $shots/$5)"
        status=1
        return 1
    fi
}
pick_size() { # <size> <expected UI area WxH> [<size shown after, when not the one picked>]
    if click_expecting "${size_x[$size:$1]}" 32 "$2" "SIZE $1" "editor-jalv-size-$1.png"; then size=${3:-$1}; fi
}
pick_size 125 1280x640
pick_size 75 768x384
pick_size 200 768x384 75 # too large for the screen: nothing happens
pick_size 100 1024x512

# The graph switch (under the help buttons) opens the panel under the surface, which grows
# the UI's area by the panel's height. At 100 % the editor with the panel would not fit the
# 1280x800 screen with a host's frame, so it opens at 75 %; closing it gives the size
# picked back.
graph_x=990 graph_y=157
if click_expecting $graph_x $graph_y 768x534 "the graph panel opened (at 75 %)" editor-jalv-graph-open.png; then
    size=75
    click_expecting $graph_x $graph_y 1024x512 "the graph panel closed (at 100 % again)" editor-jalv-graph-closed.png || true
fi
exit $status
