#!/usr/bin/env bash
# Installs what is missing, configures and builds the programs into build/ (tarncomp, tarnide
# with its program folder, the module simulator and tarn_build_project; scripts/test.sh builds
# the test programs as well).
# With --example it then builds the example project examples/hello.tprj as tarnide's F9 does
# (tarn_build_project: the same build driver with gpp, tarncomp and avra), prints the message
# lines and exits with the build's status; when a display is there, it also opens the project
# in tarnide (started in the background, never waited for).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir=${TARN_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja ${TARN_CMAKE_ARGS:-}
cmake --build "$build_dir" --target tarn_programs
if [ "${1:-}" = "--example" ]; then
  project="$PWD/examples/hello.tprj"
  echo "== build $project"
  "$build_dir"/ide/build/tarn_build_project "$project" && status=0 || status=$?
  echo "== exit status $status"
  ide="$build_dir"/ide/app/tarnide
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "== tarnide $project (runs on in the background)"
    setsid "$ide" "$project" </dev/null >/dev/null 2>&1 &
  else
    echo "== no display (neither DISPLAY nor WAYLAND_DISPLAY is set): tarnide is not started."
    echo "   On a desktop start it with: $ide $project"
  fi
  exit "$status"
fi
