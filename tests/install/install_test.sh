#!/usr/bin/env bash
# Installs into a temporary prefix, checks the layout, and starts the installed program, which
# finds its language pack and help files in share/sumvane from its own folder lib/sumvane.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for path in lib/sumvane/Sumvane lib/sumvane/pagelight share/sumvane/Sumvane.lang \
            share/sumvane/Sumvane_2057.help share/sumvane/Sumvane_1041.help bin/sumvane \
            lib/sumvane/sumvane-cli bin/sumvane-cli share/man/man1/sumvane-cli.1 \
            share/man/man1/sumvane.1 share/bash-completion/completions/sumvane-cli \
            share/zsh/vendor-completions/_sumvane-cli share/doc/sumvane/copyright; do
  [ -e "$prefix/$path" ] || fail "$path is not installed"
done
[ -L "$prefix/bin/sumvane" ] || fail "bin/sumvane is not a link"
# Only programs in the program folder: what does not depend on the architecture is shared.
others="$(find "$prefix/lib/sumvane" -type f ! -name Sumvane ! -name pagelight ! -name sumvane-cli)"
[ -z "$others" ] || fail "data in the program folder: $others"
[ -L "$prefix/bin/sumvane-cli" ] || fail "bin/sumvane-cli is not a link"
# The command-line program runs through its link and needs no GUI library.
[ "$(printf abc | "$prefix/bin/sumvane-cli" -a md5)" = "900150983cd24fb0d6963f7d28e17f72  -" ] ||
  fail "the installed sumvane-cli"
if readelf -d "$prefix/lib/sumvane/sumvane-cli" | grep 'NEEDED.*\(libQt\|libX11\|libxcb\|libGL\)'; then
  fail "sumvane-cli links a GUI library"
fi

# The entry, the icon in every size and the software-centre record carry the program's id, which
# is also the app id of its Wayland windows.
id="example.morvandel.Sumvane"
entry="$prefix/share/applications/$id.desktop"
for size in 16 22 24 32 48 64 128; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "the ${size}x$size icon"
done
grep -q "^Icon=$id\$" "$entry" || fail "the entry's icon"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo's entry"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$metainfo" || fail "the metainfo does not validate"
fi
grep -q '^Exec=sumvane %f$' "$entry" || fail "desktop entry"
# Checksum lists open for verifying: an action of the entry, and a hidden entry for the list type.
grep -q '^Exec=sumvane --verify %f$' "$entry" ||
  fail "the verify action"
grep -q '^MimeType=text/x-checksum-list;$' "$prefix/share/applications/$id.Verify.desktop" ||
  fail "the verify entry"
grep -q '<glob pattern="\*.sha256"/>' "$prefix/share/mime/packages/sumvane-checksum-lists.xml" ||
  fail "the checksum-list type"
# Which of our entries a desktop picks for a type, as GLib's file managers ask (`gio open`): the
# hidden Verify entry for checksum lists, and none of ours for folders or unknown files. Only the
# installed prefix is searched, and its programs are on PATH (GLib drops entries it cannot run).
update-desktop-database "$prefix/share/applications"
update-mime-database "$prefix/share/mime"
mime_env=(env -i HOME="$prefix/home" XDG_DATA_HOME="$prefix/home/data"
  XDG_CONFIG_HOME="$prefix/home/config" XDG_DATA_DIRS="$prefix/share" PATH="$prefix/bin:/usr/bin:/bin")
# Each case: its name, the type, the first line `gio mime` prints (a pattern: GLib quotes the type
# in the locale's quotation marks).
mime_cases=(
  "checksum lists open for verifying|text/x-checksum-list|Default application for ?text/x-checksum-list?: $id.Verify.desktop"
  "folders stay with the file manager|inode/directory|No default applications for ?inode/directory?"
  "unknown files are not claimed|application/octet-stream|No default applications for ?application/octet-stream?"
)
for mime_case in "${mime_cases[@]}"; do
  IFS='|' read -r name type expected <<<"$mime_case"
  handlers="$("${mime_env[@]}" LC_ALL=C.UTF-8 gio mime "$type")"
  # shellcheck disable=SC2053  # the expected line is a pattern
  [[ "$(head -n1 <<<"$handlers")" == $expected ]] || fail "$name: $handlers"
  if [ "$type" != text/x-checksum-list ] && grep -q "$id" <<<"$handlers"; then
    fail "$name: $handlers"
  fi
done

if command -v desktop-file-validate >/dev/null; then
  for name in "$id" "$id.Verify"; do
    desktop-file-validate "$prefix/share/applications/$name.desktop" || fail "$name.desktop"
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
