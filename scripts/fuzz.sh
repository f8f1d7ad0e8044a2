#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# and runs each for SECONDS (default 30), seeded from the test fixtures. Findings are written to
# build-fuzz/findings/; the corpus grows in build-fuzz/corpus/ between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZELT_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j2
mkdir -p build-fuzz/findings
status=0
for harness in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$harness")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  case "$name" in
    fuzz_map_files) seeds=tests/data/maps ;;
    fuzz_logs) seeds=tests/data/monitor ;;
    fuzz_repository) seeds=tests/data/repository ;;
    *) seeds= ;;
  esac
  echo "== $name for ${seconds}s"
  if ! "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$name-" "$corpus" $seeds 2>"build-fuzz/$name.log"; then
    echo "!! $name found a problem: see build-fuzz/$name.log and build-fuzz/findings/"
    status=1
  fi
  grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "build-fuzz/$name.log" | tail -n 1 || true
done
exit $status
