#!/usr/bin/env bash
# Fuzzes the reader of the key-store files: builds the libFuzzer target with clang (and the
# sanitizers) in build-fuzz/ and runs it through ctest for a bounded time. The build is optimised
# (RelWithDebInfo): unoptimised, the reader runs three times slower under the sanitizers.
# Inputs that fail land in build-fuzz/tests/storage/ (crash-*, leak-*, timeout-*); keep each as a
# regression case in tests/storage/fuzz-regressions/.
# Usage: scripts/fuzz-storage.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTARN_FUZZ=ON -DTARN_FUZZ_SECONDS="$seconds" -DBUILD_SHARED_LIBS=OFF \
  -DTARN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz --target storage_fuzz_reader
# The seeds and the kept regression inputs are replayed first, then the fuzzer runs.
ctest --test-dir build-fuzz --output-on-failure -L fuzz -R '^storage_fuzz_(replay|reader)$' --stop-on-failure
