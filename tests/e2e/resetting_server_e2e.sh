#!/usr/bin/env bash
# Started again and again on an X server that resets whenever its last client leaves (as plain
# Xvfb and xvfb-run do), the program opens its window every time and never aborts.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
ulimit -c 0
start_x  # no -noreset: the server resets after each run
fresh_user en_GB.UTF-8

starts=12
for run in $(seq "$starts"); do
  # No other client may be connected while the program starts, or the server could not reset
  # under it: look for the window only once the program is running.
  start_app "$PROGRAM_DIR/Sumvane"
  shown=""
  for _ in $(seq 200); do
    kill -0 "$APP_PID" 2>/dev/null || break
    shown=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n1) || true
    [ -n "$shown" ] && break
    sleep 0.1
  done
  if [ -z "$shown" ]; then
    wait_app
    fail "run $run of $starts showed no window (exit code $APP_EXIT)"
  fi
  kill -KILL "$APP_PID"
  wait_app
done
echo "PASS: $starts windows"
