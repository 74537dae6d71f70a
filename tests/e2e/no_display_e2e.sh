#!/usr/bin/env bash
# Whenever a windowed program cannot reach a display it says so in one line of its own and ends
# with code 1: no abort, no core, no line from the Wayland client library, whatever the
# environment names (X11, Wayland, both or neither; XDG_RUNTIME_DIR set, unset or invalid).
#   no_display_e2e.sh <program folder> [program]   (Sumvane unless another is named)
set -uo pipefail
PROGRAM_DIR="$1"
PROGRAM="${2:-Sumvane}"
ulimit -c 0
message="no display: set DISPLAY or WAYLAND_DISPLAY, or use xvfb-run"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# ./run says the same before it starts the program.
grep -qF "\"$message\"" "$(dirname "$0")/../../run" ||
  { echo "FAIL: ./run does not say '$message'"; exit 1; }

# A runtime folder holding the socket of a compositor that has died: the file is there, nobody
# answers on it.
runtime="$work/runtime"
mkdir -m 700 "$runtime"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
  "$runtime/wayland-dead" || { echo "FAIL: could not make a dead socket"; exit 1; }

# Each case: its name, then the display settings the program starts with (after every display
# variable is cleared).
cases=(
  "nothing set|"
  "X server missing|DISPLAY=:9876"
  "compositor missing|WAYLAND_DISPLAY=wayland-9876"
  "compositor died|WAYLAND_DISPLAY=wayland-dead"
  "compositor died, full path|WAYLAND_DISPLAY=$runtime/wayland-dead"
  "both missing|DISPLAY=:9876 WAYLAND_DISPLAY=wayland-9876"
  "Wayland session without a name|XDG_SESSION_TYPE=wayland"
  "Wayland session and X server missing|XDG_SESSION_TYPE=wayland DISPLAY=:9876"
  "Wayland asked for|QT_QPA_PLATFORM=wayland"
  "Wayland asked for, both missing|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-9876 DISPLAY=:9876"
  "X asked for, missing|QT_QPA_PLATFORM=xcb DISPLAY=:9876"
  "X then Wayland asked for|QT_QPA_PLATFORM=xcb;wayland DISPLAY=:9876 WAYLAND_DISPLAY=wayland-dead"
  "handed-down socket closed|QT_QPA_PLATFORM=wayland WAYLAND_SOCKET=987"
)
# Each with the runtime folder unset, set, and set to something that is no folder path.
runtimes=("" "XDG_RUNTIME_DIR=$runtime" "XDG_RUNTIME_DIR=not-a-path")

failures=0
for entry in "${cases[@]}"; do
  name="${entry%%|*}"
  settings="${entry#*|}"
  for runtime_setting in "${runtimes[@]}"; do
    # shellcheck disable=SC2086 # the settings split into separate assignments
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM \
      -u XDG_RUNTIME_DIR -u XDG_SESSION_TYPE $runtime_setting $settings \
      timeout 20 "$PROGRAM_DIR/$PROGRAM" 2>&1)
    code=$?
    if [ "$code" -ne 1 ] || [ "$output" != "$message" ]; then
      echo "FAIL: $PROGRAM, $name (${runtime_setting:-no XDG_RUNTIME_DIR}): code $code, '$output'"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS: $PROGRAM, ${#cases[@]} cases × ${#runtimes[@]} runtime folders"
