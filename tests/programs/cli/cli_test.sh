#!/usr/bin/env bash
# sumvane-cli output compared byte for byte with the GNU tools and OpenSSL, and its checks of
# lists from those tools, from its own --sfv and --result-text output and from the window's Save.
set -uo pipefail
cli="$(realpath "$1")"
export LC_ALL=C.UTF-8
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs a command, keeping its stdout, stderr and exit status in $work/<tag>.{out,err,rc}.
run() {
  local tag="$1"; shift
  "$@" >"$work/$tag.out" 2>"$work/$tag.err"
  echo $? >"$work/$tag.rc"
}
# The same with the program's name taken out of messages, to compare tools with each other.
same_run() {
  local what="$1" a="$2" b="$3"
  local plain="s/^[a-z0-9]+sum: |^sumvane-cli: /P: /; s/^Try '[a-z0-9-]+ --help'/Try 'P --help'/"
  sed -E "$plain" "$work/$a.err" >"$work/$a.err.plain"
  sed -E "$plain" "$work/$b.err" >"$work/$b.err.plain"
  cmp -s "$work/$a.out" "$work/$b.out" || { fail "$what: output differs"; diff "$work/$a.out" "$work/$b.out" | head -20 >&2; }
  cmp -s "$work/$a.err.plain" "$work/$b.err.plain" || { fail "$what: messages differ"; diff "$work/$a.err.plain" "$work/$b.err.plain" | head -20 >&2; }
  cmp -s "$work/$a.rc" "$work/$b.rc" || fail "$what: exit $(cat "$work/$a.rc") vs $(cat "$work/$b.rc")"
}

# Files whose names GNU tools write specially, and sizes around the 1 MiB block.
files="$work/files"
mkdir -p "$files"
cd "$files" || exit 1
names=("plain.txt" "with space" "*star" 'back\slash' $'new\nline' $'bad\xffname' "comma,name"
       $'car\rriage' "empty" "big")
i=0
for name in "${names[@]}"; do printf 'content %d' "$i" >"$name"; i=$((i + 1)); done
: >empty
head -c $((1024 * 1024 + 7)) /dev/urandom >big

# --- every output form against the tool that writes it ------------------------------------
for tool in md5sum sha1sum sha224sum sha256sum sha384sum sha512sum; do
  algorithm="${tool%sum}"
  run gnu "$tool" -- "${names[@]}";        run ours "$cli" -a "$algorithm" -- "${names[@]}"
  same_run "$tool" gnu ours
  run gnu "$tool" --tag -- "${names[@]}";  run ours "$cli" -a "$algorithm" --tag -- "${names[@]}"
  same_run "$tool --tag" gnu ours
done
# SHA-256 is the default; standard input as "-" and as no file at all.
run gnu sha256sum -- "${names[@]}";  run ours "$cli" -j 3 -- "${names[@]}"
same_run "default algorithm with -j 3" gnu ours
run gnu sha256sum - <big;  run ours "$cli" - <big;  same_run "standard input" gnu ours
run gnu sha256sum <big;    run ours "$cli" <big;    same_run "no file given" gnu ours

# Options scripts pass to the GNU tools, on names they write specially.
# name | tool | algorithm | options before the names
while IFS='|' read -r what tool algorithm args; do
  [ -n "$what" ] || continue
  # shellcheck disable=SC2086
  run gnu "$tool" $args -- "${names[@]}";  run ours "$cli" -a "$algorithm" $args -- "${names[@]}"
  same_run "$what" gnu ours
done <<'CASES'
binary mode marks lines with a star|md5sum|md5|-b
the last of binary and text counts|sha1sum|sha1|-b -t
tagged lines in binary mode|sha256sum|sha256|--tag --binary
NUL-ended lines keep names unescaped|sha512sum|sha512|-z
NUL-ended tagged lines in binary mode|md5sum|md5|-zb --tag
BLAKE2b under its GNU name and full length|b2sum|blake2b|-l 512
BLAKE2b tagged|b2sum|blake2b|--tag
text mode with tags is a usage error|md5sum|md5|--tag -t
binary mode while checking is a usage error|md5sum|md5|-c -b
NUL-ended lines while checking is a usage error|md5sum|md5|-c -z
an unknown option is a usage error|md5sum|md5|--bogus
CASES

