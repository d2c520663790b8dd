#!/usr/bin/env bash
# Runs the editor end to end on a private X server: the built VST3 or LV2 in a host made
# on the framework's plug-in hosting, or the Standalone on its own.
# Usage: editor-in-hosts.sh VST3|LV2|Standalone <kelvane_editor_host> <artefacts/Release> <screenshot folder> [host arguments...]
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
    Standalone) exec_host=() ;;
    *) echo "unknown mode $mode"; exit 2 ;;
esac
if ((${#exec_host[@]})); then
    "${exec_host[@]}"
    exit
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
