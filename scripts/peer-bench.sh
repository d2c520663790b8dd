#!/usr/bin/env bash
# Times Kelvane's LV2 (at each live oversampling index) against Debian's LV2 compressors
# in one host. Optional and not run in CI: installs the peer plug-ins, builds the host
# and the LV2, and prints medians and throughput ratios. Usage: scripts/peer-bench.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    x42-plugins lsp-plugins-lv2 calf-plugins zam-plugins
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_PEER_BENCH=ON --log-level=WARNING
cmake --build build --parallel 2 --target Kelvane_LV2 kelvane_peer_bench
export LV2_PATH="$PWD/build/Kelvane_artefacts/Release/LV2:/usr/lib/lv2"
exec build/tools/peer-bench/kelvane_peer_bench_artefacts/Release/kelvane_peer_bench "${1:-5}"
