#!/usr/bin/env bash
# A user without a mouse: starts Sumvane on a folder, reaches Calculate with Shift+Tab and
# presses it with Space; the summary opens with OK focused, Return closes it, and the focus is
# back on Calculate (Space starts a second run rather than typing into the folder field). Tab
# leads to the list, where Shift+F10 opens its context menu and Escape closes it; F10 opens the
# menu bar; the program quits through the menu with Return answering the question.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x
fresh_user en_GB.UTF-8

mkdir -p "$WORK/files"
printf 'one' >"$WORK/files/a.txt"
printf 'two' >"$WORK/files/b.txt"

start_app "$PROGRAM_DIR/Sumvane" "$WORK/files"
window=$(main_window)
xdotool windowfocus --sync "$window"

# The summary of a run opens and Return closes it; each step waits for the windows to change.
run_and_close_summary() {
  xdotool key space
  wait_visible_windows -ge 2 || fail "$1: Space did not start a run (no summary)"
  sleep 0.3
  xdotool key Return
  wait_visible_windows -le 1 || fail "$1: Return did not close the summary"
  sleep 0.3
}

# The folder field has the focus at start; one step back is Calculate, the last control.
xdotool key shift+Tab
sleep 0.3
run_and_close_summary "first run"
run_and_close_summary "second run, with the focus given back to Calculate"

# Calculate, then the folder field, Browse and the list.
xdotool key Tab Tab Tab
sleep 0.3
xdotool key shift+F10
wait_visible_windows -ge 2 || fail "Shift+F10 did not open the list's context menu"
xdotool key Escape
wait_visible_windows -le 1 || fail "Escape did not close the context menu"
# F10 opens the menu bar's first menu, as it does across the desktop; Escape closes the menu and
# a second Escape leaves the menu bar.
xdotool key F10
wait_visible_windows -ge 2 || fail "F10 did not open the menu bar"
xdotool key Escape
wait_visible_windows -le 1 || fail "Escape did not close the menu F10 opened"
xdotool key Escape

quit_and_expect_success "$window"

command -v import >/dev/null || { echo "SKIP: import (ImageMagick) is not installed"; exit 77; }
start_app "$PROGRAM_DIR/Sumvane" "$WORK/files"
window=$(main_window)
xdotool windowfocus --sync "$window"
# Folder field, Browse, the list, Remove all, then the algorithm options: one stop, arrows
# within. The digest sizes are the next stop, Calculate the one after.
xdotool key --delay 150 Tab Tab Tab Tab Right Right Right space Tab Right space Tab
sleep 0.3
run_and_close_summary "SHA-256 run"
# Back to the list (folder field, Browse, list); its menu's third item copies the checksum of
# the current row, the last one the job went through.
xdotool key --delay 150 Tab Tab Tab shift+F10
wait_visible_windows -ge 2 || fail "Shift+F10 did not open the list's context menu"
xdotool key --delay 150 Down Down Down Return
wait_visible_windows -le 1 || fail "the context menu did not close"
sleep 0.3
copied=$(xclip -o -selection clipboard 2>/dev/null || true)
[ "$copied" = "$(printf 'two' | sha256sum | cut -c1-64)" ] ||
  fail "copied '$copied' instead of the SHA-256 of b.txt"
xdotool key Delete
wait_visible_windows -ge 2 || fail "Delete did not ask before removing"
sleep 0.3
xdotool key Return
wait_visible_windows -le 1 || fail "Return did not answer the question"
sleep 0.5
import -window "$window" -depth 8 "ppm:$WORK/window.ppm"
rows=$(python3 "$(dirname "$0")/helpers/row_marks.py" "$WORK/window.ppm")
[ "$rows" = "done" ] || fail "after the removal the rows are '$rows' instead of one done row"
quit_and_expect_success "$window"
echo "PASS"
