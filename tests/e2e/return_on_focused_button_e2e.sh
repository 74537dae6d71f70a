#!/usr/bin/env bash
# A keyboard user who Tabs to "No" in a question and presses Return gets "No": Remove all leaves
# the list whole, Quit leaves the program running. Return on the focused "Yes" still answers yes.
# Every step waits for what it caused: a question opening or closing, the focus reaching it.
source "$(dirname "$0")/lib.sh"
start_x
fresh_user en_GB.UTF-8
command -v import >/dev/null || { echo "SKIP: import (ImageMagick) is not installed"; exit 77; }

mkdir -p "$WORK/files"
printf 'one' >"$WORK/files/a.txt"
printf 'two' >"$WORK/files/b.txt"

start_app "$PROGRAM_DIR/Sumvane" "$WORK/files"
window=$(main_window)
xdotool windowfocus --sync "$window"

# Waits until the program's question (titled "Message") has the keyboard, so the keys that
# follow reach it and not the main window.
wait_question_focused() {
  local focused
  for _ in $(seq 100); do
    focused=$(xdotool getwindowfocus getwindowname 2>/dev/null || true)
    [ "$focused" = "Message" ] && return 0
    sleep 0.1
  done
  fail "$1: the question did not open or take the keyboard"
}

# Waits until no question is shown any more.
wait_question_closed() {
  wait_visible_windows -le 1 || fail "$1: the question did not close"
}

# The row marks of the main window as drawn now.
row_marks() {
  import -window "$window" -depth 8 "ppm:$WORK/window.ppm"
  python3 "$(dirname "$0")/helpers/row_marks.py" "$WORK/window.ppm"
}

# Folder field (focused at start) → Browse → the list → Remove all (Copy, Save… and Remove are
# off before a run), pressed with Space. The question opens on "Yes"; Tab moves to "No", and
# Return answers with it.
xdotool key Tab Tab Tab space
wait_question_focused "Remove all"
xdotool key Tab Return
wait_question_closed "Remove all answered No"
# The focus is back on Remove all. It is on only while the list has rows, so the question opening
# again proves the list kept them; Escape closes it.
xdotool key space
wait_question_focused "Remove all, asked again"
xdotool key Escape
wait_question_closed "Remove all answered with Escape"
# A run over the list marks both rows done.
press_calculate "$window"
wait_question_focused "summary"
xdotool key Return
wait_question_closed "summary"
marks=$(row_marks)
[ "$marks" = "done done" ] || fail "after answering No the rows are '$marks' instead of two"

# Quit: Tab to No and Return keep the program; the next Quit question proves it still answers.
xdotool key --delay 150 alt Down Up Return
wait_question_focused "Quit"
xdotool key Tab Return
wait_question_closed "Quit answered No"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended although Quit was answered No"
# Return on the focused "Yes" still quits.
xdotool windowfocus --sync "$window"
xdotool key --delay 150 alt Down Up Return
wait_question_focused "Quit, asked again"
xdotool key Return
wait_app
[ "$APP_EXIT" = 0 ] || fail "exit code $APP_EXIT"
echo "PASS"
