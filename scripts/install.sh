#!/usr/bin/env bash
# Installs the dependencies, builds Kelvane, installs the plug-ins for this user and
# runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

artefacts=build/Kelvane_artefacts/Release
mkdir -p ~/.vst3 ~/.lv2 ~/.local/bin
rm -rf ~/.vst3/Kelvane.vst3 ~/.lv2/Kelvane.lv2
cp -R "$artefacts/VST3/Kelvane.vst3" ~/.vst3/
cp -R "$artefacts/LV2/Kelvane.lv2" ~/.lv2/
cp "$artefacts/Standalone/Kelvane" ~/.local/bin/Kelvane
install -m 755 build/tools/kelvane-render ~/.local/bin/kelvane-render  # replaces a copy that is running
echo "Installed: ~/.vst3/Kelvane.vst3, ~/.lv2/Kelvane.lv2, ~/.local/bin/Kelvane, ~/.local/bin/kelvane-render"

# The demo: a groove the project synthesises itself, bounced through Kelvane.
demo=~/.local/share/kelvane/demo
mkdir -p "$demo"
build/tools/kelvane-demo-clip "$demo/groove.wav" 8
echo "Demo: $demo/groove.wav -> $demo/groove-kelvane.wav"
~/.local/bin/kelvane-render "$demo/groove.wav" "$demo/groove-kelvane.wav" \
    --set threshold=-20 --set ratio=4 --set attack=10 --set releaseAuto=on --set outputGain=5