# SHA3 (and BLAKE2) against OpenSSL, file by file through standard input.
for algorithm in sha3-224 sha3-256 sha3-384 sha3-512 blake2b-512 blake2s-256; do
  openssl_name="$algorithm"
  case "$algorithm" in blake2b-512) openssl_name=blake2b512 ;; blake2s-256) openssl_name=blake2s256 ;; esac
  for name in "${names[@]}"; do
    expected="$(openssl dgst -"$openssl_name" -r <"$name" | cut -d' ' -f1)"
    [ -n "$expected" ] || { fail "openssl has no $algorithm"; break; }
    got="$("$cli" -a "$algorithm" --result-text -- "$name" | tr -d '\r')"
    [ "${got##*,}" = "$expected" ] || fail "$algorithm of '$name': ${got##*,} vs $expected"
  done
  line="$("$cli" -a "$algorithm" -- plain.txt)"
  [ "$line" = "$(openssl dgst -"$openssl_name" -r <plain.txt | cut -d' ' -f1)  plain.txt" ] ||
    fail "$algorithm GNU line: $line"
done
tag_line="$("$cli" -a sha3-256 --tag plain.txt)"
[ "$tag_line" = "SHA3-256 (plain.txt) = $(openssl dgst -sha3-256 -r <plain.txt | cut -d' ' -f1)" ] ||
  fail "SHA3 tag line: $tag_line"

# SFV and the window's text: fixed forms, names with line breaks kept on one line.
crc="$(python3 -c 'import sys, zlib; print("%08X" % zlib.crc32(open(sys.argv[1], "rb").read()))' plain.txt)"
[ "$("$cli" --sfv plain.txt)" = "plain.txt $crc" ] || fail "SFV line"
printf 'plain.txt,%s\r\n' "$(sha256sum plain.txt | cut -c1-64)" >"$work/expected.txt"
"$cli" --result-text plain.txt | cmp -s - "$work/expected.txt" || fail "result text line"
[ "$("$cli" --result-text $'new\nline' | wc -l)" = 1 ] || fail "a newline split a result-text line"

# --- errors: folders, FIFOs, unreadable and missing files ------------------------------------
mkdir -p "$work/dir"
run gnu sha256sum -- plain.txt "$work/dir" missing empty
run ours "$cli" -- plain.txt "$work/dir" missing empty
same_run "folder without -r and a missing file" gnu ours
# Named explicitly, FIFOs and devices are read to their end like standard input.
mkfifo "$work/fifo"
# The writer gives up after a while and holds no output open, so a reader that never opens the
# FIFO fails the comparison instead of hanging the test.
feed_fifo() { timeout 20 sh -c 'printf "through a pipe" >"$1"' sh "$work/fifo" </dev/null >/dev/null 2>&1 & }
feed_fifo
run gnu timeout 20 sha256sum -- "$work/fifo" plain.txt /dev/null
feed_fifo
run ours timeout 20 "$cli" -- "$work/fifo" plain.txt /dev/null
wait
same_run "a FIFO and a device named on the command line" gnu ours
# Walking a folder, a FIFO is reported and never waited on.
mkdir -p "$work/walk" && mkfifo "$work/walk/fifo" && cp plain.txt "$work/walk/"
run ours timeout 20 "$cli" -r -- "$work/walk"
[ "$(cat "$work/ours.rc")" = 1 ] || fail "a FIFO under -r: exit $(cat "$work/ours.rc") (124 means it waited)"
grep -q "fifo': not a regular file\|fifo: not a regular file" "$work/ours.err" || fail "FIFO message: $(cat "$work/ours.err")"
grep -q "  $work/walk/plain.txt$" "$work/ours.out" || fail "the file beside the FIFO was not hashed"
# Standard input named twice is read once, in order, through a file and through a pipe.
run gnu sha256sum - plain.txt - <big;  run ours "$cli" -j 4 - plain.txt - <big
same_run "standard input named twice" gnu ours
cat big | sha256sum - - >"$work/gnu.out";  cat big | "$cli" -j 4 - - >"$work/ours.out"
cmp -s "$work/gnu.out" "$work/ours.out" || fail "standard input named twice through a pipe: $(cat "$work/ours.out")"
if command -v setpriv >/dev/null; then
  cp plain.txt "$work/secret"; chmod 600 "$work/secret"; chmod 755 "$work"
  run ours setpriv --reuid=65534 --regid=65534 --clear-groups "$cli" "$work/secret"
  grep -q "Permission denied" "$work/ours.err" || fail "unreadable file: $(cat "$work/ours.err")"
fi
run ours "$cli" --help
[ "$(cat "$work/ours.rc")" = 0 ] && grep -q -- "--ignore-missing" "$work/ours.out" || fail "--help"
for usage in "--bogus" "-a nope" "-j 0" "--quiet plain.txt" "-c --tag" "--sfv -a md5" \
  "-a blake2b -l 12" "-a blake2b -l 256" "-a md5 -l 512" "--relative-to-list plain.txt"; do
  # shellcheck disable=SC2086
  run ours "$cli" $usage </dev/null
  [ "$(cat "$work/ours.rc")" = 1 ] && [ ! -s "$work/ours.out" ] || fail "usage error '$usage' exited $(cat "$work/ours.rc")"
