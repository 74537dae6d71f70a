#!/usr/bin/env bash
# Whenever the program cannot reach a display it says so in one line and ends with code 1: no
# abort, no core, whatever the environment names.
set -uo pipefail
PROGRAM_DIR="$1"
ulimit -c 0
message="no display: set DISPLAY or use xvfb-run"
# Each case: the environment settings the program starts with (after the display variables
# are cleared).
cases=(
  ""
  "DISPLAY=:9876"
  "WAYLAND_DISPLAY=wayland-9876"
  "QT_QPA_PLATFORM=wayland"
  "QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-9876 DISPLAY=:9876"
  "QT_QPA_PLATFORM=xcb DISPLAY=:9876"
)
for settings in "${cases[@]}"; do
  # shellcheck disable=SC2086 # the settings split into separate assignments
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $settings \
    timeout 20 "$PROGRAM_DIR/Sumvane" 2>&1)
  code=$?
  [ "$code" -eq 1 ] && [ "$output" = "$message" ] ||
    { echo "FAIL: '$settings' gave code $code and '$output'"; exit 1; }
done
echo "PASS"
