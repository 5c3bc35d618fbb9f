#!/usr/bin/env bash
# How long a start takes: runs `vnrt-run --turns 1` on a copy of the demo game RUNS times
# and prints the median wall time (and the fastest and slowest).
#   usage: scripts/start_time.sh [BUILD_DIR] [RUNS]   (default build, 21 runs)
set -u
cd "$(dirname "$0")/.."
bd=$(cd "${1:-build}" && pwd); runs=${2:-21}
[ -x "$bd/vnrt-run" ] && [ -d "$bd/demo-game" ] || { echo "$bd holds no vnrt-run and demo-game"; exit 1; }
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
cp -r "$bd/demo-game" "$t/game"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$t"
for _ in $(seq "$runs"); do
  s=$(date +%s%N)
  "$bd/vnrt-run" --turns 1 "$t/game" >/dev/null 2>&1 || { echo "vnrt-run failed"; exit 1; }
  e=$(date +%s%N)
  echo $(((e - s) / 1000))
done | sort -n | awk '{v[NR] = $1} END {printf "start: median %.1f ms (fastest %.1f, slowest %.1f) over %d runs\n", v[int((NR + 1) / 2)] / 1000, v[1] / 1000, v[NR] / 1000, NR}'