done

# --- folders: -r in the window's order, -L, -j keeps the order -------------------------------
tree="$work/tree"
mkdir -p "$tree/B" "$tree/a/deep" "$tree/elsewhere"
printf 1 >"$tree/c.txt"; printf 2 >"$tree/B/x"; printf 3 >"$tree/a/deep/y"; printf 4 >"$tree/A.txt"
printf 5 >"$tree/elsewhere/z"; ln -s "$tree/elsewhere" "$tree/link"; ln -s "$tree" "$tree/elsewhere/loop"
expected_order="$tree/a/deep/y
$tree/A.txt
$tree/B/x
$tree/c.txt
$tree/elsewhere/z"
[ "$("$cli" -r "$tree" | cut -c67-)" = "$expected_order" ] || fail "-r order: $("$cli" -r "$tree" | cut -c67-)"
[ "$("$cli" -rL -j 1 "$tree" | cut -c67- | grep -c 'link/z')" = 1 ] || fail "-L did not enter the linked folder once"
for i in $(seq 1 300); do printf '%d' "$i" >"$tree/B/n$i"; done
[ "$("$cli" -r -j 1 "$tree" | sha256sum)" = "$("$cli" -r -j 4 "$tree" | sha256sum)" ] ||
  fail "-j 4 changed the order"

# --- checking lists: verdicts the GNU tools give on the same small fixtures -------------------
verdicts="$work/verdicts"
mkdir -p "$verdicts/sub"
cd "$verdicts" || exit 1
printf x >c; printf y >'*c'; printf z >' c'; printf g >sub/g
md5_of() { md5sum <"$1" | cut -c1-32; }
md5sum c >md5.list
md5sum c '*c' ' c' | sed 's/  / /' >one-space.list
md5sum sub/g >sub/g.md5
md5sum - <c >dash.list
printf '\xef\xbb\xbf%s  c\n' "$(md5_of c)" >bom.list
{ md5sum c; printf '%s *c\n' "$(md5_of c)"; printf '%s c\n' "$(md5_of c)"; } >mixed-form.list
{ echo '# made by hand'; echo '  # indented, so no comment'; md5sum c; } >comments.list
printf 'MD5 (c) = %s\n' "$(md5_of c)" >tagged.md5
printf 'c %s\n' "$(python3 -c 'import zlib; print("%08X" % zlib.crc32(b"x"))')" >crc.sfv
printf '%s  nothere\n' "$(md5_of c)" >missing.list
printf '%s  c/below\n' "$(md5_of c)" >below-a-file.list
# name | tool | algorithm | standard input | arguments after -c
while IFS='|' read -r what tool algorithm input args; do
  [ -n "$what" ] || continue
  # shellcheck disable=SC2086
  run gnu "$tool" -c $args <"$input"
  # shellcheck disable=SC2086
  run ours "$cli" -a "$algorithm" -c $args <"$input"
  same_run "$what" gnu ours
done <<'CASES'
a list of another algorithm checks nothing and fails|sha256sum|sha256|/dev/null|md5.list
the same with every line reported|sha256sum|sha256|/dev/null|--warn md5.list
only tagged lines of another algorithm|sha1sum|sha1|/dev/null|tagged.md5
SFV lines are no MD5 lines|md5sum|md5|/dev/null|--warn crc.sfv
a one-space list keeps a leading star or space|md5sum|md5|/dev/null|one-space.list
one-space lines among two-column ones are improper under strict|md5sum|md5|/dev/null|--strict --warn mixed-form.list
hash comments are skipped even under strict|md5sum|md5|/dev/null|--strict --warn comments.list
a byte-order mark is improper under strict|md5sum|md5|/dev/null|--strict bom.list
status stays silent when nothing was verified|md5sum|md5|/dev/null|--status --ignore-missing missing.list
nothing verified without status|md5sum|md5|/dev/null|--ignore-missing missing.list
a name below a file is not missing|md5sum|md5|/dev/null|--ignore-missing below-a-file.list
a dash in a list is standard input|md5sum|md5|c|dash.list
the list itself through /dev/stdin|md5sum|md5|md5.list|/dev/stdin
a list in a folder names files relative to the current folder|md5sum|md5|/dev/null|sub/g.md5
CASES
printf 'changed' >'*c'
run gnu md5sum -c one-space.list;  run ours "$cli" -a md5 -c one-space.list
same_run "a changed star file in a one-space list" gnu ours
run gnu md5sum -c <(cat md5.list);  run ours "$cli" -a md5 -c <(cat md5.list)
sed -i 's#/dev/fd/[0-9]*#/dev/fd/N#' "$work/gnu.out" "$work/gnu.err" "$work/ours.out" "$work/ours.err"
same_run "a list through process substitution" gnu ours
# A list longer than the window of lines checked at once, with damaged lines between them, through
# a pipe: the verdicts and warnings come out in the list's order.
line_c="$(md5sum c)";  line_star="$(md5sum '*c')"
for i in $(seq 1 12000); do
  case $((i % 1000)) in 0) echo "damaged line $i" ;; 1) echo "$line_star" ;; *) echo "$line_c" ;; esac
