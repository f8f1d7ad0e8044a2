#!/usr/bin/env bash
# The fault run: zelt-cli writes and reads back the curves and parameters over and over against
# zelt-sim on a line with noise, damaged checksums, lost bytes and repeated replies, at three
# fault rates in turn, SECONDS in all (default 300). Every write is checked by reading it back
# and the telemetry must keep flowing between transfers; any difference fails the run.
# Uses the programs in build/ (or ZELT_BUILD_DIR); build them first (scripts/test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
build=${ZELT_BUILD_DIR:-build}
sim=$build/tools/sim/zelt-sim
cli=$build/tools/cli/zelt-cli
for program in "$sim" "$cli"; do
  [[ -x $program ]] || { echo "soak: $program is missing; build first" >&2; exit 2; }
done

phase_seconds=$(( (seconds + 2) / 3 ))
status=0
seed=1
#       name    noise corrupt drop   duplicate
phases=("light  0.05  0.01    0.0005 0.01"
        "medium 0.2   0.05    0.002  0.05"
        "heavy  0.4   0.1     0.005  0.1")
for phase in "${phases[@]}"; do
  read -r name noise corrupt drop duplicate <<<"$phase"
  echo "== $name faults for ${phase_seconds}s: noise $noise, corrupt $corrupt, drop $drop, duplicate $duplicate"
  coproc SIM { exec "$sim" --baud 115200 --no-gps --exit-on-eof --seed "$seed" --noise "$noise" \
    --corrupt "$corrupt" --drop "$drop" --duplicate "$duplicate"; }
  read -r port <&"${SIM[0]}"
  if ! "$cli" link soak --port "$port" --baud 115200 --timeout 20 --seconds "$phase_seconds" --seed "$seed"; then
    echo "!! $name faults: the run failed"
    status=1
  fi
  eval "exec ${SIM[1]}>&-"  # closing its input ends the simulator
  wait "$SIM_PID" || true
  seed=$((seed + 1))
done
exit $status
