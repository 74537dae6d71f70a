#!/usr/bin/env bash
# Installs into a temporary prefix, checks the layout, and starts the installed program.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for path in lib/sumvane/Sumvane lib/sumvane/pagelight lib/sumvane/Sumvane.lang \
            lib/sumvane/Sumvane_2057.help lib/sumvane/Sumvane_1041.help bin/sumvane \
            share/applications/sumvane.desktop share/icons/hicolor/128x128/apps/sumvane.png \
            lib/sumvane/sumvane-cli bin/sumvane-cli share/man/man1/sumvane-cli.1; do
  [ -e "$prefix/$path" ] || fail "$path is not installed"
done
[ -L "$prefix/bin/sumvane" ] || fail "bin/sumvane is not a link"
[ -L "$prefix/bin/sumvane-cli" ] || fail "bin/sumvane-cli is not a link"
# The command-line program runs through its link and needs no GUI library.
[ "$(printf abc | "$prefix/bin/sumvane-cli" -a md5)" = "900150983cd24fb0d6963f7d28e17f72  -" ] ||
  fail "the installed sumvane-cli"
if readelf -d "$prefix/lib/sumvane/sumvane-cli" | grep 'NEEDED.*\(libQt\|libX11\|libxcb\|libGL\)'; then
  fail "sumvane-cli links a GUI library"
fi

grep -q '^Exec=sumvane %f$' "$prefix/share/applications/sumvane.desktop" || fail "desktop entry"
# Checksum lists open for verifying: an action of the entry, and a hidden entry for the list type.
grep -q '^Exec=sumvane --verify %f$' "$prefix/share/applications/sumvane.desktop" ||
  fail "the verify action"
grep -q '^MimeType=text/x-checksum-list;$' "$prefix/share/applications/sumvane-verify.desktop" ||
  fail "the verify entry"
grep -q '<glob pattern="\*.sha256"/>' "$prefix/share/mime/packages/sumvane-checksum-lists.xml" ||
  fail "the checksum-list type"
if command -v desktop-file-validate >/dev/null; then
  for entry in sumvane sumvane-verify; do
    desktop-file-validate "$prefix/share/applications/$entry.desktop" || fail "$entry.desktop"
  done
fi

# Started through the link, it runs: it is still running when timeout stops it.
home="$prefix/home"
mkdir -p "$home"
code=0
HOME="$home" LANG=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen timeout -s TERM 3 "$prefix/bin/sumvane" \
  >/dev/null 2>&1 || code=$?
[ "$code" = 124 ] || fail "the installed program ended with $code instead of running"
echo "PASS"
