#!/usr/bin/env bash
# Every claim a list makes counts, with the algorithm that made it, in the real window:
# - a SHA256SUMS naming alpha.iso twice, a wrong value then the right one: the row differs;
# - a BSD list with SHA256 and SHA512 lines, the SHA512-listed file damaged: it differs;
# - checksums.txt with BLAKE2b-512 values of two intact 40 MiB files: both match;
# - SHA3-256 chosen, the file's SHA-256 pasted: a match;
# - the file's SHA-256 pasted after a CRC32 job: the window offers to compute it, and it matches.
# The summaries are read through the dialogs' copy keys; the row images from screenshots.
source "$(dirname "$0")/lib.sh"
start_x
fresh_user en_GB.UTF-8
command -v import >/dev/null || { echo "SKIP: import (ImageMagick) is not installed"; exit 77; }
command -v xclip >/dev/null || { echo "SKIP: xclip is not installed"; exit 77; }
marks="$(dirname "$0")/helpers/row_marks.py"
shots="${SUMVANE_SHOTS:-}"

data="$WORK/download"
mkdir -p "$data"
printf 'first file' >"$data/alpha.iso"
printf 'second file' >"$data/beta.iso"
sha256_alpha=$(sha256sum "$data/alpha.iso" | cut -c1-64)

row_marks() {
  import -window "$1" -depth 8 "ppm:$WORK/window.ppm"
  python3 "$marks" "$WORK/window.ppm"
}