done >long.list
run gnu md5sum -c --warn /dev/stdin <long.list;  run ours "$cli" -a md5 -c --warn /dev/stdin <long.list
same_run "a long list with damaged lines through a pipe" gnu ours
# A NUL cuts a name short: no file can have the name the line gives, so the line is improper.
printf '%s  c\0junk\n' "$(md5_of c)" >nul.list
run ours "$cli" -a md5 -c nul.list
[ "$(cat "$work/ours.rc")" = 1 ] && [ ! -s "$work/ours.out" ] &&
  grep -q "no properly formatted checksum lines found" "$work/ours.err" || fail "a name with a NUL: $(cat "$work/ours.out" "$work/ours.err")"
# The window's rule, names relative to the list's folder, on request.
(cd sub && md5sum g >here.md5)
(cd / && "$cli" -c --status --relative-to-list "$verdicts/sub/here.md5") || fail "--relative-to-list"
cd "$files" || exit 1

# --- checking lists: one file corrupted, one missing ----------------------------------------
check="$work/check"
mkdir -p "$check"
cd "$check" || exit 1
for name in "${names[@]}"; do cp "$files/$name" "$name"; done
cp "$files/big" big
for tool in md5sum sha1sum sha256sum sha512sum; do
  "$tool" -- "${names[@]}" >"$tool.list"
  "$tool" --tag -- "${names[@]}" >"$tool.tag"
done
"$cli" --sfv -- plain.txt "with space" "*star" "comma,name" empty big >our.sfv
"$cli" -a md5 --result-text -- "${names[@]}" >our.txt
# The window saves absolute paths with CR LF.
for name in plain.txt "with space" big; do
  printf '%s,%s\r\n' "$check/$name" "$(md5sum <"$name" | cut -c1-32)"
done >window.txt
printf 'corrupted' >plain.txt
rm -- "with space"
printf 'not a checksum line\n' >>sha256sum.list

for list in md5sum.list sha1sum.list sha256sum.list sha512sum.list md5sum.tag sha256sum.tag; do
  tool="${list%%.*}"
  for opts in "" "--quiet" "--status" "--warn" "--strict" "--ignore-missing"; do
    # shellcheck disable=SC2086
    run gnu "$tool" -c $opts "$list"
    # shellcheck disable=SC2086
    run ours "$cli" -c $opts "$list"
    same_run "-c $opts $list" gnu ours
  done
done
# A list on standard input, an empty list and one without a checksum line.
run gnu md5sum -c - <md5sum.list;  run ours "$cli" -c - <md5sum.list
same_run "-c of standard input" gnu ours
: >empty.list
printf 'nothing here\n' >junk.list
run gnu sha256sum -c empty.list junk.list;  run ours "$cli" -c empty.list junk.list
same_run "-c of lists without checksum lines" gnu ours
run ours "$cli" -c our.sfv
printf '%s\n' "plain.txt: FAILED" "with space: FAILED open or read" "*star: OK" "comma,name: OK" \
  "empty: OK" "big: OK" | cmp -s - "$work/ours.out" || fail "-c of our SFV: $(cat "$work/ours.out")"
[ "$(cat "$work/ours.rc")" = 1 ] || fail "-c of our SFV exited $(cat "$work/ours.rc")"
# The result text has no escapes: names with line breaks were written with U+FFFD instead.
run ours "$cli" -c our.txt
printf '%s\n' "plain.txt: FAILED" "with space: FAILED open or read" "*star: OK" 'back\slash: OK' \
  $'new\xef\xbf\xbdline: FAILED open or read' $'bad\xffname: OK' "comma,name: OK" \
  $'car\xef\xbf\xbdriage: FAILED open or read' "empty: OK" "big: OK" |
  cmp -s - "$work/ours.out" || fail "-c of our result text: $(cat "$work/ours.out")"
