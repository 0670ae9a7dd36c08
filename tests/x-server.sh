#!/usr/bin/env bash
# Starts or stops the X server of the tests: a virtual frame buffer server (Xvfb) on a free
# display with a window manager (openbox) on it, so that windows stack, take the focus and get
# frames as they do on a person's desktop.
# Usage: x-server.sh start|stop STATE_FILE
# "start" writes the display to STATE_FILE (KEY=VALUE lines); where Xvfb or openbox is missing or
# the server does not start it says so and exits 77, ctest's skip, and the tests that need the
# server find no STATE_FILE and skip themselves with the reason. "stop" stops both and removes
# their folder and STATE_FILE; it is quiet when there is nothing to stop.
set -euo pipefail

skip_code=77
# The screen that the platform's test mode reports.
screen=1280x1024x24

state_value() {
  sed -n "s/^$1=//p" "$state"
}

skip() {
  echo "$1: the tests under a window manager are skipped (scripts/install-deps.sh tests installs" \
    "packages xvfb and openbox)."
  stop
  exit $skip_code
}

# Waits up to five seconds for a file to have content.
wait_for_file() {
  for _ in $(seq 50); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

start() {
  stop || echo "x-server.sh: going on beside the server that an earlier run left" >&2
  rm -f "$state"
  command -v Xvfb >/dev/null || skip "No Xvfb"
  command -v openbox >/dev/null || skip "No openbox"
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/qel-x.XXXXXX")
  printf 'dir=%s\n' "$dir" >"$state"
  # The server picks a free display and writes its number once it takes clients. Both run in
  # sessions of their own, so that they outlive this script and ctest does not wait for them.
  setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" </dev/null \
    >"$dir/xvfb.log" 2>&1 &
  printf 'xvfb=%s\n' "$!" >>"$state"
  wait_for_file "$dir/display" || { cat "$dir/xvfb.log" >&2; skip "Xvfb did not start"; }
  local display
  display=":$(tr -d '[:space:]' <"$dir/display")"
  # The window manager says when it manages the screen by running its start-up command.
  DISPLAY=$display setsid openbox --sm-disable --startup "touch $dir/wm-ready" </dev/null \
    >"$dir/openbox.log" 2>&1 &
  printf 'openbox=%s\n' "$!" >>"$state"
  for _ in $(seq 50); do
    [ -e "$dir/wm-ready" ] && break
    sleep 0.1
  done
  [ -e "$dir/wm-ready" ] || { cat "$dir/openbox.log" >&2; skip "openbox did not start"; }
  printf 'display=%s\n' "$display" >>"$state"
  echo "X server on display $display ($screen) with openbox"
}

stop() {
  [ -f "$state" ] || return 0
  local dir pid
  dir=$(state_value dir)
  case "$dir" in
    */qel-x.*) ;;
    *) echo "x-server.sh: $state names no server folder of ours" >&2; return 1 ;;
  esac
  for pid in $(state_value openbox) $(state_value xvfb); do
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$dir"
  rm -f "$state"
}

action=${1:-}
state=${2:-}
if [ -z "$state" ]; then
  echo "usage: x-server.sh start|stop STATE_FILE" >&2
  exit 2
fi
state=$(realpath -m "$state")
case "$action" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: x-server.sh start|stop STATE_FILE" >&2; exit 2 ;;
esac
