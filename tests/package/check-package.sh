#!/usr/bin/env bash
# The Debian package as scripts/package.sh makes it: what it installs and where, its
# version and dependencies, the helper links in the bundles, and lintian's verdict.
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$(scripts/package.sh | tail -1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
failed=0 # failures so far; a section's "ok" line is printed only when it added none
fail() { echo "FAIL: $*"; status=1; failed=$((failed + 1)); }
ok() { [ "$failed" = "$1" ] && echo "ok   ${*:2}"; return 0; }

echo "== $deb"
dpkg-deb -x "$deb" "$work/root"
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "kelvane_${version}_amd64.deb" ] || fail "the file is named $(basename "$deb")"

# Everything under /usr, and the files each part of Kelvane needs.
from=$failed
outside=$(cd "$work/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "installs outside /usr: $outside"
for path in usr/lib/lv2/Kelvane.lv2/Kelvane.so usr/lib/lv2/Kelvane.lv2/manifest.ttl usr/lib/lv2/Kelvane.lv2/dsp.ttl usr/lib/lv2/Kelvane.lv2/presets.ttl \
            usr/lib/vst3/Kelvane.vst3/Contents/x86_64-linux/Kelvane.so usr/bin/Kelvane usr/bin/kelvane-render \
            usr/libexec/kelvane/kelvane-webview "usr/share/doc/kelvane/Kelvane User Manual.pdf" \
            usr/share/doc/kelvane/copyright usr/share/doc/kelvane/changelog.gz usr/share/doc/kelvane/README.md.gz \
            usr/share/applications/kelvane.desktop usr/share/icons/hicolor/scalable/apps/kelvane.svg \
            usr/share/man/man1/kelvane-render.1.gz usr/share/man/man1/Kelvane.1.gz; do
    [ -e "$work/root/$path" ] || fail "no /$path"
done
ok "$from" "every part installs under /usr"

# Each bundle's helper is the one in /usr/libexec, by a link that stays inside the package.
from=$failed
for link in usr/lib/lv2/Kelvane.lv2/kelvane-webview usr/lib/vst3/Kelvane.vst3/Contents/x86_64-linux/kelvane-webview; do
    target=$(readlink -f "$work/root/$link" || true)
    [ "$target" = "$work/root/usr/libexec/kelvane/kelvane-webview" ] || fail "/$link leads to ${target:-nothing}"
done
ok "$from" "the bundles' kelvane-webview lead to /usr/libexec/kelvane/kelvane-webview"

# One version: the package's, the renderer's and the LV2 description's.
from=$failed
render=$("$work/root/usr/bin/kelvane-render" --version)
[ "$render" = "kelvane-render $version" ] || fail "the package is $version, the renderer says \"$render\""
grep -rq "doap:revision \"$version\"" "$work/root/usr/lib/lv2/Kelvane.lv2" || fail "the LV2 description's doap:release is not $version"
zcat "$work/root/usr/share/doc/kelvane/changelog.gz" | head -1 | grep -q "^kelvane ($version)" || fail "the changelog's entry is not $version"
ok "$from" "version $version in the package, the renderer, the LV2 description and the changelog"

# Dependencies from the binaries: the web view's WebKitGTK and the C library at least.
from=$failed
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libwebkit2gtk-4.1-0 libgtk-3-0 libflac12 libfreetype6; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library: $depends"
done
ok "$from" "Depends: $depends"

if zcat "$work/root/usr/share/man/man1/kelvane-render.1.gz" | grep -q "^Runs Kelvane over IN"; then
    echo "ok   the renderer's man page is made from its --help"
else
    fail "the renderer's man page is not its --help"
fi

echo "== lintian"
code=0
lintian --fail-on error --display-info "$deb" > "$work/lintian.txt" 2>&1 || code=$?
sed 's/^/     /' "$work/lintian.txt"
if [ $code != 0 ] || grep -q '^E: ' "$work/lintian.txt"; then fail "lintian reports errors (exit $code)"; else echo "ok   lintian reports no error"; fi

[ $status -eq 0 ] && echo "PASS: the package" || echo "FAIL: the package"
exit $status
