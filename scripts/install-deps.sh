#!/usr/bin/env bash
# Installs every Debian package needed to build, test and run the manager, its tools and
# benchmarks. Safe to run again: it installs only what is missing and stays quiet otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev qt6-datavisualization-dev libqt6opengl6-dev
  qt6-declarative-dev
  libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  libqcustomplot-dev libqcustomplot2.1-qt6
  libgl-dev libgl1-mesa-dri
  libcpp-httplib-dev libboost-dev libsqlite3-dev libpq-dev libssl-dev postgresql
  xvfb xauth fonts-dejavu-core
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

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
