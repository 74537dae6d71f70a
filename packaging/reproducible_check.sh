#!/usr/bin/env bash
# Shows that the package is reproducible: the committed sources are cloned into two folders of
# different names and lengths, `./package` runs in each from scratch, and the two .deb files
# must be byte-identical. Two full builds take minutes, so this is not part of ./test.
#   packaging/reproducible_check.sh [commit]   (HEAD when none is named)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
commit="${1:-HEAD}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# No compiler cache: each build compiles its own objects.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
debs=()
for checkout in "$work/a" "$work/second-checkout/with a longer path"; do
  mkdir -p "$(dirname "$checkout")"
  git clone -q --no-hardlinks "$root" "$checkout"
  git -C "$checkout" checkout -q "$(git -C "$root" rev-parse "$commit")"
  echo "==> ./package in $checkout"
  (cd "$checkout" && ./package >"$checkout.log" 2>&1) || { tail -n 30 "$checkout.log"; exit 1; }
  debs+=("$(echo "$checkout"/build-package/sumvane_*.deb)")
done
sha256sum "${debs[@]}"
if cmp "${debs[0]}" "${debs[1]}"; then
  echo "PASS: the two packages are byte-identical"
else
  for deb in "${debs[@]}"; do
    mkdir -p "$deb.x" && dpkg-deb -R "$deb" "$deb.x"
  done
  diff -r "${debs[0]}.x" "${debs[1]}.x" | head -n 20 || true
  echo "FAIL: the two packages differ"
  exit 1
fi
