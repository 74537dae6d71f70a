#!/usr/bin/env bash
# The Debian package as a user gets it: `apt-get install ./sumvane_*.deb`, then sumvane-cli and
# the window program run from the system's folders (the window under a private Xvfb, quit from
# its menu), `man` finds the manual, and `apt-get remove` and purge leave none of its files.
# Needs root (or sudo without a password) and a free apt; skips otherwise. Packages apt pulled
# in for it are purged again, so the machine is left as it was.
#   package_round_trip_e2e.sh <build folder> <version>
build="$1" version="$2"
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh" /usr/lib/sumvane

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then
    echo "SKIP: installing a package needs root or sudo without a password"
    exit 77
  fi
  sudo=(sudo -n)
fi
for tool in apt-get dpkg dh; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not available"; exit 77; }
done
if dpkg -s sumvane 2>/dev/null | grep -q '^Status: .* installed'; then
  echo "SKIP: a sumvane package is installed here already; it is left alone"
  exit 77
fi
apt_get() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=60 "$@"
}

PULLED_IN=()
INSTALLED=""
# The package (which apt no longer knows once removed: it came from a file) and what apt pulled
# in for it.
purge_all() {
  "${sudo[@]}" dpkg --purge sumvane || return 1
  [ ${#PULLED_IN[@]} -eq 0 ] || apt_get purge "${PULLED_IN[@]}"
}
# The program ends first, then the package goes, then lib.sh's cleanup ends the X server and
# removes the folders.
remove_package() {
  stop_and_wait "$APP_PID"
  APP_PID=""
  if [ -n "$INSTALLED" ]; then
    purge_all >"$WORK/purge.log" 2>&1 ||
      echo "WARNING: could not purge: $(cat "$WORK/purge.log")" >&2
  fi
  cleanup
}
trap remove_package EXIT

bash "$(dirname "$0")/pack_built_tree.sh" "$build" "$WORK/package" >"$WORK/pack.log" 2>&1 ||
  fail "packing: $(tail -n 20 "$WORK/pack.log")"
deb="$(echo "$WORK"/package/sumvane_"$version"_*.deb)"
[ -f "$deb" ] || fail "no package was made"

# What apt would add besides the package itself, to be purged again at the end.
apt_get install -s --no-install-recommends "$deb" >"$WORK/simulate.log" 2>&1 ||
  { echo "SKIP: apt cannot install the package here: $(tail -n3 "$WORK/simulate.log")"; exit 77; }
mapfile -t PULLED_IN < <(awk '$1 == "Inst" && $2 != "sumvane" {print $2}' "$WORK/simulate.log")
INSTALLED=yes
if ! apt_get install --no-install-recommends "$deb" >"$WORK/install.log" 2>&1; then
  if grep -qE '(Failed|Unable) to fetch' "$WORK/install.log"; then
    echo "SKIP: the package's dependencies cannot be downloaded here"
    exit 77
  fi
  fail "apt-get install: $(tail -n5 "$WORK/install.log")"
fi
dpkg -L sumvane >"$WORK/files"

[ "$(sumvane-cli --version)" = "sumvane-cli $version" ] || fail "sumvane-cli --version"
[ "$(printf abc | sumvane-cli -a md5)" = "900150983cd24fb0d6963f7d28e17f72  -" ] ||
  fail "the installed sumvane-cli"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY sumvane --version)" = "Sumvane $version" ] ||
  fail "sumvane --version"
if command -v man >/dev/null; then
  man -w sumvane-cli | grep -q '^/usr/share/man/man1/sumvane-cli.1.gz$' || fail "man sumvane-cli"
fi

# Started by the name the desktop entry uses, it finds its language pack and help beside
# itself, shows its window and quits cleanly.
start_x
fresh_user en_GB.UTF-8
start_app sumvane
window=$(main_window)
# Docks match the window to its entry by its X11 class, which the entry names.
wm_class="$(xprop -id "$window" WM_CLASS)"
entry_class="$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/example.morvandel.Sumvane.desktop)"
[ "$wm_class" = "WM_CLASS(STRING) = \"sumvane\", \"$entry_class\"" ] ||
  fail "the window's class ($wm_class) is not the entry's StartupWMClass ($entry_class)"
quit_and_expect_success "$window"

apt_get remove sumvane >"$WORK/remove.log" 2>&1 || fail "apt-get remove: $(tail -n5 "$WORK/remove.log")"
while read -r path; do
  # Folders the system shares (/usr/share/applications …) stay; the package's own go.
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == /usr/lib/sumvane* ]] ||
    [[ "$path" == /usr/share/doc/sumvane* ]]; }; then
    fail "apt-get remove left $path"
  fi
done <"$WORK/files"
purge_all >"$WORK/purge.log" 2>&1 ||
  fail "apt-get purge: $(tail -n5 "$WORK/purge.log")"
INSTALLED=""
if dpkg -s sumvane >/dev/null 2>&1; then
  fail "dpkg still knows sumvane after the purge"
fi
echo "PASS"
