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
# With LOAD_ATTACK=N (1 to 4, or "all" for each in turn) the service keeps its default limits and
# the normal clients (8, listing and downloading) are measured under one attack from
# LOAD_ATTACKERS (64) addresses of 127.0.0.0/8: 1 deletion attempts on numbers that are not there,
# 2 wrong-code deletion attempts on maps with a password, 3 sockets asking for the list and never
# reading it (the repository first gets LOAD_LIST_ENTRIES, 20000, entries put straight into the
# database), 4 idle sockets filling every connection slot. Reported: latencies, the share of
# answers 503 and the service's largest resident memory.
#
#   scripts/repo-load.sh [BUILD_DIR]     (default build/; needs zelt-repo-server, zelt-repo-load)
# Environment: LOAD_CLIENTS (50; hostile 8), LOAD_SECONDS (30; attacks 15), LOAD_HOSTILE (0),
# LOAD_SLOW (100), LOAD_IDLE (500), LOAD_ATTACK, LOAD_ATTACKERS (64), LOAD_LIST_ENTRIES (20000).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
server=$build/tools/repo-server/zelt-repo-server
load=$build/tools/repo-server/zelt-repo-load
hostile=${LOAD_HOSTILE:-0}
attack=${LOAD_ATTACK:-}
attack_seconds=${LOAD_SECONDS:-15}
if [ -n "$attack" ]; then
  clients=${LOAD_CLIENTS:-8}
  server_limits=()
  load_extra=()
elif [ "$hostile" = 1 ]; then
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

# Starts the server with the given storage options until it listens; the port in $port.
start_server() {
  local label=$1 out
  shift
  out=$work/$label.out
  : >"$out"
  "$server" --listen 127.0.0.1:0 "${server_limits[@]}" "$@" >"$out" 2>>"$work/$label.log" &
  server_pid=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/^слушает 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$out")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
}

stop_server() {
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

# A long list for attack 3: entries with short images put straight into the database, after the
# service has made its schema.
seed_list() {
  local label=$1 n=${LOAD_LIST_ENTRIES:-20000}
  shift
  start_server "$label-schema" "$@"
  stop_server
  local sql="WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $n)
    INSERT INTO maps (author, vehicle, note, engine_volume, magic, author_key, vehicle_key, volume_key,
                      password_hash, image)
    SELECT CAST('BIG' || i AS BLOB), CAST('SEEDED' AS BLOB), CAST(printf('%.200c', 'n') AS BLOB),
           CAST('1.6' AS BLOB), CAST('ZTFD006' AS BLOB), CAST('BIG' || i AS BLOB), CAST('SEEDED' AS BLOB),
           CAST('1.6' AS BLOB), '', X'00' FROM n;
    UPDATE repo_meta SET value = (SELECT MAX(id) FROM maps) WHERE name = 'last_id';"
  if [ "$1" = --db ]; then
    sqlite3 "$2" "$sql"
  else
    psql -q "$2" -c "INSERT INTO maps (author, vehicle, note, engine_volume, magic, author_key, vehicle_key,
        volume_key, password_hash, image)
      SELECT convert_to('BIG' || i, 'UTF8'), '\\x534545444544', convert_to(repeat('n', 200), 'UTF8'),
             '\\x312e36', '\\x5a544644303036', convert_to('BIG' || i, 'UTF8'), '\\x534545444544',
             '\\x312e36', '', '\\x00' FROM generate_series(1, $n) AS i;
      UPDATE repo_meta SET value = (SELECT MAX(id) FROM maps) WHERE name = 'last_id';" >/dev/null
  fi
}

# Starts the server on a free loopback port with the given storage options and runs the load.
run_load() {
  local label=$1 status
  shift
  if [ "$attack" = 3 ]; then
    seed_list "$label" "$@"
  fi
  start_server "$label" "$@"
  if [ -z "$port" ]; then
    echo "$label: the server did not start" >&2
    cat "$work/$label.log" >&2
    return 1
  fi
  status=0
  local extra=("${load_extra[@]}")
  if [ -n "$attack" ]; then
    extra+=(--attack "$attack" --attackers "${LOAD_ATTACKERS:-64}" --server-pid "$server_pid")
  fi
  timeout $((seconds + 120)) "$load" --target "127.0.0.1:$port" --clients "$clients" --seconds "$seconds" \
    --label "$label" "${extra[@]}" || status=$?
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
if [ -n "$attack" ]; then
  seconds=$attack_seconds
  attacks=$attack
  [ "$attack" = all ] && attacks="1 2 3 4"
else
  attacks=-
fi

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
fi

for a in $attacks; do
  [ "$a" = - ] || { attack=$a; echo "== attack $a"; }
  suffix=${attack:+-attack$attack}
  run_load "sqlite$suffix" --db "$work/repo$suffix.sqlite" || failed=1
  if [ -n "$pg_dir" ] && [ "$pg_status" -eq 0 ]; then
    db=$(bash "$root/scripts/pg-test.sh" createdb "$pg_dir" "load${suffix//-/_}")
    run_load "postgres$suffix" --pg "$db" || failed=1
  fi
done

exit $failed
