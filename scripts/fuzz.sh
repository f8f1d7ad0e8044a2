#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# and runs each for SECONDS (default 30), seeded from the test fixtures. Findings are written to
# build-fuzz/findings/; the corpus grows in build-fuzz/corpus/ between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
bash scripts/install-deps.sh
source scripts/build-env.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZELT_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${zelt_cmake_launcher[@]}" >/dev/null
cmake --build build-fuzz -j2
mkdir -p build-fuzz/findings

# Requests for the repository service: a list, a download, an upload and a deletion. Byte 0
# picks the method (0x10 adds the "file" part), the target runs to the newline.
seeds_repo=build-fuzz/seeds/fuzz_repo_service
mkdir -p "$seeds_repo"
printf '\x00/Repozit.php?mode=1&version=3\n' >"$seeds_repo/list"
printf '\x00/Repozit.php?mode=2&number=1&version=3\n' >"$seeds_repo/download"
printf '\x01/Repozit.php?mode=4&ID=1&COD=0A1B&version=3\n' >"$seeds_repo/delete"
header='$#Ivan$#VAZ 2107$#idle 900$#1.5$#ZT$#0A1B$'
{ printf '\x11/Repozit.php?mode=3&version=3\n%s%s' "${#header}" "$header"; head -c 45928 /dev/zero; } \
  >"$seeds_repo/upload"

# One harness a core: each still runs its full time, two at once on a two-core machine.
jobs_max=${FUZZ_JOBS:-$(nproc)}
run_harness() {
  local harness=$1 name seeds corpus
  name=$(basename "$harness")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  case "$name" in
    fuzz_map_files) seeds=tests/data/maps ;;
    fuzz_logs | fuzz_log_analysis) seeds=tests/data/monitor ;;
    fuzz_repository) seeds=tests/data/repository ;;
    fuzz_repo_service) seeds=$seeds_repo ;;
    *) seeds= ;;
  esac
  if "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$name-" "$corpus" $seeds 2>"build-fuzz/$name.log"; then
    echo "== $name ran ${seconds}s: $(grep -E 'stat::number_of_executed_units' "build-fuzz/$name.log" | tail -n 1)"
  else
    echo "!! $name found a problem: see build-fuzz/$name.log and build-fuzz/findings/"
    return 1
  fi
}

rm -f build-fuzz/*.failed
for harness in build-fuzz/fuzz/fuzz_*; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do
    wait -n || true
  done
  (run_harness "$harness" || touch "build-fuzz/$(basename "$harness").failed") &
done
wait
if compgen -G 'build-fuzz/*.failed' >/dev/null; then
  exit 1
fi
