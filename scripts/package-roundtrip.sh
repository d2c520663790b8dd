#!/usr/bin/env bash
# The Debian package installed, used and removed for real, as root on this machine: apt
# installs it; lv2ls lists it; jalv loads the LV2; Ardour 7 headless loads the LV2 and the
# VST3 from /usr/lib; kelvane-render runs from PATH; the Standalone's editor draws its page
# with its helper started from /usr/libexec; "?" hands the packaged manual to xdg-open; apt
# remove --purge leaves none of the package's files. A user copy from scripts/install.sh is
# moved aside for the run and put back afterwards, so the hosts can only find the package.
# usage: scripts/package-roundtrip.sh [kelvane_<version>_amd64.deb]   (default: scripts/package.sh's)
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] || { echo "run as root: apt installs the package"; exit 2; }
if dpkg -s kelvane > /dev/null 2>&1; then echo "the package kelvane is installed already"; exit 2; fi
deb=$(realpath "${1:-$(scripts/package.sh | tail -1)}")
here=$PWD
uri=https://solvarin.com/plugins/kelvane

work=$(mktemp -d)
user_copy=(~/.vst3/Kelvane.vst3 ~/.lv2/Kelvane.lv2 ~/.local/bin/Kelvane ~/.local/bin/kelvane-render
           ~/.local/bin/kelvane-webview "${XDG_CONFIG_HOME:-$HOME/.config}/Application Support/SOLVARIN/Documentation/Kelvane User Manual.pdf")