# Writes the text of the open dialog to FILE through its copy keys.
copy_dialog_text() {
  rm -f "$1"
  xdotool key ctrl+c
  for _ in $(seq 50); do
    timeout 5 xclip -o -selection clipboard >"$1" 2>/dev/null && [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "the text of $2 did not reach the clipboard"
}

# Answers the open dialog with Return and waits for it to close.
answer_dialog() {
  xdotool key Return
  wait_visible_windows -le 1 || fail "$1 did not close"
}

# Calculate, then the summary's text into FILE and the row images into MARKS; the summary is
# answered.
calculate_and_read() {
  local window="$1" summary="$2" shot="${3:-}"
  xdotool windowfocus --sync "$window"
  press_calculate "$window"
  wait_visible_windows -ge 2 || fail "no summary after the job"
  sleep 0.3
  copy_dialog_text "$summary" "the summary"
  answer_dialog "the summary"
  sleep 0.3
  [ -n "$shot" ] && [ -n "$shots" ] && import -window root "$shots/$shot"
  row_marks "$window" >"$summary.marks"
}

# Starts the window on a list in the download folder.
verify_list() {
  cd "$data"
  start_app "$PROGRAM_DIR/Sumvane" --verify "$1"
  cd - >/dev/null
}

expect_in() {  # file pattern what
  grep -q "$2" "$1" || fail "$3: $(cat "$1")"
}

# 1. One file, two claims: a wrong value, then the right one.
{ echo "0000000000000000000000000000000000000000000000000000000000000000  alpha.iso"
  echo "$sha256_alpha  alpha.iso"; } >"$data/SHA256SUMS"
verify_list SHA256SUMS
window=$(main_window)
calculate_and_read "$window" "$WORK/twice.txt"
expect_in "$WORK/twice.txt" 'Verified:.*0 match, 1 differ(s)' "a wrong claim beside a right one"
[ "$(cat "$WORK/twice.txt.marks")" = "mismatch" ] ||
  fail "a file named twice: rows '$(cat "$WORK/twice.txt.marks")'"
quit_and_expect_success "$window"

# 2. A BSD list of two algorithms, the file of the SHA512 line damaged.
(cd "$data" && { sha256sum --tag alpha.iso; sha512sum --tag beta.iso; } >CHECKSUMS)
printf 'damaged' >>"$data/beta.iso"
verify_list CHECKSUMS
window=$(main_window)
calculate_and_read "$window" "$WORK/mixed.txt" claims.png
expect_in "$WORK/mixed.txt" 'Verified:.*1 match, 1 differ(s)' "a damaged SHA512 line"
[ "$(cat "$WORK/mixed.txt.marks")" = "done mismatch" ] ||
  fail "a mixed list: rows '$(cat "$WORK/mixed.txt.marks")'"
quit_and_expect_success "$window"

# 3. BLAKE2b-512 values of two intact 40 MiB files, in a list whose name says nothing.
head -c $((40 << 20)) /dev/urandom >"$data/big1.img"
head -c $((40 << 20)) /dev/urandom >"$data/big2.img"
(cd "$data" && b2sum big1.img big2.img >checksums.txt)
verify_list checksums.txt
window=$(main_window)
calculate_and_read "$window" "$WORK/blake2.txt"
expect_in "$WORK/blake2.txt" 'Verified:.*2 match, 0 differ(s)' "BLAKE2b-512 values"
[ "$(cat "$WORK/blake2.txt.marks")" = "done done" ] ||
  fail "BLAKE2b-512 values: rows '$(cat "$WORK/blake2.txt.marks")'"
quit_and_expect_success "$window"

# Pastes a value through the row's context menu ("Compare with a checksum…", its second item).
paste_value() {
  local window="$1" value="$2"
  xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 120 111 click 3
  sleep 0.6
  xdotool key --delay 120 Down Down Return
  wait_visible_windows -ge 2 || fail "the compare field did not open"
  sleep 0.4
  xdotool type --delay 10 "$value"
  xdotool key Return
  wait_visible_windows -ge 2 || fail "nothing answered the pasted value"
  sleep 0.4
}

# 4. SHA3-256 chosen, the SHA-256 value pasted before a job.
mkdir -p "$HOME/.config/Morvandel/Sumvane"
printf '[General]\r\nFingerprint = 4\r\nBits = 1\r\n' >"$HOME/.config/Morvandel/Sumvane/Sumvane.prefs"
start_app "$PROGRAM_DIR/Sumvane" "$data/alpha.iso"
window=$(main_window)
paste_value "$window" "$sha256_alpha"
copy_dialog_text "$WORK/expected.txt" "the notice"
! grep -q 'options now compute' "$WORK/expected.txt" ||
  fail "SHA3-256 computes a candidate of the value, yet the options were switched"
answer_dialog "the notice"
calculate_and_read "$window" "$WORK/sha3.txt"
expect_in "$WORK/sha3.txt" 'Verified:.*1 match, 0 differ(s)' "SHA-256 pasted under SHA3-256"
[ "$(cat "$WORK/sha3.txt.marks")" = "done" ] || fail "SHA-256 pasted under SHA3-256: rows '$(cat "$WORK/sha3.txt.marks")'"
quit_and_expect_success "$window"

# 5. The SHA-256 value pasted after a CRC32 job: asked, read again, a match.
printf '[General]\r\nFingerprint = 0\r\nBits = 1\r\n' >"$HOME/.config/Morvandel/Sumvane/Sumvane.prefs"
start_app "$PROGRAM_DIR/Sumvane" "$data/alpha.iso"
window=$(main_window)
calculate_and_read "$window" "$WORK/crc.txt"
! grep -q 'Verified' "$WORK/crc.txt" || fail "a plain job's summary grew: $(cat "$WORK/crc.txt")"
paste_value "$window" "$sha256_alpha"
copy_dialog_text "$WORK/question.txt" "the question"
expect_in "$WORK/question.txt" 'not a CRC32 checksum' "the question after a CRC32 job"
! grep -q 'No file in the list has this checksum' "$WORK/question.txt" ||
  fail "a value never compared was called absent"
xdotool key Return  # Yes, the question's default: read the files again
# The job of one small file ends at once: the summary may follow the question without a moment
# between them, so the dialog is read until it is the summary.
for _ in $(seq 50); do
  wait_visible_windows -ge 2 || fail "no summary after reading again"
  copy_dialog_text "$WORK/again.txt" "the summary"
  grep -q 'Verified' "$WORK/again.txt" && break
  sleep 0.2
done
answer_dialog "the summary"
expect_in "$WORK/again.txt" 'Verified:.*1 match, 0 differ(s)' "SHA-256 pasted after a CRC32 job"
quit_and_expect_success "$window"
echo "PASS"
