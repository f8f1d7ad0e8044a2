#!/usr/bin/env bash
# Two drives recorded from the simulated controller with its GPS speed: one on the simulator's
# own map, one after 6° more advance on the top six load curves. Then the log analysis window
# opens on them (the second drive against the first), or, with a folder, pictures of it are taken
# under Xvfb into that folder. Usage: scripts/analysis-demo.sh [SECONDS_PER_DRIVE] [FOLDER]
# The build must exist (cmake --build build --target zelt-manager zelt-sim zelt-cli).
# ZELT_ANALYSIS_LOGS=DIR keeps the two logs there.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-200}
shots=${2:-}
work=$(mktemp -d)
link=${ZELT_SIM_LINK:-/tmp/ttyZELT-analysis}
cli=build/tools/cli/zelt-cli
build/tools/sim/zelt-sim --baud 115200 --link "$link" >"$work/sim.out" 2>"$work/sim.err" &
sim=$!
cleanup() {
  kill "$sim" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do grep -q '^gps ' "$work/sim.out" && break; sleep 0.1; done
gps=$(awk '/^gps /{print $2}' "$work/sim.out")

$cli link read --port "$link" --baud 115200 -o "$work/car.zfd"
echo "recording the first drive ($seconds s)"
$cli link monitor --port "$link" --baud 115200 --gps "$gps" --with-maps --log "$work/before.zfl" \
  --seconds "$seconds"
python3 - "$work/car.zfd" "$work/car-more.zfd" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
for characteristic in range(4):
    for curve in range(11, 17):
        slot = 16 * characteristic + curve - 1
        for p in range(27):
            at = 720 + (slot * 27 + p) * 8
            value = struct.unpack_from('<d', data, at)[0]
            struct.pack_into('<d', data, at, min(60.0, value + 6.0))
open(sys.argv[2], 'wb').write(data)
PY
$cli link write --port "$link" --baud 115200 "$work/car-more.zfd"
echo "recording the second drive ($seconds s)"
$cli link monitor --port "$link" --baud 115200 --gps "$gps" --with-maps --log "$work/after.zfl" \
  --seconds "$seconds"
$cli log runs "$work/before.zfl"
$cli log runs "$work/after.zfl"
if [ -n "${ZELT_ANALYSIS_LOGS:-}" ]; then
  mkdir -p "$ZELT_ANALYSIS_LOGS"
  cp "$work/before.zfl" "$work/after.zfl" "$ZELT_ANALYSIS_LOGS"/
fi

data=$(mktemp -d -p "$work")
if [ -z "$shots" ]; then
  build/gui/zelt-manager --no-splash --data-dir "$data" --analyze "$work/after.zfl" \
    --analyze-before "$work/before.zfl"
  exit 0
fi
display=${ZELT_DISPLAY:-:119}
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
mkdir -p "$shots" "$work/shots" "$work/cold"
# The demo's map on the editor; the second drive against the first.
DISPLAY=$display build/gui/zelt-manager --demo --no-splash --data-dir "$data" --analyze "$work/after.zfl" \
  --analyze-before "$work/before.zfl" --screenshots "$work/shots"
cp "$work"/shots/TAnalysisForm-*.png "$work/shots/TUOZForm-Heat.png" "$shots"/
# The differences from the map show while the engine is cold (the temperature correction): the
# first drive, from a cold start.
DISPLAY=$display build/gui/zelt-manager --demo --no-splash --data-dir "$data" --analyze "$work/before.zfl" \
  --screenshots "$work/cold"
cp "$work/cold/TAnalysisForm-Deviations.png" "$shots"/
ls "$shots"
