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
# The editor's web view runs in this helper, found beside the binary that loads it.
cp "$artefacts/Standalone/kelvane-webview" ~/.local/bin/kelvane-webview
echo "Installed: ~/.vst3/Kelvane.vst3, ~/.lv2/Kelvane.lv2, ~/.local/bin/Kelvane"
