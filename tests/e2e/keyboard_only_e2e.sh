#!/usr/bin/env bash
# A user without a mouse: starts Sumvane on a folder, reaches Calculate with Shift+Tab and
# presses it with Space; the summary opens with OK focused, Return closes it, and the focus is
# back on Calculate (Space starts a second run rather than typing into the folder field). Tab
# leads to the list, where Shift+F10 opens its context menu and Escape closes it; the program
# quits through the menu with Return answering the question.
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

quit_and_expect_success "$window"
echo "PASS"
