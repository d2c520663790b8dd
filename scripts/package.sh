#!/usr/bin/env bash
# Builds Kelvane (reusing ./build) and makes the Debian package of it; its last line is the
# path of build/package/kelvane_<version>_amd64.deb. The package installs
#   /usr/lib/lv2/Kelvane.lv2, /usr/lib/vst3/Kelvane.vst3, /usr/bin/Kelvane, /usr/bin/kelvane-render,
#   the web view helper in /usr/libexec/kelvane (linked into each bundle; the Standalone
#   looks there when it has none beside it), the manual, copyright, changelog and README in
#   /usr/share/doc/kelvane (where the editor's "?" button looks after the user's own copy),
#   a desktop entry, an icon and man pages.
# The version is the project's (CMakeLists.txt), which --version, doap:release and the VST3 report.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022

scripts/build.sh --installables --quiet
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
[ "$(build/tools/kelvane-render --version)" = "kelvane-render $version" ] ||
    { echo "kelvane-render --version does not say $version"; exit 1; }
arch=$(dpkg --print-architecture)
artefacts=build/Kelvane_artefacts/Release
out=build/package
root=$out/root
log=build/logs/package.log
: > "$log"
rm -rf "$root" "$out"/kelvane_*.deb
mkdir -p "$root/DEBIAN"

node docs/build-manual.mjs build/tools/kelvane-render "resources/ui/dist/Kelvane embed.html" build/docs >> "$log"

# Programs and plug-ins, stripped as Debian ships them; a plug-in is loaded, not run.
lv2=$root/usr/lib/lv2/Kelvane.lv2
vst3=$root/usr/lib/vst3/Kelvane.vst3
libexec=$root/usr/libexec/kelvane
install -d "$root/usr/bin" "$libexec" "$(dirname "$lv2")" "$(dirname "$vst3")"
cp -R "$artefacts/LV2/Kelvane.lv2" "$lv2"
cp -R "$artefacts/VST3/Kelvane.vst3" "$vst3"
install -m 755 "$artefacts/Standalone/Kelvane" build/tools/kelvane-render "$root/usr/bin/"
install -m 755 "$artefacts/Standalone/kelvane-webview" "$libexec/"
# One helper for every format: each bundle's copy becomes a link to it.
for bundle_binary in "$lv2/Kelvane.so" "$vst3/Contents/x86_64-linux/Kelvane.so"; do
    folder=$(dirname "$bundle_binary")
    rm -f "$folder/kelvane-webview"
    ln -s "$(realpath --relative-to="$folder" "$libexec/kelvane-webview")" "$folder/kelvane-webview"
done
find "$root/usr" -type d -exec chmod 755 {} +
find "$root/usr" -type f -exec chmod 644 {} +
chmod 755 "$root"/usr/bin/* "$libexec/kelvane-webview"
elves=("$root"/usr/bin/* "$libexec/kelvane-webview" "$lv2/Kelvane.so" "$vst3/Contents/x86_64-linux/Kelvane.so")
strip --strip-unneeded --remove-section=.comment --remove-section=.note "${elves[@]}"

# Documentation: the manual, the copyright, a changelog entry for this version, the README.
doc=$root/usr/share/doc/kelvane
install -d "$doc" "$root/usr/share/man/man1" "$root/usr/share/applications" "$root/usr/share/icons/hicolor/scalable/apps"
install -m 644 "build/docs/Kelvane User Manual.pdf" packaging/copyright "$doc/"
gzip -9n < README.md > "$doc/README.md.gz"
# Dates are the last commit's, so the same tree makes the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2> /dev/null || date +%s)}
when=$(date -R -u -d "@$SOURCE_DATE_EPOCH")
printf 'kelvane (%s) unstable; urgency=medium\n\n  * Kelvane %s.\n\n -- %s  %s\n' \
    "$version" "$version" "SOLVARIN <packages@solvarin.com>" "$when" | gzip -9n > "$doc/changelog.gz"

# The renderer's man page is its own --help; the Standalone's is written by hand.
help2man --no-info --no-discard-stderr --version-string="$version" \
    --name="render audio files through the Kelvane compressor" "$root/usr/bin/kelvane-render" |
    gzip -9n > "$root/usr/share/man/man1/kelvane-render.1.gz"
gzip -9n < packaging/Kelvane.1 > "$root/usr/share/man/man1/Kelvane.1.gz"
install -m 644 packaging/kelvane.desktop "$root/usr/share/applications/"
install -m 644 packaging/kelvane.svg "$root/usr/share/icons/hicolor/scalable/apps/"

# Dependencies from the binaries' own libraries, as dpkg-shlibdeps finds them.
shlibs=$out/shlibs
rm -rf "$shlibs" && mkdir -p "$shlibs/debian"
printf 'Source: kelvane\n\nPackage: kelvane\nArchitecture: any\n' > "$shlibs/debian/control"
top=$PWD
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "${elves[@]/#/$top/}" 2>> "$top/$log" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies (log: $log)"; exit 1; }

cat > "$root/DEBIAN/control" << CONTROL
Package: kelvane
Version: $version
Architecture: $arch
Maintainer: SOLVARIN <packages@solvarin.com>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Recommends: xdg-utils
Section: sound
Priority: optional
Homepage: https://solvarin.com/plugins/kelvane
Description: feed-forward VCA-style compressor as VST3, LV2 and Standalone
 Kelvane is a mono/stereo feed-forward compressor with a VCA-style gain stage,
 oversampling up to 128x and an assist that proposes the input gain, threshold
 and output gain from a listening pass.
 .
 This package holds the VST3 and LV2 plug-ins, the Standalone application, the
 kelvane-render command-line renderer and the PDF user manual.
CONTROL
( cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum ) > "$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

deb=$out/kelvane_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >> "$log"
realpath "$deb"
