#!/usr/bin/env bash
# Installs the dependencies, builds Kelvane, installs the plug-ins for this user and
# runs the main job. It builds only what it installs (scripts/test.sh builds the tests),
# and prints the dependency summary, one build line, the install summary, the demo
# render and the PATH hint; the build's own output is in build/logs/build.log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --installables --quiet

artefacts=build/Kelvane_artefacts/Release
mkdir -p ~/.vst3 ~/.lv2 ~/.local/bin
rm -rf ~/.vst3/Kelvane.vst3 ~/.lv2/Kelvane.lv2
cp -R "$artefacts/VST3/Kelvane.vst3" ~/.vst3/
cp -R "$artefacts/LV2/Kelvane.lv2" ~/.lv2/
cp "$artefacts/Standalone/Kelvane" ~/.local/bin/Kelvane
# The editor's web view runs in this helper, found beside the binary that loads it.
install -m 755 "$artefacts/Standalone/kelvane-webview" ~/.local/bin/kelvane-webview
# The user manual, printed from docs/ with a picture of the built panel and the built
# renderer's own --help and --list, into the folder where the editor's "?" button looks.
manual_dir="${XDG_CONFIG_HOME:-$HOME/.config}/Application Support/SOLVARIN/Documentation"
mkdir -p "$manual_dir"
node docs/build-manual.mjs build/tools/kelvane-render "resources/ui/dist/Kelvane embed.html" build/docs > /dev/null
cp "build/docs/Kelvane User Manual.pdf" "$manual_dir/"
install -m 755 build/tools/kelvane-render ~/.local/bin/kelvane-render  # replaces a copy that is running
echo "Installed: ~/.vst3/Kelvane.vst3, ~/.lv2/Kelvane.lv2, ~/.local/bin/Kelvane, ~/.local/bin/kelvane-render,"
echo "           $manual_dir/Kelvane User Manual.pdf"

# The demo: a groove the project synthesises itself, bounced through Kelvane.
demo=~/.local/share/kelvane/demo
mkdir -p "$demo"
build/tools/kelvane-demo-clip "$demo/groove.wav" 8
echo "Demo: $demo/groove.wav -> $demo/groove-kelvane.wav"
~/.local/bin/kelvane-render "$demo/groove.wav" "$demo/groove-kelvane.wav" \
    --set threshold=-20 --set ratio=4 --set attack=10 --set releaseAuto=on --set outputGain=5

# Last, so it is what the user sees: how to reach the renderer when ~/.local/bin is not searched.
scripts/path-hint.sh
