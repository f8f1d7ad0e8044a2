#!/usr/bin/env bash
# Pictures of every window, taken under Xvfb with the demo's simulated controller running, so
# anyone can see the windows without a desktop. Usage: scripts/screenshots.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-docs/screenshots}
bash scripts/install-deps.sh
source scripts/build-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${zelt_cmake_launcher[@]}" >/dev/null
cmake --build build -j2 --target zelt-manager zelt-sim
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$folder"
xvfb-run -a -s "-screen 0 1280x1024x24" build/gui/zelt-manager --demo --no-splash --data-dir "$data" \
  --screenshots "$folder"
ls "$folder"
