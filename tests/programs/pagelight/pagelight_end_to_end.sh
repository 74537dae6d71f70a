#!/usr/bin/env bash
# The real viewer under a virtual X server, driven by xdotool: it opens a window for a help file,
# for a missing file and without an argument, ends with exit code 0 on Ctrl+Q, and ends on SIGTERM.
#   pagelight_end_to_end.sh <folder of the viewer> <help folder>
set -euo pipefail
source "$(dirname "$0")/../../e2e/lib.sh"
HELP_DIR="$2"
start_x
unset QT_QPA_PLATFORM

# Starts the viewer with the arguments and quits it with Ctrl+Q once the window with the given
# title is shown; the viewer must end with exit code 0.
open_and_quit() {
  local title="$1" window
  shift
  start_app "$PROGRAM_DIR/pagelight" "$@"
  window=$(window_titled "$title")
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+q
  wait_app
  [ "$APP_EXIT" = 0 ] || fail "$title: Ctrl+Q gave exit code $APP_EXIT"
}

open_and_quit "Sumvane Help — Pagelight" "$HELP_DIR/Sumvane_2057.help"
open_and_quit "Help file not found — Pagelight" "$WORK/Sumvane_9999.help"
open_and_quit "Pagelight"

start_app "$PROGRAM_DIR/pagelight" "$HELP_DIR/Sumvane_1031.help"
window_titled "Sumvane-Hilfe — Pagelight" >/dev/null
kill -TERM "$APP_PID"
wait_app  # fails when SIGTERM did not end the viewer
echo "PASS"
