#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, a build under AddressSanitizer
# and UndefinedBehaviorSanitizer with leak checking, a build under ThreadSanitizer that runs
# the whole suite and the demo game on the real clock with the free-running render thread,
# and each fuzz target for 10 s when clang is there. A test that fails is run once more, and
# fails the run only when it fails again (the window tests meet a busy machine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS=${JOBS:-$(nproc)}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

bash scripts/check_layers.sh >/dev/null

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
# Every frame the real-time render thread would keep is composed too and must come out
# the same (the program stops on a difference).
(cd build && VNRT_CHECK_KEPT_FRAMES=1 ctest --output-on-failure --repeat until-pass:2 -j "$JOBS" --timeout 300)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVNRT_SANITIZE=ON -DVNRT_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
(supp="$PWD/scripts/lsan.supp" && cd build-asan &&
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$supp:print_suppressions=0" \
  ctest --output-on-failure --repeat until-pass:2 -j "$JOBS" --timeout 600)

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVNRT_TSAN=ON -DVNRT_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$JOBS"
export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/scripts/tsan.supp"
# The damaged-folder runs are for the address checks; under the thread checks they only
# take long.
(cd build-tsan && ctest --output-on-failure --repeat until-pass:2 -j "$JOBS" --timeout 900 -E '^E2eDamagedGame')

# The demo game on a copy (its data folder does not persist): "start" picked on its title
# menu, then clicked into every 40 turns.
play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
cp -r build-tsan/demo-game "$play/game"
{
  printf '30 move 512 420\n31 click 512 420\n32 move 500 600\n'
  for turn in $(seq 80 40 600); do echo "$turn click 500 600"; done
} >"$play/input.txt"
build-tsan/vnrt-run --realtime --turns 600 --input "$play/input.txt" "$play/game"

if command -v clang++ >/dev/null 2>&1; then
  FUZZ_BUILD_JOBS="$JOBS" bash scripts/fuzz.sh 10
fi
