#!/usr/bin/env bash
# The engine library's code size: the text bytes `size -t` totals over the
# objects of libspritefont_engine.a, against the goal of at most 300,000
# bytes. Prints ok or MISS; a MISS is reported, not failed.
#   bench/code_size.sh [BUILD_DIR]      default build-bench (Release, -O2, as scripts/bench builds it)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-bench}
lib="$dir/engine/libspritefont_engine.a"
goal=300000

if [ ! -f "$lib" ]; then
  echo "code size: $lib not built" >&2
  exit 2
fi
text=$(size -t "$lib" | awk '$NF == "(TOTALS)" { print $1 }')
if [ -z "$text" ]; then
  echo "code size: size -t gave no totals for $lib" >&2
  exit 2
fi
verdict=MISS
[ "$text" -le "$goal" ] && verdict=ok
ratio=$(awk -v a="$text" -v b="$goal" 'BEGIN { printf "%.2f", a / b }')
echo
echo "Engine code size (size -t, text bytes of $lib)"
printf '  %s  %s B  %s B  %s  <= %s  %s\n' "engine library text" "$text" "$goal" "$ratio" "$goal" "$verdict"
