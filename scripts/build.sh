#!/usr/bin/env bash
# Installs what is missing, configures and builds everything into build/.
# With --example it then compiles the bundled example program with tarncomp.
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
  exit "$status"
fi
