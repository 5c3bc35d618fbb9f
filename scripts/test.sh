#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, a build under AddressSanitizer
# and UndefinedBehaviorSanitizer, the scene-lock stress test under ThreadSanitizer, and
# each fuzz target for 10 s when clang is there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

bash scripts/check_layers.sh >/dev/null

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS" --timeout 300)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVNRT_SANITIZE=ON -DVNRT_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$JOBS" --timeout 600)

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVNRT_TSAN=ON -DVNRT_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$JOBS" --target vnrt_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/vnrt_tests --gtest_filter='SceneLock*'

if command -v clang++ >/dev/null 2>&1; then
  FUZZ_BUILD_JOBS="$JOBS" bash scripts/fuzz.sh 10
fi
