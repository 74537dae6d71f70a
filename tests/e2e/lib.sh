# Helpers of the end-to-end tests. Source it; it starts a private X server (or a private
# Wayland compositor) for the script.
# shellcheck shell=bash
set -euo pipefail

# shellcheck disable=SC2034  # read by the scripts that source this file
PROGRAM_DIR="$1"
WORK="$(mktemp -d)"
XVFB_PID=""
WESTON_PID=""
APP_PID=""

# Ends a program this script started and waits until it has gone: asked with SIGTERM, forced
# with SIGKILL after five seconds.
stop_and_wait() {
  local pid="$1"
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  wait "$pid" 2>/dev/null || true
}

# The program first, then the server it was showing its windows on; every one has ended before
# the folders they use are removed.
cleanup() {
  stop_and_wait "$APP_PID"
  stop_and_wait "$XVFB_PID"
  stop_and_wait "$WESTON_PID"
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/app.log" ] && sed 's/^/  program: /' "$WORK/app.log" >&2
  exit 1
}

# Starts Xvfb on a free display number of its own choosing and makes it the only display.
start_x() {
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "SKIP: Xvfb or xdotool is not installed"
    exit 77
  fi
  local fdfile="$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  if [ ! -s "$fdfile" ]; then
    echo "SKIP: Xvfb could not start: $(cat "$WORK/xvfb.log")"
    exit 77
  fi
  DISPLAY=":$(head -n1 "$fdfile")"
  export DISPLAY
  # The private server is the only display: on a Wayland desktop the program would otherwise
  # open its windows on the desktop's compositor, out of xdotool's reach.
  unset WAYLAND_DISPLAY WAYLAND_SOCKET XDG_SESSION_TYPE QT_QPA_PLATFORM
}

# Starts a headless Weston of its own and makes it the only display: WAYLAND_DISPLAY names it
# (in a private XDG_RUNTIME_DIR), DISPLAY is unset. Call it after fresh_user. Weston is started
# with its debug protocol, through which weston-debug reads the compositor's scene graph.
start_weston() {
  if ! command -v weston >/dev/null || ! command -v weston-debug >/dev/null; then
    echo "SKIP: weston or weston-debug is not installed"
    exit 77
  fi
  export XDG_RUNTIME_DIR="$WORK/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  local socket="wayland-sumvane" backend
  # Weston 10 (Debian 12) knows its backends by module name only; later versions also by
  # the short one.
  for backend in headless-backend.so headless; do
    weston --backend="$backend" --socket="$socket" --width=1280 --height=1024 --use-pixman \
      --idle-time=0 --no-config --debug --log="$WORK/weston.log" >/dev/null 2>&1 &
    WESTON_PID=$!
    for _ in $(seq 100); do
      [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
      kill -0 "$WESTON_PID" 2>/dev/null || break
      sleep 0.05
    done
    if [ -S "$XDG_RUNTIME_DIR/$socket" ] && kill -0 "$WESTON_PID" 2>/dev/null; then
      export WAYLAND_DISPLAY="$socket"
      unset DISPLAY QT_QPA_PLATFORM
      return 0
    fi
    stop_and_wait "$WESTON_PID"
    WESTON_PID=""
  done
  echo "SKIP: Weston could not start: $(cat "$WORK/weston.log" 2>/dev/null)"
  exit 77
}

# Waits for a shown top-level window whose whole title is the given text, as the compositor
# knows it, and prints the compositor's description of it (from Weston's scene graph), e.g.
#   View 0 (role xdg_toplevel, PID 4242, surface ID 7, top-level window 'TITLE' of APP, …):
#     position: (351, 376) -> (1197, 1009)
#     [opaque: (354, 406) -> (1194, 1006)]
#     outputs: 0 (headless) (primary)
wayland_window_titled() {
  local view
  for _ in $(seq 100); do
    view=$(timeout 5 weston-debug scene-graph 2>/dev/null |
      grep -F -A3 "top-level window '$1' of ") || true
    if [ -n "$view" ] && grep -q 'outputs: [0-9]' <<<"$view"; then
      echo "$view"
      return 0
    fi
    sleep 0.2
  done
  fail "no window titled '$1' appeared on the compositor"
}

# A fresh user: empty home, no XDG variables, a fixed locale.
fresh_user() {
  export HOME="$WORK/home"
  mkdir -p "$HOME"
  unset XDG_CONFIG_HOME XDG_RUNTIME_DIR LC_ALL LC_MESSAGES
  export LANG="${1:-en_GB.UTF-8}"
}

# Starts the program (path, then arguments) in the background.
start_app() {
  "$@" >"$WORK/app.log" 2>&1 &
  APP_PID=$!
}

# Waits for a shown window whose whole title matches the pattern; prints its X window id.
window_titled() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) ||
    fail "no window titled '$1' appeared"
  [ -n "$id" ] || fail "no window titled '$1' appeared"
  # Let the toolkit finish showing and laying out before keys arrive.
  sleep 0.5
  echo "$id"
}

