#!/usr/bin/env bash
# The benchmark's own set-up: the peer compiler tcc (Debian package tcc), valgrind for
# profiles, python3 for the generator and runner. Not part of scripts/setup.sh: the
# benchmark is no test.
set -euo pipefail
missing=()
command -v tcc >/dev/null || missing+=(tcc)
command -v valgrind >/dev/null || missing+=(valgrind)
command -v python3 >/dev/null || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
