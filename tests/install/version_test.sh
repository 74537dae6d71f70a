#!/usr/bin/env bash
# Each program answers --version with its name and version and exit status 0, with no display
# anywhere (package checks and scripts ask on headless machines). A file really called
# "--version" is still what the windowed programs open, so they look for a display instead.
#   version_test.sh <program folder> <version>
set -uo pipefail
program_dir="$1" version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM
  -u XDG_SESSION_TYPE)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Each case: its name, the program, the line it prints.
cases=(
  "window program|Sumvane|Sumvane $version"
  "help viewer|pagelight|pagelight $version"
  "command-line program|sumvane-cli|sumvane-cli $version"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name program expected <<<"$entry"
  output="$(cd "$work" && timeout 20 "${no_display[@]}" "$program_dir/$program" --version 2>&1)"
  code=$?
  [ "$code" = 0 ] || fail "$name: exit status $code ($output)"
  [ "$output" = "$expected" ] || fail "$name: printed '$output', not '$expected'"
done

touch "$work/--version"
for program in Sumvane pagelight; do
  output="$(cd "$work" && timeout 20 "${no_display[@]}" "$program_dir/$program" --version 2>&1)"
  code=$?
  [ "$code" = 1 ] && [[ "$output" == "no display:"* ]] ||
    fail "$program with a file named --version: status $code, '$output'"
done
[ "$failures" = 0 ] || exit 1
echo "PASS"
