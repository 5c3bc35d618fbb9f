#!/usr/bin/env bash
# Sets up, builds, packs the demo game and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vnrt demo-game
cd build/demo-game
exec ../vnrt
