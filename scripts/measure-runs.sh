#!/usr/bin/env bash
# How close the acceleration times of `zelt-cli log runs` come to the runs the simulated car
# really made: records SECONDS of the simulator's drive cycle (about 90 s a cycle) with its 1 Hz
# GPS, as the manager does, and prints each run's true and found time and the errors.
# Usage: scripts/measure-runs.sh [SECONDS] [BAUD]
# The build must exist (cmake --build build --target zelt-sim zelt-cli).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
baud=${2:-9600}
work=$(mktemp -d)
cli=build/tools/cli/zelt-cli
build/tools/sim/zelt-sim --baud "$baud" --true-runs "$work/true.txt" >"$work/sim.out" 2>"$work/sim.err" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q '^gps ' "$work/sim.out" && break; sleep 0.1; done
port=$(head -n 1 "$work/sim.out")
gps=$(awk '/^gps /{print $2}' "$work/sim.out")
echo "recording $seconds s at $baud baud"
$cli link monitor --port "$port" --baud "$baud" --gps "$gps" --log "$work/drive.zfl" --seconds "$seconds"
$cli log runs "$work/drive.zfl" --csv >"$work/found.csv"
# Each true run against the run of its kind found in the log that started within 1.5 s of it.
awk -F'[ ,]' '
  function sec(t,   a) { split(t, a, ":"); return a[1] * 3600 + a[2] * 60 + a[3] }
  FNR == NR { if ($1 == "run") { n++; kind[n] = $2; truth[n] = $3; start[n] = sec($4) } next }
  FNR > 1 { m++; fkind[m] = $1; found[m] = $2; fstart[m] = sec($3) }
  END {
    printf "%-7s %9s %9s %8s\n", "kind", "true s", "found s", "error s"
    for (i = 1; i <= n; i++) {
      hit = 0
      for (j = 1; j <= m; j++)
        if (fkind[j] == kind[i] && fstart[j] - start[i] < 1.5 && start[i] - fstart[j] < 1.5) hit = j
      if (hit == 0) { printf "%-7s %9.3f %9s\n", kind[i], truth[i], "missing"; missing[kind[i]]++; continue }
      e = found[hit] - truth[i]
      printf "%-7s %9.3f %9.3f %+8.3f\n", kind[i], truth[i], found[hit], e
      if (e < 0) e = -e
      if (e > worst[kind[i]]) worst[kind[i]] = e
      sum[kind[i]] += e; count[kind[i]]++
    }
    for (k in count) printf "%s: %d runs, mean error %.3f s, largest %.3f s, missing %d\n", k, count[k], sum[k] / count[k], worst[k], missing[k]
    for (k in missing) if (!(k in count)) printf "%s: 0 runs found, missing %d\n", k, missing[k]
  }' "$work/true.txt" "$work/found.csv"
