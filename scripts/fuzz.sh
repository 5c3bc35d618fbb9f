#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz for SECONDS each (default 60), all of them or
# those named, and prints executions, coverage and findings per target. Builds them first
# in build-fuzz with clang. A finding fails the run; its input stays under
# build-fuzz/fuzz-findings/TARGET/.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_EACH=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then SECONDS_EACH=$1; shift; fi
JOBS=${FUZZ_BUILD_JOBS:-4}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVNRT_FUZZ=ON \
  -DVNRT_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$JOBS" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do n=$(basename "$f" _fuzz.cpp); targets+=("$n"); done
fi

dict_of() {
  case "$1" in
    executor|tokenizer|text_archive) echo tests/fuzz/dicts/script.dict ;;
    window_definition|choice_definition|screen_definition|option_definition|save_menu_definition|menu_screens|picture_menus|change_menu_definition) echo tests/fuzz/dicts/definition.dict ;;
  esac
}

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Targets run side by side, FUZZ_PARALLEL at a time (half the cores unless set).
PARALLEL=${FUZZ_PARALLEL:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}

# One target: its log in build-fuzz/fuzz-TARGET.log and its exit status beside it.
run_target() {
  local t=$1 bin=build-fuzz/fuzz_$1
  local log=build-fuzz/fuzz-$t.log
  rm -f "$log.status"
  if [ ! -x "$bin" ]; then
    echo "fuzz: no target $t" >"$log"
    echo 127 >"$log.status"
    return
  fi
  # Absolute paths: some targets change their working folder.
  local corpus=$ROOT/build-fuzz/fuzz-corpus/$t findings=$ROOT/build-fuzz/fuzz-findings/$t
  mkdir -p "$corpus" "$findings"
  # A script may read 100,000 statements in one turn: the executor's inputs get longer.
  local timeout=10
  [ "$t" = executor ] && timeout=60
  local opts=(-max_total_time="$SECONDS_EACH" -print_final_stats=1 -rss_limit_mb=2048 -malloc_limit_mb=1024
              -timeout="$timeout" -artifact_prefix="$findings/")
  local d
  d=$(dict_of "$t")
  if [ -n "$d" ]; then opts+=(-dict="$ROOT/$d"); fi
  local seeds=$ROOT/tests/fuzz/seeds/$t status=0
  "$bin" "${opts[@]}" "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) >"$log" 2>&1 || status=$?
  echo "$status" >"$log.status"
}

running=0
for t in "${targets[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
printf '%-18s %12s %10s %8s %s\n' target executions exec/s cov findings
for t in "${targets[@]}"; do
  log=build-fuzz/fuzz-$t.log
  findings=$ROOT/build-fuzz/fuzz-findings/$t
  status=$(cat "$log.status" 2>/dev/null || echo 1)
  if [ "$status" = 127 ] && [ ! -x "build-fuzz/fuzz_$t" ]; then
    cat "$log" >&2
    failed=1
    continue
  fi
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)
  speed=$(grep -oE 'exec/s: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)
  cov=$(grep -oE 'cov: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)
  found=$(find "$findings" -type f | wc -l)
  printf '%-18s %12s %10s %8s %s\n' "$t" "${runs:-?}" "${speed:-?}" "${cov:-?}" "$found"
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "fuzz: $t failed (log $log, inputs in $findings)" >&2
    tail -30 "$log" >&2
    failed=1
  fi
done
exit $failed
