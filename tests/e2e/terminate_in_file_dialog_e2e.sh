#!/usr/bin/env bash
# SIGTERM while the Add files or the Save dialog is open ends Sumvane as from the main window:
# the dialog is cancelled, the program quits with exit code 0 and writes its preferences, and
# nothing is saved.
source "$(dirname "$0")/lib.sh"
start_x
fresh_user en_GB.UTF-8
prefs="$HOME/.config/Morvandel/Sumvane/Sumvane.prefs"

mkdir -p "$WORK/files"
printf 'one' >"$WORK/files/a.txt"
printf 'two' >"$WORK/files/b.txt"

# Waits for the toolkit's file dialog of that title, then asks the program to end.
terminate_with_dialog_open() {
  window_titled "$1" >/dev/null
  kill -0 "$APP_PID" || fail "$1: the program ended before the signal"
  rm -f "$prefs"
  kill -s TERM "$APP_PID"
  wait_app
  [ "$APP_EXIT" = 0 ] || fail "$1: exit code $APP_EXIT"
  [ -s "$prefs" ] || fail "$1: the preferences were not written at exit"
}

# File → Open… (the menu's first item) shows the Add files dialog.
start_app "$PROGRAM_DIR/Sumvane" "$WORK/files"
window=$(main_window)
xdotool windowfocus --sync "$window"
xdotool key --delay 150 alt Down Return
terminate_with_dialog_open "Add files"

# After a run, Save… shows the Save dialog (the button is placed from the window's bottom).
start_app "$PROGRAM_DIR/Sumvane" "$WORK/files"
window=$(main_window)
xdotool windowfocus --sync "$window"
press_calculate "$window"
wait_visible_windows -ge 2 || fail "no summary after the run"
xdotool key Return
wait_visible_windows -le 1 || fail "Return did not close the summary"
size=$(window_size "$window")
xdotool mousemove --window "$window" 200 $((${size#*x} - 182)) click 1
terminate_with_dialog_open "Save results"
[ "$(find "$WORK/files" -type f | wc -l)" = 2 ] || fail "something was saved: $(ls "$WORK/files")"
echo "PASS"