run ours "$cli" -c window.txt
printf '%s\n' "$check/plain.txt: FAILED" "$check/with space: FAILED open or read" "$check/big: OK" |
  cmp -s - "$work/ours.out" || fail "-c of the window's text: $(cat "$work/ours.out")"
# All well: exit 0; a list in another folder names files relative to itself.
cd "$work" || exit 1
run ours "$cli" -c --ignore-missing --relative-to-list check/md5sum.tag
grep -q "big: OK" "$work/ours.out" || fail "a list in another folder: $(cat "$work/ours.out")"
"$cli" -c --status --relative-to-list "$files/../check/our.sfv" 2>/dev/null && fail "a corrupted file passed"
(cd "$files" && "$cli" -a sha512 -- big empty >"$work/fine.sha512") && "$cli" -c --status --relative-to-list "$files/../files/../fine.sha512" 2>/dev/null
[ $? = 1 ] || fail "a list outside the files' folder passed"
mv "$work/fine.sha512" "$files/" && "$cli" -c --status --relative-to-list "$files/fine.sha512" || fail "a good list failed"

# --- checking lists of several claims and several algorithms ------------------------------------
claims="$work/claims"
mkdir -p "$claims"
cd "$claims" || exit 1
printf abc >alpha.iso; printf abc >beta.iso
head -c $((3 * 1024 * 1024 + 5)) /dev/urandom >big1; head -c $((2 * 1024 * 1024)) /dev/urandom >big2
zeros=0000000000000000000000000000000000000000000000000000000000000000
# One file named twice: every line is a verdict of its own, as sha256sum gives them.
{ echo "$zeros  alpha.iso"; sha256sum alpha.iso; } >wrong-then-right.sha256
{ sha256sum alpha.iso; echo "$zeros  alpha.iso"; } >right-then-wrong.sha256
{ sha256sum alpha.iso; sha256sum alpha.iso; } >twice-right.sha256
for list in wrong-then-right.sha256 right-then-wrong.sha256 twice-right.sha256; do
  run gnu sha256sum -c "$list";  run ours "$cli" -c "$list"
  same_run "-c of $list" gnu ours
done
# Tagged lines of several algorithms, each checked with its own, as cksum checks them; the file
# of the SHA512 line damaged.
{ sha256sum --tag alpha.iso; sha512sum --tag beta.iso; b2sum --tag big1; } >CHECKSUMS
printf abd >beta.iso
run gnu cksum -c CHECKSUMS;  run ours "$cli" -c CHECKSUMS
same_run "-c of a list of three algorithms, one file damaged" gnu ours
[ "$(cat "$work/ours.rc")" = 1 ] || fail "a damaged file of a mixed list passed"
printf abc >beta.iso
run gnu cksum -c CHECKSUMS;  run ours "$cli" -c CHECKSUMS
same_run "-c of a list of three algorithms, all intact" gnu ours
# Untagged values of a length several algorithms share, in a list whose name says nothing:
# every algorithm of that length is tried, so BLAKE2b-512 values are not taken for SHA-512.
b2sum big1 big2 >checksums.txt
run gnu b2sum -c checksums.txt;  run ours "$cli" -c checksums.txt
same_run "-c of untagged BLAKE2b-512 values" gnu ours
printf x >>big2
run gnu b2sum -c checksums.txt;  run ours "$cli" -c checksums.txt
same_run "-c of untagged BLAKE2b-512 values, one file damaged" gnu ours
# A line whose algorithm cannot be computed here (OpenSSL without its digests) is not checked,
# and the check fails; the others are still checked.
printf 'openssl_conf = init\n[init]\nproviders = p\n[p]\nbase = b\n[b]\nactivate = 1\n' >base-only.cnf
{ sha256sum --tag alpha.iso; printf 'XXH64 (alpha.iso) = %s\n' "$("$cli" -a xxh64 alpha.iso | cut -c1-16)"; } >unsupported.list
OPENSSL_CONF="$claims/base-only.cnf" run ours "$cli" -c unsupported.list
printf '%s\n' "alpha.iso: NOT CHECKED (this checksum cannot be computed here)" "alpha.iso: OK" |
  cmp -s - "$work/ours.out" || fail "-c of a line not computable: $(cat "$work/ours.out")"
[ "$(cat "$work/ours.rc")" = 1 ] || fail "a line not checked gave exit $(cat "$work/ours.rc")"
grep -q "WARNING: 1 line was NOT checked" "$work/ours.err" || fail "no warning of the line not checked"
cd "$work" || exit 1

[ "$failures" = 0 ] && echo PASS
exit "$((failures > 0))"
