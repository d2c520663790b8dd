#!/usr/bin/env bash
# Runs the editor end to end on a private X server: the built VST3 or LV2 in a host made
# on the framework's plug-in hosting, or the Standalone on its own; Fallback runs copies
# of the VST3 and the Standalone without their web view helper.
# Usage: editor-in-hosts.sh VST3|LV2|Standalone|Fallback <kelvane_editor_host> <artefacts/Release> <screenshot folder> [host arguments...]
set -euo pipefail
mode=$1 host=$2 artefacts=$3 shots=$4
shift 4
mkdir -p "$shots"

display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "FAIL: no free X display number"; exit 1; }

# A home of its own: hosts must find these bundles, not ones installed for the user.
home=$(mktemp -d)
export HOME=$home

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
standalone=""
cleanup() {
    [ -n "$standalone" ] && kill "$standalone" 2> /dev/null || true
    kill "$xvfb" 2> /dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

case $mode in
    VST3) exec_host=("$host" VST3 "$artefacts/VST3/Kelvane.vst3" "$shots/editor-vst3.png" "$@") ;;
    LV2) exec_host=("$host" LV2 "$artefacts/LV2/Kelvane.lv2" "$shots/editor-lv2.png" "$@") ;;
    Standalone|Fallback) exec_host=() ;;
    *) echo "unknown mode $mode"; exit 2 ;;
esac
if ((${#exec_host[@]})); then
    "${exec_host[@]}"
    exit
fi

if [ "$mode" = Fallback ]; then
    copies=$home/without-helper
    mkdir -p "$copies"
    cp -r "$artefacts/VST3/Kelvane.vst3" "$copies/"
    cp "$artefacts/Standalone/Kelvane" "$copies/"
    find "$copies" -name kelvane-webview -delete
    "$host" VST3 "$copies/Kelvane.vst3" "$shots/fallback-vst3.png" --fallback

    echo "== Standalone without its helper: $copies/Kelvane"
    "$copies/Kelvane" > /dev/null 2> "$home/standalone.err" &
    standalone=$!
    line=""
    for _ in $(seq 100); do
        line=$(grep "^Kelvane: the editor's web view cannot run. " "$home/standalone.err" || true)
        [ -n "$line" ] && break
        sleep 0.1
    done
    [ -n "$line" ] || { echo "FAIL: the Standalone said nothing about its missing helper"; cat "$home/standalone.err"; exit 1; }
    echo "ok   the Standalone says: $line"
    case $line in
        *"expects it at $copies/kelvane-webview."*) echo "ok   the message names the helper's path" ;;
        *) echo "FAIL: the message does not name $copies/kelvane-webview"; exit 1 ;;
    esac
    window=$(xdotool search --sync --onlyvisible --pid "$standalone" | head -1)
    sleep 2
    import -window "$window" "$shots/fallback-standalone.png"
    # The share of the window that is not black: the stand-in is dark grey, never black.
    lit=$(convert "$shots/fallback-standalone.png" -colorspace Gray -threshold 8% -format "%[fx:mean]" info:)
    echo "     screenshot $shots/fallback-standalone.png, $lit of it drawn"
    awk -v lit="$lit" 'BEGIN { exit !(lit > 0.8) }' || { echo "FAIL: the Standalone's window is mostly black"; exit 1; }
    if pgrep -P "$standalone" -x kelvane-webview > /dev/null; then echo "FAIL: a helper runs"; exit 1; fi
    [ "$(grep -c "^Kelvane: " "$home/standalone.err")" = 1 ] || { echo "FAIL: more than one line"; exit 1; }
    echo "ok   one line on standard error and no helper process"

    # Drag the Input Gain slider (window coordinates: below the title bar and the muted-input
    # banner), close the window with its own button, which saves the state, and read it back.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + 200)) $((Y + 200)) mousedown 1 \
        mousemove $((X + 250)) $((Y + 200)) sleep 0.05 mousemove $((X + 300)) $((Y + 200)) sleep 0.05 \
        mousemove $((X + 350)) $((Y + 200)) sleep 0.05 mouseup 1
    sleep 0.5
    # A click that comes while the Standalone is busy on a loaded machine can go unheard:
    # it is given three tries.
    for _ in 1 2 3; do
        xdotool mousemove $((X + 1008)) $((Y + 14)) click 1
        for _ in $(seq 50); do kill -0 "$standalone" 2> /dev/null || break 2; sleep 0.1; done
    done
    if kill -0 "$standalone" 2> /dev/null; then echo "FAIL: the Standalone did not close"; exit 1; fi
    standalone=""
    settings=$(find "$home" -name Kelvane.settings | head -1)
    saved=$("$host" --saved-value "$settings" inputGain || true)
    echo "     Input Gain saved by the Standalone after the drag: ${saved:-nothing} (default 0)"
    awk -v v="$saved" 'BEGIN { exit !(v != "" && v + 0 > 1) }' || { echo "FAIL: the drag did not change the Standalone's Input Gain"; exit 1; }
    echo "ok   a slider dragged in the Standalone's stand-in changed its Input Gain"
    exit 0
fi

echo "== Standalone: $artefacts/Standalone/Kelvane"
"$artefacts/Standalone/Kelvane" > /dev/null 2>&1 &
standalone=$!
helper=""
for _ in $(seq 100); do
    helper=$(pgrep -P "$standalone" -x kelvane-webview || true)
    [ -n "$helper" ] && break
    sleep 0.1
done
[ -n "$helper" ] || { echo "FAIL: the Standalone started no web view helper"; exit 1; }
echo "ok   the Standalone runs its editor in helper $helper"
sleep 4
import -window root "$shots/editor-standalone.png"

# A helper killed while the editor is open is started again, and the page comes back: its
# pink (readouts, logotype, the lit ratio button) is drawn again; the editor's own surface
# colour, shown until then, has none.
kill -9 "$helper"
restarted=""
for _ in $(seq 100); do
    restarted=$(pgrep -P "$standalone" -x kelvane-webview || true)
    [ -n "$restarted" ] && [ "$restarted" != "$helper" ] && break
    restarted=""
    sleep 0.1
done
[ -n "$restarted" ] || { echo "FAIL: no helper was started after killing helper $helper"; exit 1; }
echo "ok   helper $helper killed with the editor open: helper $restarted started"
window=$(xdotool search --onlyvisible --pid "$standalone" | head -1)
page=0
for _ in $(seq 60); do
    import -window "$window" -gravity south -crop 1024x512+0+0 +repage "$home/editor.png"
    page=$(convert "$home/editor.png" -fx "r > 0.7 && r - g > 0.23 && b > 0.35" -format "%[fx:mean]" info:)
    awk -v p="$page" 'BEGIN { exit !(p > 0.002) }' && break
    sleep 0.5
done
cp "$home/editor.png" "$shots/restarted-standalone.png"
awk -v p="$page" 'BEGIN { exit !(p > 0.002) }' || { echo "FAIL: the page did not come back ($page of the editor drawn pink)"; exit 1; }
echo "ok   the page shows again ($page of the editor drawn pink)"
helper=$restarted
kill -9 "$standalone"
wait "$standalone" 2> /dev/null || true
standalone=""
for _ in $(seq 40); do
    if ! kill -0 "$helper" 2> /dev/null; then
        echo "ok   killing the Standalone outright takes its helper with it"
        exit 0
    fi
    sleep 0.1
done
echo "FAIL: helper $helper outlived the killed Standalone"
exit 1
