#!/usr/bin/env bash
# Checks the code style, then builds everything and runs the whole test suite: once as a normal
# build (build/), once with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
# Long-running labels (bench, and fuzz at full length) are left out; see the README's developer
# section for them. Last, both fuzz targets are built with clang and run for 30 seconds each, so
# that neither can stop building or start failing unseen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

# One code style: every hand-written C++ file as the root .clang-format has it (generated code
# lives only in the build trees and is not tracked).
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE 'fuzz|bench'
}

run_suite build
run_suite build-asan -DTARN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

scripts/fuzz-compiler.sh 30
scripts/fuzz-storage.sh 30
