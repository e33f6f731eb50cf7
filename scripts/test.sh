#!/usr/bin/env bash
# Checks the code style, then builds everything and runs the whole test suite: once as a normal
# build (build/), once with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
# Long-running labels (bench, and fuzz at full length) are left out; see the README's developer
# section for them. Last, both fuzz targets are built with clang and run for 30 seconds each
# (after replaying their seeds and kept regression inputs), so that neither can stop building or
# start failing unseen.
#
# Every stage runs even when an earlier one failed, so one failing window test cannot hide a
# sanitizer report or a fuzzer finding. A summary of the stages ends the output; the exit status
# is non-zero when any stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || { echo "setup failed: the packages the build needs are missing" >&2; exit 1; }
jobs=$(nproc)

stage_names=()
stage_results=()

# run_stage NAME COMMAND...: runs one stage in a subshell with errexit, records how it ended.
run_stage() {
  local name=$1; shift
  local started=$SECONDS status
  echo "===== stage: $name"
  (set -euo pipefail; "$@")
  status=$?
  stage_names+=("$name")
  if [ "$status" -eq 0 ]; then
    stage_results+=("passed ($((SECONDS - started)) s)")
  else
    stage_results+=("FAILED with status $status ($((SECONDS - started)) s)")
  fi
}

# One code style: every hand-written C++ file as the root .clang-format has it (generated code
# lives only in the build trees and is not tracked).
check_style() {
  git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
}

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE 'fuzz|bench'
}

run_stage "style" check_style
run_stage "normal suite (build/)" run_suite build
run_stage "sanitizer suite (build-asan/)" run_suite build-asan -DTARN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
run_stage "compiler fuzzer" scripts/fuzz-compiler.sh 30
run_stage "storage fuzzer" scripts/fuzz-storage.sh 30

echo
echo "===== summary"
failed=0
for i in "${!stage_names[@]}"; do
  printf '  %-32s %s\n' "${stage_names[$i]}" "${stage_results[$i]}"
  case ${stage_results[$i]} in FAILED*) failed=1 ;; esac
done
if [ "$failed" -ne 0 ]; then
  echo "Some stages failed (see above)."
  exit 1
fi
echo "All stages passed."
