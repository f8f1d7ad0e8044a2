#!/usr/bin/env bash
# A throw-away PostgreSQL server on loopback for the repository service's tests and load test.
#
#   pg-test.sh start DIR [CACHE]  initialise a cluster in the empty folder DIR, start it on a
#                               free port of 127.0.0.1 and print its connection string; with
#                               CACHE (a private folder, e.g. in the build tree) a freshly
#                               initialised cluster is kept there and copied, which is much
#                               faster than initdb for every test process
#   pg-test.sh createdb DIR NAME  create the database NAME (letters, digits, _) in that cluster
#                               and print its connection string
#   pg-test.sh stop DIR         stop the cluster and remove DIR
#   pg-test.sh [TEST_BINARY [GTEST_ARGS...]]
#                               run the PostgreSQL cases of test_repo_server (default
#                               build/tests/test_repo_server); each test starts its own cluster
#
# DIR must be reachable by "nobody" when run as root: make it with mktemp -d under /tmp.
# Exit status 77 means the server binaries are not installed (the tests skip).
# PostgreSQL refuses to run as root: as root the cluster belongs to, and runs as, "nobody".
set -euo pipefail

find_bin() {
  local dir
  for dir in /usr/lib/postgresql/*/bin; do
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
      echo "$dir"
    fi
  done | sort -V | tail -n 1
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

init_cluster() {
  local bin=$1 data=$2
  as_owner "$bin/initdb" -D "$data" -U zelt --auth=trust --no-sync -E UTF8 --locale=C \
    >"$data.log" 2>&1 </dev/null || { cat "$data.log" >&2; return 1; }
}

# Makes sure CACHE holds an initialised cluster of this server version; false if it cannot.
use_cache() {
  local bin=$1 cache=$2 stamp
  stamp="$cache/ready-$(basename "$(dirname "$bin")")"
  mkdir -p "$cache" 2>/dev/null || return 1
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$cache" || return 1
    runuser -u nobody -- test -w "$cache" || return 1
  fi
  # One process initialises the cached cluster; the others wait for it.
  (
    flock -w 120 9 || exit 1
    if [ ! -f "$stamp" ]; then
      rm -rf "$cache/data" "$cache/data.log"
      init_cluster "$bin" "$cache/data" || exit 1
      touch "$stamp"
    fi
  ) 9>"$cache.lock"
}

cmd_start() {
  local dir=$1 cache=${2:-} bin port attempt
  bin=$(find_bin)
  if [ -z "$bin" ]; then
    echo "PostgreSQL server binaries not found under /usr/lib/postgresql" >&2
    exit 77
  fi
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$dir"
  fi
  # The cache is used only where its owner can reach it (a build tree under a private home
  # folder is out of reach of "nobody"); otherwise every start initialises its own cluster.
  if [ -n "$cache" ] && use_cache "$bin" "$cache" && cp -a "$cache/data" "$dir/data" 2>/dev/null; then
    :
  else
    rm -rf "$dir/data"
    init_cluster "$bin" "$dir/data" || exit 1
  fi
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    port_free "$port" || continue
    # Only loopback, the socket in DIR, no durability needed for a test cluster.
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
        start >/dev/null 2>&1 </dev/null; then
      echo "$port" >"$dir/port"
      echo "host=127.0.0.1 port=$port user=zelt dbname=postgres"
      return 0
    fi
  done
  cat "$dir/server.log" >&2 2>/dev/null || true
  echo "PostgreSQL did not start" >&2
  exit 1
}

cmd_createdb() {
  local dir=$1 name=$2 bin port
  [[ "$name" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || { echo "bad database name" >&2; exit 2; }
  bin=$(find_bin)
  port=$(cat "$dir/port")
  "$bin/createdb" -h 127.0.0.1 -p "$port" -U zelt "$name" </dev/null
  echo "host=127.0.0.1 port=$port user=zelt dbname=$name"
}

cmd_stop() {
  local dir=$1 bin
  bin=$(find_bin)
  if [ -n "$bin" ] && [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 </dev/null || true
  fi
  rm -rf "$dir"
}

case "${1:-}" in
  start) cmd_start "$2" "${3:-}" ;;
  createdb) cmd_createdb "$2" "$3" ;;
  stop) cmd_stop "$2" ;;
  *)
    root=$(cd "$(dirname "$0")/.." && pwd)
    binary=${1:-$root/build/tests/test_repo_server}
    shift || true
    if [ -z "$(find_bin)" ]; then
      echo "PostgreSQL server binaries not found; nothing to run" >&2
      exit 77
    fi
    exec "$binary" --gtest_filter='*Postgres*' "$@"
    ;;
esac
