#!/usr/bin/env bash
# Lists the includes between the engine's folders and fails on one that runs against the
# layers: platform/ -> state/ -> the subsystems -> the program shell (core/shell/).
set -euo pipefail
cd "$(dirname "$0")/.."

layer_of() {
  case "$1" in
    platform/*) echo 0 ;;
    state/*) echo 1 ;;
    core/shell/*) echo 3 ;;
    core/*|scene/*|script/*|input/*|media/*|screens/*|resources/*) echo 2 ;;
    *) echo 9 ;;
  esac
}

bad=0
declare -A pairs=()
while IFS= read -r line; do
  file=${line%%:*}
  target=$(sed -E 's/^[^:]*:[0-9]+:#include "([^"]+)".*/\1/' <<<"$line")
  from=$(layer_of "$file")
  to=$(layer_of "$target")
  [ "$to" = 9 ] && continue
  src_dir=$(dirname "$file"); dst_dir=$(dirname "$target")
  [ "$src_dir" != "$dst_dir" ] && pairs["$src_dir -> $dst_dir"]=1
  if [ "$to" -gt "$from" ]; then
    echo "layer: $line"
    bad=1
  fi
done < <(grep -rnE '^#include "' platform state core scene script input media screens $( [ -d resources ] && echo resources ) --include='*.h' --include='*.cpp')

for p in "${!pairs[@]}"; do echo "$p"; done | sort
if [ "$bad" -ne 0 ]; then
  echo "check_layers: includes against the layers (listed above with 'layer:')" >&2
  exit 1
fi
echo "check_layers: the includes keep the layers"
