#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tarnis Pro need, when any is missing.
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

# A second, unprivileged user: the tests of saving files that another user owns or protects run
# their saves as this user when the suite runs as root.
if [ "$(id -u)" -eq 0 ] && ! id tarnother >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin tarnother || id tarnother >/dev/null
fi

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev
  antlr libantlr-dev
  gpp avra
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqscintilla2-qt6-dev
  clang libclang-rt-14-dev clang-format
  libssl-dev libhunspell-dev hunspell-de-de hunspell-en-us libxcb1-dev
  xvfb xauth x11-utils openbox fonts-dejavu-core qt6-translations-l10n
  libvterm-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