moved=()
pids=()
installed=false
restore() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    if $installed; then apt-get remove --purge -y -q kelvane > /dev/null 2>&1 || true; fi
    for i in "${!moved[@]}"; do mv "$work/aside/$i" "${moved[$i]}"; done
    ((${#moved[@]} == 0)) || echo "     the user copy is back (${#moved[@]} paths)"
    rm -rf "$work"
}
trap restore EXIT
mkdir -p "$work/aside"
for path in "${user_copy[@]}"; do
    if [ -e "$path" ]; then mv "$path" "$work/aside/${#moved[@]}"; moved+=("$path"); fi
done
echo "== $deb ($(dpkg-deb -f "$deb" Version)); user copy moved aside: ${#moved[@]} paths"

status=0
ok() { echo "ok   $*"; }
fail() { echo "FAIL: $*"; status=1; }

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" > "$work/apt-install.log" 2>&1 ||
    { tail -20 "$work/apt-install.log"; echo "FAIL: apt cannot install $deb"; exit 1; }
installed=true
ok "apt install $(basename "$deb"): $(grep -m1 "^Setting up kelvane" "$work/apt-install.log")"
dpkg -L kelvane > "$work/files"

# The renderer from PATH.
env -u LV2_PATH HOME="$work/home" bash -lc 'command -v kelvane-render && kelvane-render --version' > "$work/render" 2>&1 || true
[ "$(head -1 "$work/render")" = /usr/bin/kelvane-render ] && ok "kelvane-render from PATH: $(tr '\n' ' ' < "$work/render")" ||
    fail "kelvane-render from PATH: $(cat "$work/render")"

# lv2ls on the default path, which is the user's ~/.lv2 and /usr/lib/lv2 among others.
mkdir -p "$work/home"
export HOME=$work/home
unset LV2_PATH
listed=$(lv2ls | grep solvarin | tr '\n' ' ')
[ "$listed" = "$uri $uri/mono " ] && ok "lv2ls lists both plug-ins: $listed" || fail "lv2ls lists \"$listed\""
lv2info "$uri" > "$work/lv2info" 2>&1 || true
bundle=$(sed -n '/^[[:space:]]*Bundle:/{s/^[[:space:]]*Bundle:[[:space:]]*//p;q}' "$work/lv2info")
[ "$bundle" = "file:///usr/lib/lv2/Kelvane.lv2/" ] && ok "lv2info: the bundle is $bundle" || fail "lv2info: the bundle is $bundle"

# jalv loads the LV2 on a private JACK server with the dummy driver and lists its controls.
export JACK_DEFAULT_SERVER=kelvane-roundtrip JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jackd=$!
pids+=("$jackd")
for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.2; done
mkfifo "$work/commands"
exec 7<> "$work/commands"
stdbuf -oL jalv -n kelvane "$uri" < "$work/commands" > "$work/jalv.log" 2>&1 &
jalv=$!
pids+=("$jalv")
for _ in $(seq 50); do jack_lsp 2> /dev/null | grep -q '^kelvane:in_l$' && break; sleep 0.2; done
echo "controls" >&7
sleep 1
if jack_lsp | grep -q '^kelvane:out_r$' && grep -q "^threshold = " "$work/jalv.log"; then
    ok "jalv loads $uri from /usr/lib/lv2: ports $(jack_lsp | grep -c '^kelvane:'), $(grep -m1 "^threshold = " "$work/jalv.log")"
else
    fail "jalv did not load the LV2:"; tail -5 "$work/jalv.log"
fi
kill "$jalv" 2> /dev/null || true
kill "$jackd" 2> /dev/null || true
wait "$jalv" "$jackd" 2> /dev/null || true
exec 7>&-

# Ardour 7 headless: both formats as it finds them in the system's folders. Ardour reads
# VST3 plug-ins from its scan cache, which its scanner fills as Ardour's GUI would.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner /usr/lib/vst3/Kelvane.vst3 > "$work/vst3-scan.log" 2>&1 ||
    fail "Ardour's VST3 scanner: $(tail -3 "$work/vst3-scan.log")"
SESSION_DIR=$work/session ardour7-lua "$here/tests/package/ardour-system-plugins.lua" > "$work/ardour.log" 2>&1 || true
# Ardour names no file for an LV2; the only bundle of that URI is the package's (lv2info above).
for format in LV2 VST3; do
    line=$(grep "^LOADED $format|" "$work/ardour.log" || true)
    case $line in
        "LOADED LV2|$uri|"* | "LOADED VST3|/usr/lib/vst3/"*)
            ok "Ardour 7 headless loads the $format: $(echo "${line#*|}" | sed 's/|\([0-9]*\)$/, \1 parameters/')" ;;
        *) fail "Ardour 7 headless did not load the $format: $(grep -E "^(FAIL|LOADED $format)" "$work/ardour.log" | tr '\n' ' ')" ;;
    esac
done

# The Standalone on a private X server: its helper comes from /usr/libexec and the page
# draws (its pink readouts); "?" hands the packaged manual to xdg-open, here a stand-in
# that notes what it was given.
display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$work/opener"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> %s/opened\n' "$work" > "$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
PATH="$work/opener:$PATH" Kelvane > "$work/standalone.log" 2>&1 &
standalone=$!
pids+=("$standalone")
helper=$(timeout 10 bash -c "until pgrep -P $standalone -x kelvane-webview; do sleep 0.1; done" || true)
if [ -n "$helper" ]; then
    ok "/usr/bin/Kelvane started its helper $(readlink "/proc/$helper/exe")"
else
    fail "the Standalone started no helper: $(tail -3 "$work/standalone.log")"
fi
window=$(xdotool search --sync --onlyvisible --pid "$standalone" | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
page=0
shot=$work/editor.png
for _ in $(seq 60); do
    timeout 20 import -window "$window" -gravity south -crop 1024x512+0+0 +repage "$shot"
    page=$(convert "$shot" -fx "r > 0.7 && r - g > 0.23 && b > 0.35" -format "%[fx:mean]" info:)
    awk -v p="$page" 'BEGIN { exit !(p > 0.002) }' && break
    sleep 0.5
done
cp "$shot" "${ROUNDTRIP_SHOT:-/tmp/kelvane-roundtrip-editor.png}"
awk -v p="$page" 'BEGIN { exit !(p > 0.002) }' && ok "the Standalone's editor draws its page ($page of it pink; ${ROUNDTRIP_SHOT:-/tmp/kelvane-roundtrip-editor.png})" ||
    fail "the Standalone's page did not draw ($page pink)"
# The "?" button: 990, 125 in the 1024 x 512 page, which sits at the bottom of the window.
for _ in 1 2 3; do
    xdotool mousemove $((X + 990)) $((Y + HEIGHT - 512 + 125)) click 1
    for _ in $(seq 30); do [ -s "$work/opened" ] && break 2; sleep 0.1; done
done
if [ "$(cat "$work/opened" 2> /dev/null)" = "/usr/share/doc/kelvane/Kelvane User Manual.pdf" ]; then
    ok "\"?\" opens $(cat "$work/opened")"
else
    fail "\"?\" opened \"$(cat "$work/opened" 2> /dev/null)\"; the Standalone said: $(grep SOLVARIN "$work/standalone.log" || true)"
fi
kill "$standalone" 2> /dev/null || true
wait "$standalone" 2> /dev/null || true

# Removal: none of the package's files or folders is left.
DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -q kelvane > "$work/apt-remove.log" 2>&1 || fail "apt remove --purge failed"
installed=false
left=()
while IFS= read -r path; do
    [ "$path" != /. ] || continue
    [ -e "$path" ] || [ -L "$path" ] || continue
    [ -d "$path" ] && [ ! -L "$path" ] && [ -n "$(dpkg -S "$path" 2> /dev/null)" ] && continue  # a folder other packages own
    left+=("$path")
done < "$work/files"
if dpkg -s kelvane > /dev/null 2>&1; then fail "dpkg still knows the package after the purge"; fi
((${#left[@]} == 0)) && ok "apt remove --purge kelvane leaves none of its $(wc -l < "$work/files") paths (shared folders aside)" ||
    fail "left behind: ${left[*]}"

[ $status -eq 0 ] && echo "PASS: the package's round trip" || echo "FAIL: the package's round trip"
exit $status
