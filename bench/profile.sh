#!/usr/bin/env bash
# Instruction-count profile of tarncomp (valgrind --tool=callgrind) on a generated program:
# the total, the count per source line, and the functions that cost the most, exclusive and
# inclusive. Needs bench/run.sh's build (build-bench/) or makes it.
# Usage: bench/profile.sh [lines] [tc|tbas]      (default 20000 tc)
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-20000}
lang=${2:-tc}
bench/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_BUILD_IDE=OFF >/dev/null
cmake --build build-bench --target tarncomp >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/generate_programs.py "$lines" "$work" >/dev/null
src="$work/prog.$lang"
(cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
  "$OLDPWD/build-bench/compiler/tarncomp" "$src" >/dev/null 2>&1)
total=$(callgrind_annotate "$work/callgrind.out" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
count=$(wc -l < "$src")
echo "tarncomp on $count lines of prog.$lang: $total instructions, $((total / count)) per line"
echo "--- most costly functions, exclusive"
callgrind_annotate "$work/callgrind.out" | sed -n '/^Ir  *file:function/,$p' | sed -n 3,17p | cut -c1-150
echo "--- most costly functions, inclusive"
callgrind_annotate --inclusive=yes "$work/callgrind.out" | sed -n '/^Ir  *file:function/,$p' \
  | grep -v "'2\|below main\|ld-linux\|libc-start\|libc_start\|compiler_main\|tarncomp.cpp:main" | sed -n 3,25p | cut -c1-150
