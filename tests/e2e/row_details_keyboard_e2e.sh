#!/usr/bin/env bash
# A user without a mouse verifies a download with one damaged file. The summary names the file
# that differs; Tab into the list shows the tool tip of the selected row (the first problem)
# without any hovering, and the list's menu (the Menu key) has Details, whose dialog holds the
# expected and the computed checksum. Dialog texts are read back with Ctrl+C, which copies them.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x
fresh_user en_GB.UTF-8
command -v xclip >/dev/null || { echo "SKIP: xclip is not installed"; exit 77; }

data="$WORK/download"
mkdir -p "$data"
printf 'first file' >"$data/alpha.iso"
printf 'second file' >"$data/beta.iso"
(cd "$data" && sha256sum alpha.iso beta.iso >SHA256SUMS)
expected=$(printf 'second file' | sha256sum | cut -c1-64)
printf 'damaged file' >"$data/beta.iso"
computed=$(sha256sum "$data/beta.iso" | cut -c1-64)

# Presses Ctrl+C in the dialog on top until the clipboard holds its text with `want` in it:
# the dialog takes keys once it has the focus, which is the condition waited on.
copy_dialog_text_containing() {
  local want="$1" text=""
  for _ in $(seq 50); do
    xdotool key ctrl+c
    text=$(timeout 2 xclip -o -selection clipboard 2>/dev/null || true)
    case "$text" in *"$want"*) printf '%s' "$text"; return 0 ;; esac
    sleep 0.1
  done
  fail "the dialog's text never held '$want' (last copied: '$text')"
}

cd "$data"
start_app "$PROGRAM_DIR/Sumvane" --verify SHA256SUMS
cd - >/dev/null
window=$(main_window)
xdotool windowfocus --sync "$window"

# The folder field has the focus at start; one step back is Calculate.
xdotool key shift+Tab space
wait_visible_windows -ge 2 || fail "Space on Calculate did not start a job (no summary)"
summary=$(copy_dialog_text_containing "Differs: beta.iso")
case "$summary" in *alpha.iso*) fail "the summary names the matching file: $summary" ;; esac
xdotool key Return
wait_visible_windows -le 1 || fail "Return did not close the summary"
xdotool windowfocus --sync "$window"

# Calculate, then the folder field, Browse and the list: its tool tip opens on its own.
xdotool key --delay 100 Tab Tab Tab
wait_visible_windows -ge 2 || fail "the focused row's tool tip did not show"
shots="${SUMVANE_SHOTS:-}"
[ -n "$shots" ] && import -window root "$shots/row-details-tooltip.png"

# The Menu key opens the list's menu; Details is its last item (Up from the top wraps to it).
xdotool key Menu
for _ in $(seq 50); do
  [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
xdotool key --delay 100 Up Return
details=$(copy_dialog_text_containing "Expected: $expected")
case "$details" in *"beta.iso"*) ;; *) fail "Details do not name the row: $details" ;; esac
case "$details" in *"Computed: $computed"*) ;; *) fail "Details lack the computed value: $details" ;; esac
[ -n "$shots" ] && import -window root "$shots/row-details-dialog.png"
xdotool key Return
wait_visible_windows -le 1 || fail "Return did not close the details"

quit_and_expect_success "$window"
echo "PASS"
