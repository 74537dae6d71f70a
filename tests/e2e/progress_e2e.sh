#!/usr/bin/env bash
# While a 3 GiB file is read with SHA3-512, the list is disabled, yet the small file read before
# it shows its done (green) image, and the progress bar fills further between two screenshots.
# The big file is sparse: it costs no disk, and reading its holes still takes seconds.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
command -v import >/dev/null && command -v convert >/dev/null || {
  echo "SKIP: ImageMagick is not installed"
  exit 77
}
start_x
fresh_user en_GB.UTF-8

data="$WORK/data"
mkdir -p "$data" "$HOME/.config/Morvandel/Sumvane"
printf 'small file' >"$data/a_small.txt"
truncate -s 3G "$data/b_big.bin"
# SHA3 (option 4) with 512 bits (option 3).
printf '[General]\r\nFingerprint = 4\r\nBits = 3\r\n' >"$HOME/.config/Morvandel/Sumvane/Sumvane.prefs"

start_app "$PROGRAM_DIR/Sumvane" "$data/"
window=$(main_window)
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
# Calculate: 130 × 35 at 135 from the right and 60 from the bottom of the client area.
xdotool mousemove $((X + WIDTH - 70)) $((Y + HEIGHT - 42)) click 1

# Pixels of one screenshot as "x y r g b" lines, for the area WxH+X+Y.
pixels() {
  convert "$1" -crop "$2" +repage -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4 \5/p'
}
# How many pixels of the list's image column are the done image's green (#2E9A3C … #5CC766).
green_in_list() {
  pixels "$1" "40x$((HEIGHT - 265))+$((X + 10))+$((Y + 63))" |
    awk '$4 > $3 + 60 && $4 > $5 + 60 { n++ } END { print n + 0 }'
}
# How far the bar's filled part reaches: the last blue pixel on a line below its text.
bar_fill() {
  pixels "$1" "$((WIDTH - 145))x1+$((X + 5))+$((Y + HEIGHT - 33))" |
    awk '$5 > $3 + 50 && $5 > 120 { last = $1 } END { print last + 0 }'
}

# Wait until the small file is done and the big one is being read.
for _ in $(seq 60); do
  import -window root "$WORK/first.png"
  [ "$(green_in_list "$WORK/first.png")" -ge 20 ] && break
  sleep 0.25
done
[ "$(green_in_list "$WORK/first.png")" -ge 20 ] || fail "the small file's row never turned green"
first_fill=$(bar_fill "$WORK/first.png")
sleep 2
import -window root "$WORK/second.png"
second_fill=$(bar_fill "$WORK/second.png")
green=$(green_in_list "$WORK/second.png")

[ "$green" -ge 20 ] || fail "the done image is not green while the list is disabled ($green pixels)"
[ "$second_fill" -gt $((first_fill + 5)) ] ||
  fail "the bar did not fill further inside the big file ($first_fill -> $second_fill)"
echo "PASS (green pixels $green, bar filled to $first_fill then $second_fill)"
