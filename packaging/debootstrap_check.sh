#!/usr/bin/env bash
# The package on a clean system: a minimal Debian made with debootstrap, where
# `apt-get install ./sumvane_*.deb` must pull in everything the programs need. Then sumvane-cli
# runs, `gio mime inode/directory` shows that folders are not Sumvane's, and the window opens
# once under a private Xvfb. Needs root and the network, and takes minutes: not part of ./test.
#   packaging/debootstrap_check.sh [package.deb]   (build-package/sumvane_*.deb when none is named)
#   DEBOOTSTRAP_SUITE and DEBOOTSTRAP_MIRROR choose another release or mirror.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deb="${1:-$(echo "$root"/build-package/sumvane_*.deb)}"
[ -f "$deb" ] || { echo "no package: run ./package first" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "debootstrap needs root" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "debootstrap is not installed" >&2; exit 1; }
suite="${DEBOOTSTRAP_SUITE:-bookworm}" mirror="${DEBOOTSTRAP_MIRROR:-http://deb.debian.org/debian}"

chroot_dir="$(mktemp -d)"
chmod 755 "$chroot_dir"  # apt downloads as its own user
cleanup() {
  if mountpoint -q "$chroot_dir/proc"; then umount "$chroot_dir/proc"; fi
  rm -rf "$chroot_dir"
}
trap cleanup EXIT
in_chroot() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

echo "==> debootstrap $suite (minbase)"
debootstrap --variant=minbase "$suite" "$chroot_dir" "$mirror" >"$chroot_dir.log" 2>&1 ||
  { tail -n 20 "$chroot_dir.log"; rm -f "$chroot_dir.log"; exit 1; }
rm -f "$chroot_dir.log"
mount -t proc proc "$chroot_dir/proc"
cp "$deb" "$chroot_dir/tmp/"
echo "==> apt-get install ./$(basename "$deb")"
in_chroot apt-get update -qq
in_chroot env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" |
  grep -E '^(The following NEW|Setting up sumvane|[0-9]+ upgraded)'
# What the checks below use, and what a desktop has that keeps the list of handlers of each type
# (desktop-file-utils, shared-mime-info); the package itself does not need them.
in_chroot env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  libglib2.0-bin desktop-file-utils shared-mime-info xvfb xauth xdotool >/dev/null

echo "==> sumvane-cli"
in_chroot sumvane-cli --version
printf abc | in_chroot sumvane-cli -a sha256

echo "==> gio mime inode/directory"
in_chroot gio mime inode/directory
if in_chroot gio mime inode/directory | grep -q Sumvane; then
  echo "FAIL: Sumvane claims folders" >&2
  exit 1
fi
in_chroot gio mime text/x-checksum-list

echo "==> the window"
# The program is started by the name its entry uses; its window is waited for, then it is ended
# (quitting from the menu asks a question first) and waited for.
in_chroot sh -c '
  xvfb-run -a sh -c "
    sumvane & app=\$!
    window=\$(timeout 60 xdotool search --sync --onlyvisible --name \"^Sumvane\" | head -n1)
    echo \"window: \$(xdotool getwindowname \$window)\"
    kill \$app
    wait \$app; echo \"ended by SIGTERM: exit status \$?\"
  "'
echo "PASS"