# Waits for the main window; prints its X window id.
main_window() {
  window_titled 'Sumvane v1\.0\.0\.0 \(x64\) - Morvandel'
}

window_size() {
  xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'
}

# Waits until the number of windows the program shows compares with N as asked:
# "-ge 2" once a dialog has opened, "-le 1" once it has closed.
wait_visible_windows() {
  local test="$1" count="$2"
  local visible
  for _ in $(seq 100); do
    visible=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)
    # The comparison is the caller's: "-ge" or "-le".
    if test "$visible" "$test" "$count"; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Quits through File → Quit with the keyboard and answers the question with Return.
quit_through_menu() {
  local window="$1"
  xdotool windowfocus --sync "$window"
  xdotool key --delay 200 alt Down Up Return
  wait_visible_windows -ge 2 || fail "the quit question did not open"
  sleep 0.3
  xdotool key Return
}

# Quits through the menu and checks that the program ends with exit code 0.
quit_and_expect_success() {
  quit_through_menu "$1"
  wait_app
  [ "$APP_EXIT" = 0 ] || fail "exit code $APP_EXIT"
}

# The bytes of a preferences file as the program writes it:
#   expected_prefs LANGUAGE FINGERPRINT BITS WIDTH HEIGHT
expected_prefs() {
  printf '\xef\xbb\xbf\r\n; Sumvane Preferences\r\n[Language]\r\nLanguage = %s\r\n[General]\r\nFingerprint = %s\r\nBits = %s\r\n[Window]\r\nWindowWidth = %s\r\nWindowHeight = %s\r\n' "$@"
}

# Waits for the program to end and puts its exit code into APP_EXIT. Call it directly, not in
# $(…): only this shell, the program's parent, can collect its exit code.
wait_app() {
  APP_EXIT=0
  timeout 20 tail --pid="$APP_PID" -f /dev/null || fail "program did not end"
  wait "$APP_PID" || APP_EXIT=$?
  APP_PID=""
}

# Presses Calculate in the main window. It is placed from the window's bottom right corner, so
# the menu bar's height does not matter.
press_calculate() {
  local window="$1" size
  size=$(window_size "$window")
  xdotool mousemove --window "$window" $((${size%x*} - 70)) $((${size#*x} - 43)) click 1
}

# Presses Calculate, answers the summary, presses Clipboard and answers the notice. Buttons are
# placed from the bottom of the window, so the menu bar's height does not matter.
calculate_and_copy() {
  local window="$1" size height
  size=$(window_size "$window")
  height=${size#*x}
  press_calculate "$window"
  wait_visible_windows -ge 2 || fail "no summary after the job"
  sleep 0.3
  xdotool key Return
  sleep 0.5
  xdotool mousemove --window "$window" 70 $((height - 182)) click 1  # Clipboard
  wait_visible_windows -ge 2 || fail "no notice after copying"
  sleep 0.3
  xdotool key Return
  sleep 0.3
}
