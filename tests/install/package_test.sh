#!/usr/bin/env bash
# Packs the built tree with debian/ into a Debian package and checks what it holds: the installed
# layout under /usr, the control fields with the libraries' packages computed, compressed
# documents, a changelog of this version, and lintian without errors (when installed).
#   package_test.sh <build folder> <version>
set -euo pipefail
build="$1" version="$2"
for tool in dh dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$(dirname "$0")/pack_built_tree.sh" "$build" "$work" >"$work/pack.log" 2>&1 ||
  { cat "$work/pack.log" >&2; fail "packing"; }
debs=("$work"/sumvane_"$version"_*.deb)
[ -f "${debs[0]}" ] || fail "no sumvane_${version}_*.deb: $(ls "$work")"
deb="${debs[0]}"

dpkg-deb -c "$deb" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}' | sed 's|^\./|/|' >"$work/contents"
id="example.morvandel.Sumvane"
expected=(
  /usr/lib/sumvane/Sumvane /usr/lib/sumvane/pagelight /usr/lib/sumvane/sumvane-cli
  /usr/share/sumvane/Sumvane.lang /usr/share/sumvane/Sumvane_2057.help
  /usr/share/sumvane/Sumvane_1041.help
  "/usr/bin/sumvane -> ../lib/sumvane/Sumvane" "/usr/bin/sumvane-cli -> ../lib/sumvane/sumvane-cli"
  "/usr/share/applications/$id.desktop" "/usr/share/applications/$id.Verify.desktop"
  /usr/share/mime/packages/sumvane-checksum-lists.xml "/usr/share/metainfo/$id.metainfo.xml"
  /usr/share/man/man1/sumvane-cli.1.gz /usr/share/man/man1/sumvane.1.gz
  /usr/share/bash-completion/completions/sumvane-cli /usr/share/zsh/vendor-completions/_sumvane-cli
  /usr/share/doc/sumvane/copyright /usr/share/doc/sumvane/changelog.gz
)
for size in 16 22 24 32 48 64 128; do
  expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
# Nothing of the build or the tests comes along, and nothing outside /usr.
if grep -vE '^/usr/(lib/sumvane|bin|share)/' "$work/contents" | grep -v '/$'; then
  fail "files outside the installed layout"
fi
grep -E 'test|fuzz|bench|\.a$|\.h$' "$work/contents" && fail "build or test files are packed"

dpkg-deb -f "$deb" Package Version Section Priority Depends >"$work/control"
grep -qx "Package: sumvane" "$work/control" || fail "package name"
grep -qx "Version: $version" "$work/control" || fail "version"
grep -qx "Section: utils" "$work/control" || fail "section"
grep -qx "Priority: optional" "$work/control" || fail "priority"
# dpkg-shlibdeps found the libraries the programs link, with their versions.
for library in libc6 libqt6widgets6 libqt6core6 libssl3 libarchive13 qt6-qpa-plugins; do
  grep -qE "^Depends: (.*, )?$library( |,|$)" "$work/control" ||
    fail "Depends lacks $library: $(cat "$work/control")"
done

# The top entry of the changelog is this version: a package of a new version whose changelog
# was not updated shows here.
dpkg-deb -x "$deb" "$work/root"
zcat "$work/root/usr/share/doc/sumvane/changelog.gz" | head -n1 |
  grep -q "^sumvane ($version) " || fail "the changelog's top entry is not $version"
# The package, its AppStream record and its screenshots name the same maintainer and web address.
metainfo="$work/root/usr/share/metainfo/$id.metainfo.xml"
homepage="$(dpkg-deb -f "$deb" Homepage)"
address="$(dpkg-deb -f "$deb" Maintainer | sed 's/.*<\(.*\)>.*/\1/')"
grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" || fail "the metainfo's homepage"
grep -qF "<update_contact>$address</update_contact>" "$metainfo" || fail "the metainfo's contact"
if grep -o '<image>[^<]*' "$metainfo" | grep -vF "<image>$homepage"; then
  fail "screenshots outside $homepage"
fi

# Installed-Size is what the files take, within the rounding of each to whole KiB.
stated="$(dpkg-deb -f "$deb" Installed-Size)"
used="$(find "$work/root" -type f -printf '%s\n' | awk '{sum += $1} END {print int(sum / 1024)}')"
files="$(find "$work/root" | wc -l)"
[ "$stated" -ge "$used" ] && [ "$stated" -le $((used + files)) ] ||
  fail "Installed-Size $stated KiB, the files take $used KiB"
[ "$(printf abc | "$work/root/usr/bin/sumvane-cli" -a md5)" = "900150983cd24fb0d6963f7d28e17f72  -" ] ||
  fail "the packed sumvane-cli"

if command -v lintian >/dev/null; then
  lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }
  sed 's/^/  lintian: /' "$work/lintian.log"
fi
echo "PASS"
