#!/usr/bin/env bash
# The manager's running costs, measured under Xvfb against the simulated controller:
# start-up time to the main window (five runs), CPU use over 30 s at 9600 and at 115200 baud
# with every dial at "Высокое" and the chart on, the share of the simulator's telemetry frames
# taken as records when the bytes come in 16 ms bursts, and resident memory over MINUTES of
# monitoring (default 10). Usage: scripts/measure.sh [MINUTES]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
bash scripts/install-deps.sh
source scripts/build-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${zelt_cmake_launcher[@]}" >/dev/null
cmake --build build -j2 --target manager_load zelt-sim
run() { xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb build/bench/manager_load "$@"; }

echo "== start-up"
for _ in 1 2 3 4 5; do
  run --seconds 0
done
echo "== CPU"
run --baud 9600 --seconds 30
run --baud 115200 --seconds 30
echo "== records taken of the frames sent, bytes handed over in 16 ms bursts (a USB serial adapter)"
run --baud 9600 --seconds 30 --latency-ms 16
run --baud 115200 --seconds 30 --latency-ms 16
echo "== memory over $minutes minutes at 115200 baud"
run --baud 115200 --seconds $((minutes * 60)) --report-every 60
