#!/usr/bin/env bash
# Fuzzes the whole compiler: builds the libFuzzer target with clang (and the sanitizers) in
# build-fuzz-compiler/ and runs it through ctest for a bounded time, seeded with every test
# program of the suite and a dictionary of both languages' words. Inputs that fail land in
# build-fuzz-compiler/tests/stress/ (crash-*, leak-*, timeout-*); keep each as a regression
# case in tests/stress/fuzz-regressions/.
# The build is optimised like tarncomp itself (RelWithDebInfo): unoptimised clang frames with
# AddressSanitizer are several times larger, and the parsers' nesting limits, which keep deep
# input within tarncomp's stack, would not keep it within the same stack there.
# Usage: scripts/fuzz-compiler.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz-compiler -G Ninja -DTARN_FUZZ=ON -DTARN_FUZZ_SECONDS="$seconds" -DBUILD_SHARED_LIBS=OFF \
  -DTARN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_BUILD_IDE=OFF
cmake --build build-fuzz-compiler --target compiler_fuzz
# The seeds and the kept regression inputs are replayed first, then the fuzzer runs.
ctest --test-dir build-fuzz-compiler --output-on-failure -L fuzz -R '^compiler_fuzz(_replay)?$' --stop-on-failure
