#!/usr/bin/env bash
# Load test of the map repository service: 50 clients listing (60 %), downloading (30 %) and
# uploading (10 %, every fourth with a password) for 30 seconds, once against SQLite and once
# against a throw-away PostgreSQL server. Prints requests per second and latencies for each;
# fails when any request failed or an acknowledged upload is missing from the final list.
# Everything runs on 127.0.0.0/8. The service runs with its per-address limits lifted, since
# every load client comes from 127.0.0.1.
#
# With LOAD_HOSTILE=1 the service keeps its default limits and the normal clients (8 by
# default, listing and downloading) are measured while 100 sockets send their header one line a
# second, 500 sockets connect and send nothing, and one client floods uploads, each kind from
# addresses of its own.
#
#   scripts/repo-load.sh [BUILD_DIR]     (default build/; needs zelt-repo-server, zelt-repo-load)
# Environment: LOAD_CLIENTS (50; hostile 8), LOAD_SECONDS (30), LOAD_HOSTILE (0),
# LOAD_SLOW (100), LOAD_IDLE (500).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
server=$build/tools/repo-server/zelt-repo-server
load=$build/tools/repo-server/zelt-repo-load
hostile=${LOAD_HOSTILE:-0}
if [ "$hostile" = 1 ]; then
  clients=${LOAD_CLIENTS:-8}
  server_limits=()
  load_extra=(--slow "${LOAD_SLOW:-100}" --idle "${LOAD_IDLE:-500}" --flood 1)
else
  clients=${LOAD_CLIENTS:-50}
  server_limits=(--uploads-per-hour 0 --max-connections-per-address 1000)
  load_extra=()
fi
seconds=${LOAD_SECONDS:-30}
for f in "$server" "$load"; do
  [ -x "$f" ] || { echo "missing $f: build the targets zelt-repo-server and zelt-repo-load" >&2; exit 2; }
done

work=$(mktemp -d /tmp/zelt-repo-load.XXXXXX)
server_pid=
pg_dir=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ -n "$pg_dir" ]; then
    bash "$root/scripts/pg-test.sh" stop "$pg_dir" || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the server on a free loopback port with the given storage options and runs the load.
run_load() {
  local label=$1 out port status
  shift
  out=$work/$label.out
  "$server" --listen 127.0.0.1:0 "${server_limits[@]}" "$@" >"$out" 2>"$work/$label.log" &
  server_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/^слушает 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$out")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "$label: the server did not start" >&2
    cat "$work/$label.log" >&2
    return 1
  fi
  status=0
  timeout $((seconds + 120)) "$load" --target "127.0.0.1:$port" --clients "$clients" --seconds "$seconds" \
    --label "$label" "${load_extra[@]}" || status=$?
  local stop_start stop_end
  stop_start=$(date +%s%N)
  kill -TERM "$server_pid"
  wait "$server_pid" || true
  stop_end=$(date +%s%N)
  echo "  stopped by SIGTERM in $(((stop_end - stop_start) / 1000000)) ms"
  server_pid=
  echo "  server log: $(wc -l <"$work/$label.log") lines"
  return $status
}

failed=0
run_load sqlite --db "$work/repo.sqlite" || failed=1

pg_dir=$(mktemp -d /tmp/zelt-repo-load-pg.XXXXXX)
pg_status=0
conninfo=$(bash "$root/scripts/pg-test.sh" start "$pg_dir") || pg_status=$?
if [ "$pg_status" -eq 77 ]; then
  echo "postgres: skipped, the PostgreSQL server binaries are not installed"
  rm -rf "$pg_dir"
  pg_dir=
elif [ "$pg_status" -ne 0 ]; then
  echo "postgres: the server did not start" >&2
  failed=1
else
  run_load postgres --pg "$conninfo" || failed=1
fi

exit $failed
