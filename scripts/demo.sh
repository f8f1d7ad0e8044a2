#!/usr/bin/env bash
# Builds the manager and starts it connected to the built-in simulated controller.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/build-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${zelt_cmake_launcher[@]}" >/dev/null
# The manager and the programs it starts; the tests are built by scripts/test.sh.
cmake --build build -j2 --target zelt-manager zelt-sim zelt-cli
if [ ! -x build/gui/zelt-manager ]; then
  echo "The windowed manager is not built yet: the demo arrives with the application shell."
  echo "The controller link and the data core are built and tested (bash scripts/test.sh)."
  exit 0
fi
exec build/gui/zelt-manager --demo "$@"
