#!/usr/bin/env bash
# Save as a user without privileges, as the window does it: on a full disk, a file the user may
# write in a folder where the user may not create files stays whole, and the warning says it was
# left unchanged; a symbolic link planted by a third user is not followed, and the warning names
# it. Killed while it rewrites such a file, the program names it at its next start. Needs root to
# mount a small disk and to hand files to other users (as CI runs).
source "$(dirname "$0")/lib.sh"
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null || ! command -v xclip >/dev/null; then
  echo "SKIP: needs root, setpriv and xclip to run the program as another user and read its warning"
  exit 77
fi
start_x
fresh_user en_GB.UTF-8
subject=nobody
planter=60103
chmod 755 "$WORK"
chown "$subject" "$HOME"

disk="$WORK/disk"
mkdir "$disk"
mount -t tmpfs -o size=1m,mode=0755 tmpfs "$disk" || { echo "SKIP: no small disk here"; exit 77; }
# The program ends before the disk goes, and the disk before the folders are removed.
trap 'stop_and_wait "$APP_PID"; APP_PID=""; umount -l "$disk" 2>/dev/null || true; cleanup' EXIT

# Sixty files with long names: the saved results need more room than one block of the disk.
mkdir "$WORK/files"
for i in $(seq 10 69); do
  printf '%s' "$i" >"$WORK/files/a-file-whose-name-is-long-enough-to-fill-the-results-$i.txt"
done
mkdir "$disk/results"
printf 'old result' >"$disk/results/Checksum.txt"
chown "$subject" "$disk/results/Checksum.txt"
# The disk is full to the last block.
dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null || true

mkdir -m 777 "$WORK/shared"
chown "$planter" "$WORK/shared"
printf 'mine' >"$HOME/mine.txt"
chown "$subject" "$HOME/mine.txt"
ln -s "$HOME/mine.txt" "$WORK/shared/Checksum.txt"
chown -h "$planter" "$WORK/shared/Checksum.txt"

start_app setpriv --reuid="$subject" --regid=nogroup --clear-groups \
  "$PROGRAM_DIR/Sumvane" "$WORK/files"
window=$(main_window)
xdotool windowfocus --sync "$window"
press_calculate "$window"
wait_visible_windows -ge 2 || fail "no summary after the run"
xdotool key Return
wait_visible_windows -le 1 || fail "Return did not close the summary"

# Saves through the Save dialog under that name and prints the warning that follows, copied
# with the copy keys, then closes it.
save_and_read_warning() {
  local size
  size=$(window_size "$window")
  xdotool mousemove --window "$window" 200 $((${size#*x} - 182)) click 1
  window_titled "Save results" >/dev/null
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  xdotool key Return
  window_titled "Message" >/dev/null
  xdotool key ctrl+c
  for _ in $(seq 50); do
    xclip -o -selection clipboard 2>/dev/null | grep -q . && break
    sleep 0.1
  done
  xclip -o -selection clipboard
  xdotool key Return
  wait_visible_windows -le 1 || fail "the warning did not close"
}

mkdir "$WORK/locked"
printf 'old result' >"$WORK/locked/Checksum.txt"
chown "$subject" "$WORK/locked/Checksum.txt"

printf '' | xclip -selection clipboard
warning=$(save_and_read_warning "$disk/results/Checksum.txt")
grep -qF 'Any existing file has been left unchanged.' <<<"$warning" ||
  fail "full disk: the warning was '$warning'"
[ "$(cat "$disk/results/Checksum.txt")" = "old result" ] ||
  fail "full disk: the old file became '$(head -c 80 "$disk/results/Checksum.txt")'"

printf '' | xclip -selection clipboard
warning=$(save_and_read_warning "$WORK/shared/Checksum.txt")
grep -qF "$WORK/shared/Checksum.txt is a symbolic link that belongs to another user" <<<"$warning" ||
  fail "planted link: the warning was '$warning'"
[ "$(cat "$HOME/mine.txt")" = "mine" ] || fail "the planted link led the save onto mine.txt"
[ -L "$WORK/shared/Checksum.txt" ] || fail "the planted link was replaced"

quit_and_expect_success "$window"

# The file size limit's signal kills the program once the first 4 KiB of the results are in
# (the results are larger), as "kill -9" would in the middle of a rewrite in place.
start_app setpriv --reuid="$subject" --regid=nogroup --clear-groups \
  prlimit --fsize=4096 --core=0 "$PROGRAM_DIR/Sumvane" "$WORK/files"
window=$(main_window)
xdotool windowfocus --sync "$window"
press_calculate "$window"
wait_visible_windows -ge 2 || fail "no summary after the second run"
xdotool key Return
wait_visible_windows -le 1 || fail "Return did not close the second summary"
size=$(window_size "$window")
xdotool mousemove --window "$window" 200 $((${size#*x} - 182)) click 1
window_titled "Save results" >/dev/null
xdotool key ctrl+a
xdotool type --delay 10 "$WORK/locked/Checksum.txt"
xdotool key Return
wait_app
[ "$APP_EXIT" = 153 ] || fail "the save was not killed by the size limit (exit $APP_EXIT)"
[ "$(head -c 10 "$WORK/locked/Checksum.txt")" != "old result" ] ||
  fail "the killed save had not begun to rewrite the file"

start_app setpriv --reuid="$subject" --regid=nogroup --clear-groups "$PROGRAM_DIR/Sumvane"
window=$(main_window)
window_titled "Message" >/dev/null
printf '' | xclip -selection clipboard
xdotool key ctrl+c
for _ in $(seq 50); do
  xclip -o -selection clipboard 2>/dev/null | grep -q . && break
  sleep 0.1
done
warning=$(xclip -o -selection clipboard)
grep -qF "while it was rewriting $WORK/locked/Checksum.txt in place" <<<"$warning" ||
  fail "after the kill: the warning at start was '$warning'"
xdotool key Return
wait_visible_windows -le 1 || fail "the warning at start did not close"
quit_and_expect_success "$window"
echo "PASS"
