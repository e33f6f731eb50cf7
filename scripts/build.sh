#!/usr/bin/env bash
# Installs what is missing, configures and builds everything into build/.
# With --example it then compiles the bundled example program with tarncomp and, when a display
# is there, opens the example project (both example programs) in tarnide (started in the
# background, never waited for).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir=${TARN_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja ${TARN_CMAKE_ARGS:-}
cmake --build "$build_dir"
if [ "${1:-}" = "--example" ]; then
  echo "== tarncomp examples/hello.tc"
  "$build_dir"/compiler/tarncomp -lang_eng "$PWD/examples/hello.tc" && status=0 || status=$?
  echo "== exit status $status"
  ide="$build_dir"/ide/app/tarnide
  examples=("$PWD/examples/hello.tprj")
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "== tarnide ${examples[*]} (runs on in the background)"
    setsid "$ide" "${examples[@]}" </dev/null >/dev/null 2>&1 &
  else
    echo "== no display (neither DISPLAY nor WAYLAND_DISPLAY is set): tarnide is not started."
    echo "   On a desktop start it with: $ide ${examples[*]}"
  fi
  exit "$status"
fi
