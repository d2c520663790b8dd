#!/usr/bin/env bash
# Measures what drawing the control page costs, both ways:
#  1. Chromium's layout count over 10 s of meter readings pushed at 30 Hz (the page alone);
#  2. the CPU the editor's web process uses over 30 s in the built Standalone under Xvfb,
#     with a drum-and-bass clip playing through it on JACK's dummy driver (ALSA's JACK
#     plug-in for the output, ALSA's file plug-in feeding the clip to the input), and its
#     minor page faults a second: each paint maps a fresh bitmap and faults in the pages it
#     touches, so they follow the painted area and vary far less than the CPU share when
#     other work shares the machine.
# Usage: scripts/page-cost.sh [--graph] [build folder]   (needs the Standalone and kelvane-demo-clip built)
#   --graph: with the graph panel open (the user's choice the editor opens with)
set -euo pipefail
cd "$(dirname "$0")/.."
graph=""
if [ "${1:-}" = --graph ]; then graph=--graph; shift; fi
build=${1:-build}
standalone=$build/Kelvane_artefacts/Release/Standalone/Kelvane
clip_tool=$build/tools/kelvane-demo-clip
seconds=30

echo "== layouts in Chromium"
( cd resources/ui && node bench/layout-count.mjs 10 $graph )

[ -x "$standalone" ] && [ -x "$clip_tool" ] || { echo "build Kelvane_Standalone and kelvane-demo-clip first"; exit 2; }
display=""
for n in $(seq 150 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }

work=$(mktemp -d)
export HOME=$work/home JACK_DEFAULT_SERVER=kelvane-page-cost-$$ DISPLAY=$display
mkdir -p "$HOME/.config/solvarin"
[ -z "$graph" ] || echo "graphOpen=1" > "$HOME/.config/solvarin/kelvane-editor.prefs"
pids=()
# Stopped one at a time, the last started first: the Standalone leaves its JACK server
# before the server goes, and the server takes its entry out of JACK's shared registry
# (left there, entries pile up until no JACK server can start on the machine).
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2> /dev/null || true
        wait "${pids[i]}" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

"$clip_tool" "$work/clip.wav" > /dev/null
node resources/ui/bench/wav-to-raw.mjs "$work/clip.wav" "$work/clip.raw" $((seconds + 30)) > /dev/null

cat > "$HOME/.asoundrc" <<ALSA
pcm.!default { type asym; playback.pcm "tojack"; capture.pcm "clip" }
pcm.tojack { type plug; slave.pcm { type jack; playback_ports { 0 system:playback_1 1 system:playback_2 } } }
pcm.clip {
    type plug
    slave { pcm { type file; slave.pcm "null"; file "/dev/null"; infile "$work/clip.raw"; format "raw" }; format S16_LE; rate 48000; channels 2 }
}
ALSA
# The Standalone mutes its input until told otherwise.
cat > "$HOME/.config/Kelvane.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES><VALUE name="shouldMuteInput" val="0"/></PROPERTIES>
XML

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && jack_lsp > /dev/null 2>&1 && break; sleep 0.2; done

"$standalone" > /dev/null 2>&1 &
app=$!
pids+=("$app")
web=""
for _ in $(seq 100); do
    helper=$(pgrep -P "$app" -x kelvane-webview || true)
    [ -n "$helper" ] && web=$(pgrep -P "$helper" -f WebKitWebProcess || true)
    [ -n "$web" ] && break
    sleep 0.2
done
[ -n "$web" ] || { echo "the Standalone started no web process"; exit 1; }
sleep 8 # the page loads and the meters settle on the clip

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
faults() { awk '{ print $10 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
before_web=$(ticks "$web") before_app=$(ticks "$app") before_helper=$(ticks "$helper") before_faults=$(faults "$web")
sleep "$seconds"
after_web=$(ticks "$web") after_app=$(ticks "$app") after_helper=$(ticks "$helper") after_faults=$(faults "$web")
share() { awk -v t=$(($2 - $1)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f %% of a core", 100 * t / hz / s }'; }
echo "== CPU over $seconds s with the clip playing"
echo "web process: $(share "$before_web" "$after_web"), $(((after_faults - before_faults) / seconds)) minor page faults a second"
echo "helper:      $(share "$before_helper" "$after_helper")"
echo "Standalone:  $(share "$before_app" "$after_app")"
import -window root "$work/playing.png" && cp "$work/playing.png" "${PAGE_COST_SHOT:-/dev/null}" 2> /dev/null || true
