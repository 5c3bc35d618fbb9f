#!/usr/bin/env bash
# What a page waiting for a click costs: starts vnrt on a copy of the demo game in a real
# window under Xvfb, lets it reach its first waiting page and reads the process's CPU time.
#   usage: scripts/idle_cpu.sh [BUILD_DIR] [SECONDS]   (default build, 20 seconds)
# Needs Xvfb (apt-get install xvfb). Prints the share of one core the game used.
set -u
cd "$(dirname "$0")/.."
bd=$(cd "${1:-build}" && pwd); secs=${2:-20}
command -v Xvfb >/dev/null || { echo "missing Xvfb (apt-get install xvfb)"; exit 1; }
[ -x "$bd/vnrt" ] && [ -d "$bd/demo-game" ] || { echo "$bd holds no vnrt and demo-game"; exit 1; }
t=$(mktemp -d); mkdir -p "$t/xdg"; chmod 700 "$t/xdg"
cp -r "$bd/demo-game" "$t/game"
disp=:$((300 + RANDOM % 300))
Xvfb $disp -screen 0 1920x1080x24 >/dev/null 2>&1 & xp=$!
trap 'kill $xp 2>/dev/null; wait $xp 2>/dev/null; rm -rf "$t"' EXIT
sleep 1
(cd "$t/game" && DISPLAY=$disp XDG_RUNTIME_DIR=$t/xdg SDL_AUDIODRIVER=dummy exec "$bd/vnrt") >"$t/log" 2>&1 & vp=$!
sleep 8
kill -0 $vp 2>/dev/null || { echo "vnrt ended early:"; cat "$t/log"; exit 1; }
hz=$(getconf CLK_TCK)
a=$(awk '{print $14+$15}' /proc/$vp/stat); sleep "$secs"; b=$(awk '{print $14+$15}' /proc/$vp/stat)
kill $vp 2>/dev/null; wait $vp 2>/dev/null
awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$secs" 'BEGIN{printf "waiting page: %.2f %% of one core over %d s\n", (b-a)/hz/s*100, s}'
