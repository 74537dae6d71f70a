#!/usr/bin/env bash
# A user verifies a download folder against its SHA256SUMS from the command line: three files,
# one of them damaged. After Calculate the damaged row shows the mismatch image and the others
# the done image; the results saved as a GNU list pass sha256sum -c.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x
fresh_user en_GB.UTF-8
command -v import >/dev/null || { echo "SKIP: import (ImageMagick) is not installed"; exit 77; }
marks="$(dirname "$0")/helpers/row_marks.py"

data="$WORK/download"
mkdir -p "$data"
printf 'first file' >"$data/alpha.iso"
head -c 200000 /dev/urandom >"$data/beta.iso"
printf 'third file' >"$data/gamma.iso"
(cd "$data" && sha256sum alpha.iso beta.iso gamma.iso >SHA256SUMS)
printf 'X' | dd of="$data/beta.iso" bs=1 seek=1000 conv=notrunc status=none  # damaged in transit

# Started in the list's folder with a relative list name, as a file manager or a shell would.
cd "$data"
start_app "$PROGRAM_DIR/Sumvane" --verify SHA256SUMS
cd - >/dev/null
window=$(main_window)
xdotool windowfocus --sync "$window"
size=$(window_size "$window")
height=${size#*x}
press_calculate "$window"
wait_visible_windows -ge 2 || fail "no summary after the job"
sleep 0.5
shots="${SUMVANE_SHOTS:-}"
[ -n "$shots" ] && import -window root "$shots/verify-summary.png"
xdotool key Return
wait_visible_windows -le 1 || fail "the summary did not close"
sleep 0.5
import -window "$window" -depth 8 "ppm:$WORK/window.ppm"
[ -n "$shots" ] && import -window root "$shots/verify-rows.png"
found=$(python3 "$marks" "$WORK/window.ppm")
[ "$found" = "done mismatch done" ] || fail "row images: '$found' instead of 'done mismatch done'"

# Save: the dialog's filter list offers the GNU list third; the name gets its extension.
xdotool mousemove --window "$window" 210 $((height - 182)) click 1  # Save…
wait_visible_windows -ge 2 || fail "the save dialog did not open"
sleep 0.8
xdotool key --delay 100 ctrl+a
xdotool type --delay 20 "$data/checked"
# The file-type box lies along the dialog's bottom edge, left of Cancel: open it and take the
# third entry, the GNU list.
dialog=$(xdotool search --onlyvisible --name "^Save results$" | head -n1)
[ -n "$dialog" ] || fail "the save dialog is not titled as expected"
dialog_size=$(window_size "$dialog")
xdotool mousemove --window "$dialog" $((${dialog_size%x*} / 2)) $((${dialog_size#*x} - 20)) click 1
sleep 0.5
xdotool key --delay 150 Down Down Return
sleep 0.3
[ -n "$shots" ] && import -window root "$shots/verify-save-dialog.png"
xdotool key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name "^Save results$" >/dev/null 2>&1 || break
  sleep 0.1
done
! xdotool search --onlyvisible --name "^Save results$" >/dev/null 2>&1 ||
  fail "the save dialog did not close"
# The damaged file is left out of the list and counted, in a notice of its own: a list that
# recorded its new checksum would vouch for the damage.
wait_visible_windows -ge 2 || fail "no notice of the file left out"
sleep 0.3
xdotool key Return
wait_visible_windows -le 1 || fail "the notice did not close"
sleep 0.3
# The list holds the files that were verified, so the checker accepts each of them.
list="$data/checked.sha256"
[ -f "$list" ] || fail "no GNU list written: $(ls "$data")"
(cd "$data" && sha256sum -c "$list" >"$WORK/check.txt" 2>&1) || fail "$(cat "$WORK/check.txt")"
[ "$(cat "$WORK/check.txt")" = "$(printf 'alpha.iso: OK\ngamma.iso: OK')" ] ||
  fail "checked: $(cat "$WORK/check.txt")"

quit_and_expect_success "$window"
echo "PASS"
