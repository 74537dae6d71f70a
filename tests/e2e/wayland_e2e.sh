#!/usr/bin/env bash
# On a Wayland desktop (a headless Weston, no X server at all) a user starts Sumvane with no
# preferences anywhere: the compositor shows its 840 × 600 window with the program's title and
# app id, and
# when the session ends it (SIGTERM) the program quits as from the menu: exit code 0, its
# preferences written. The help viewer shows its window there too.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
fresh_user en_GB.UTF-8
start_weston

# The window's size, as the compositor has it: the opaque part of the window, which is the
# window without the frame Qt draws around it ("[opaque: (354, 406) -> (1194, 1006)]").
opaque_size() {
  sed -n 's/.*\[opaque: (\([0-9]*\), \([0-9]*\)) -> (\([0-9]*\), \([0-9]*\))\].*/\1 \2 \3 \4/p' |
    head -n1 | { read -r left top right bottom && echo "$((right - left))x$((bottom - top))"; }
}

start_app "$PROGRAM_DIR/Sumvane"
view=$(wayland_window_titled 'Sumvane v1.0.0.0 (x64) - Morvandel')
grep -q "role xdg_toplevel, PID $APP_PID," <<<"$view" ||
  fail "the window is not the program's own Wayland window: $view"
# Its app id names the installed desktop entry, so a dock shows the entry's name and icon.
grep -qF "' of example.morvandel.Sumvane," <<<"$view" || fail "the window's app id: $view"
size=$(opaque_size <<<"$view")
[ "$size" = "840x600" ] || fail "window is $size, not 840x600: $view"
kill -TERM "$APP_PID"
wait_app
[ "$APP_EXIT" = 0 ] || fail "SIGTERM: exit code $APP_EXIT"
prefs="$HOME/.config/Morvandel/Sumvane/Sumvane.prefs"
expected_prefs en_GB 0 0 840 600 >"$WORK/expected.prefs"
cmp "$prefs" "$WORK/expected.prefs" || fail "preferences differ: $(od -c "$prefs" | head)"

# The help viewer, started on the English help as F1 starts it.
help_file="$PROGRAM_DIR/Sumvane_2057.help"
start_app "$PROGRAM_DIR/pagelight" "$help_file"
view=$(wayland_window_titled "$(head -n1 "$help_file" | sed 's/^# //') — Pagelight")
grep -q "PID $APP_PID," <<<"$view" || fail "the viewer's window is not its own: $view"
kill -TERM "$APP_PID"
wait_app  # fails when SIGTERM did not end the viewer
echo "PASS"
