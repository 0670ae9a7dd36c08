#!/usr/bin/env bash
# Starts or stops the PostgreSQL server of the tests: a cluster of their own in a temporary
# folder, reached through a Unix socket in that folder or on the loopback address at a free port.
# Usage: pgsql-server.sh start|stop STATE_FILE
# "start" writes where the server listens to STATE_FILE (KEY=VALUE lines); where the server's
# binaries are missing it says so and exits 77, ctest's skip, and the tests that need the server
# find no STATE_FILE and skip themselves with the reason. "stop" stops the server and removes its
# folder and STATE_FILE; it is quiet when there is nothing to stop.
set -euo pipefail

skip_code=77
user=qel

# The server refuses to run as root: as root, it runs as the account that its package made.
as_server_account() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

state_value() {
  sed -n "s/^$1=//p" "$state"
}

server_binaries() {
  local dir
  for dir in $(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V -r); do
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
      echo "$dir"
      return
    fi
  done
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start() {
  # A run that was killed may have left its server running; the new one has a folder and a
  # port of its own all the same.
  stop || echo "pgsql-server.sh: going on beside the server that an earlier run left" >&2
  rm -f "$state"
  local bin
  bin=$(server_binaries)
  if [ -z "$bin" ]; then
    echo "No PostgreSQL server binaries in /usr/lib/postgresql/*/bin: the tests that need the" \
      "server are skipped (scripts/install-deps.sh tests installs package postgresql)."
    exit $skip_code
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "Running as root, but there is no postgres account to run the server as." >&2
    exit 1
  fi
  # Under /tmp whatever TMPDIR says: the server account must reach the folder, and the socket
  # path inside it must stay within the 107 bytes a Unix socket name may have.
  local dir
  dir=$(mktemp -d /tmp/qel-pgsql.XXXXXX)
  [ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
  # From here on "stop" can clean up whatever happens next.
  printf 'dir=%s\nbin=%s\n' "$dir" "$bin" >"$state"
  # The server account may not be allowed into the folder the caller stands in.
  cd "$dir"
  if ! as_server_account "$bin/initdb" -D "$dir/data" -U "$user" -A trust -E UTF8 --no-locale --no-sync \
      >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    fail "initdb failed"
  fi
  local port
  for _ in 1 2 3; do
    port=$(free_port)
    # No syncing to disk: the cluster lives for one test run, and nothing in it must survive a crash.
    if as_server_account "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
        -o "-k $dir -p $port -c listen_addresses=127.0.0.1 -c fsync=off" >/dev/null; then
      printf 'socket=%s\nhost=127.0.0.1\nport=%s\nuser=%s\n' "$dir" "$port" "$user" >>"$state"
      echo "PostgreSQL server ($("$bin/postgres" --version)) listening in $dir and on 127.0.0.1:$port"
      return
    fi
    # Another program may have taken the port between our look and the server's bind.
  done
  cat "$dir/server.log" >&2
  fail "the server did not start"
}

fail() {
  echo "pgsql-server.sh: $1" >&2
  stop
  exit 1
}

stop() {
  [ -f "$state" ] || return 0
  local dir bin
  dir=$(state_value dir)
  bin=$(state_value bin)
  case "$dir" in
    /tmp/qel-pgsql.*) ;;
    *) echo "pgsql-server.sh: $state names no server folder of ours" >&2; return 1 ;;
  esac
  if [ -d "$dir/data" ] && as_server_account "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    as_server_account "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 60 stop >/dev/null \
      || { cat "$dir/server.log" >&2; echo "pgsql-server.sh: the server did not stop" >&2; return 1; }
  fi
  rm -rf "$dir"
  rm -f "$state"
}

action=${1:-}
state=${2:-}
if [ -z "$state" ]; then
  echo "usage: pgsql-server.sh start|stop STATE_FILE" >&2
  exit 2
fi
state=$(realpath -m "$state")
case "$action" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: pgsql-server.sh start|stop STATE_FILE" >&2; exit 2 ;;
esac
