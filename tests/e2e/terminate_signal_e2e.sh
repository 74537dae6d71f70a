#!/usr/bin/env bash
# SIGTERM during a job (with the help viewer open) and SIGHUP when idle end Sumvane as a quit
# would: exit code 0, the preferences written, the viewer ended.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x
fresh_user en_GB.UTF-8
prefs="$HOME/.config/Morvandel/Sumvane/Sumvane.prefs"
data="$WORK/data"
mkdir -p "$data"
truncate -s 8G "$data/large.bin"  # sparse: long to read, nothing on disk

for signal in TERM HUP; do
  mkdir -p "$(dirname "$prefs")"
  # SHA-256 from stored preferences, in a form the program rewrites in full at exit.
  printf '[General]\r\nFingerprint = 3\r\nBits = 1\r\n' >"$prefs"
  start_app "$PROGRAM_DIR/Sumvane" "$data"
  window=$(main_window)
  xdotool windowfocus --sync "$window"
  viewer_pid=""
  if [ "$signal" = TERM ]; then
    xdotool key F1
    viewer=$(timeout 20 xdotool search --sync --onlyvisible --name 'Pagelight$' | head -n1) ||
      fail "the help viewer did not open"
    viewer_pid=$(xdotool getwindowpid "$viewer")
    xdotool windowfocus --sync "$window"
    size=$(window_size "$window")
    xdotool mousemove --window "$window" $((${size%x*} - 70)) $((${size#*x} - 43)) click 1
    sleep 1
    kill -0 "$APP_PID" || fail "the program ended before the signal"
  fi
  kill -s "$signal" "$APP_PID"
  wait_app
  [ "$APP_EXIT" = 0 ] || fail "SIG$signal: exit code $APP_EXIT"
  expected_prefs en_GB 3 1 840 600 >"$WORK/expected.prefs"
  cmp "$prefs" "$WORK/expected.prefs" ||
    fail "SIG$signal: preferences not written: $(cat -A "$prefs")"
  if [ -n "$viewer_pid" ]; then
    sleep 0.5
    if kill -0 "$viewer_pid" 2>/dev/null; then
      fail "SIG$signal: the help viewer still runs"
    fi
  fi
done
echo "PASS"
