#!/usr/bin/env bash
# Results copied just before quitting stay on the clipboard: the quitting program hands them to
# the desktop's clipboard manager (here a minimal one made for the test) and exits with 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x
fresh_user en_GB.UTF-8
command -v xclip >/dev/null || { echo "SKIP: xclip is not installed"; exit 77; }

"$SUMVANE_CLIPBOARD_KEEPER" 100 >"$WORK/keeper.log" 2>&1 &
KEEPER_PID=$!
trap 'stop_and_wait "$KEEPER_PID"; cleanup' EXIT
for _ in $(seq 100); do
  grep -q ready "$WORK/keeper.log" && break
  sleep 0.05
done
grep -q ready "$WORK/keeper.log" || fail "the clipboard manager did not start"

data="$WORK/data"
mkdir -p "$data"
printf 'abc' >"$data/abc.txt"
start_app "$PROGRAM_DIR/Sumvane" "$data"
window=$(main_window)
xdotool windowfocus --sync "$window"
calculate_and_copy "$window"
expected=$(xclip -o -selection clipboard) || fail "nothing on the clipboard before quitting"

quit_and_expect_success "$window"
grep -q "kept" "$WORK/keeper.log" || fail "nothing was handed to the clipboard manager"
after=$(timeout 10 xclip -o -selection clipboard) || fail "the clipboard is empty after quitting"
[ "$after" = "$expected" ] || fail "clipboard after quitting: '$after', expected '$expected'"
case "$after" in
  "$data/abc.txt,"*) ;;
  *) fail "unexpected clipboard text '$after'" ;;
esac
echo "PASS"
