#!/usr/bin/env bash
# A user checks a download against the SHA-256 its publisher printed, pasted through "Compare
# with a checksum…" while CRC32 is still chosen: the options follow the value, and after
# Calculate the row is verified, not "differs". Then a list whose values have SHA-512's length
# but come from another algorithm (as a BLAKE2b list saved as list.txt does) checks intact files:
# no row may be marked as differing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x
fresh_user en_GB.UTF-8
command -v import >/dev/null || { echo "SKIP: import (ImageMagick) is not installed"; exit 77; }
command -v openssl >/dev/null || { echo "SKIP: openssl is not installed"; exit 77; }
marks="$(dirname "$0")/helpers/row_marks.py"

data="$WORK/download"
mkdir -p "$data"
printf 'first file' >"$data/alpha.iso"
printf 'second file' >"$data/beta.iso"
published=$(sha256sum "$data/alpha.iso" | cut -c1-64)

row_marks() {
  import -window "$1" -depth 8 "ppm:$WORK/window.ppm"
  python3 "$marks" "$WORK/window.ppm"
}

start_app "$PROGRAM_DIR/Sumvane" "$data/alpha.iso"
window=$(main_window)
xdotool windowfocus --sync "$window"
# The row's context menu; its second item is "Compare with a checksum…".
xdotool mousemove --window "$window" 120 111 click 3
sleep 0.6
xdotool key --delay 120 Down Down Return
wait_visible_windows -ge 2 || fail "the compare field did not open"
sleep 0.4
xdotool type --delay 10 "$published"
xdotool key Return
sleep 0.5
xdotool key Return  # the notice that says which algorithm the value names
wait_visible_windows -le 1 || fail "the notice did not close"
press_calculate "$window"
wait_visible_windows -ge 2 || fail "no summary after the job"
sleep 0.3
xdotool key Return
wait_visible_windows -le 1 || fail "the summary did not close"
sleep 0.5
found=$(row_marks "$window")
[ "$found" = "done" ] || fail "pasted SHA-256 under CRC32: row image '$found' instead of 'done'"
quit_and_expect_success "$window"

# BLAKE2b-512 values: the same length as SHA-512's, in a list whose name says nothing.
(cd "$data" && for name in alpha.iso beta.iso; do
  printf '%s  %s\n' "$(openssl dgst -blake2b512 -r "$name" | cut -c1-128)" "$name"
done >list.txt)
cd "$data"
start_app "$PROGRAM_DIR/Sumvane" --verify list.txt
cd - >/dev/null
window=$(main_window)
xdotool windowfocus --sync "$window"
press_calculate "$window"
wait_visible_windows -ge 2 || fail "no summary after the list's job"
sleep 0.3
xdotool key Return
wait_visible_windows -le 1 || fail "the summary did not close"
sleep 0.5
found=$(row_marks "$window")
[ "$found" = "done done" ] || fail "a list of another algorithm over intact files: '$found'"
quit_and_expect_success "$window"
echo "PASS"
