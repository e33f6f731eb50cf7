#!/usr/bin/env bash
# Benchmark of tarncomp against tcc: installs what it needs (bench/setup.sh), builds an
# optimised tarncomp (with symbols, for bench/profile.sh) in build-bench/, generates
# equivalent TarnC, TarnBasic and C programs of about 2,000, 50,000 and 200,000 lines and
# prints the table of times, lines per second and peak memory.
# Usage: bench/run.sh [sizes...]      e.g. bench/run.sh 2000 50000
set -euo pipefail
cd "$(dirname "$0")/.."
bench/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_BUILD_IDE=OFF >/dev/null
cmake --build build-bench --target tarncomp tarn_stack_check tarn_bench_spawn
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(2000 50000 200000)
python3 bench/bench.py build-bench/compiler/tarncomp --spawn build-bench/bench/tarn_bench_spawn \
  --sizes "${sizes[@]}" --check build-bench/tests/stress/tarn_stack_check
