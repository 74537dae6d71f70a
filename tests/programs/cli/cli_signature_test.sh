#!/usr/bin/env bash
# sumvane-cli --signature with real signatures made here: GnuPG keys in throw-away homes,
# minisign and signify-openbsd keys. -c keeps the GNU tools' standard output; the verdict goes to
# standard error and the exit status.
set -uo pipefail
cli="$(realpath "$1")"
export LC_ALL=C.UTF-8
# Short paths: GnuPG's agent puts its sockets in its home.
work="$(mktemp -d /tmp/sc.XXXXXX)"
publisher="$work/gpg-publisher"
stranger="$work/gpg-stranger"
cleanup() {
  gpgconf --homedir "$publisher" --kill all 2>/dev/null
  gpgconf --homedir "$stranger" --kill all 2>/dev/null
  gpgconf --homedir "$work/gpg-odd" --kill all 2>/dev/null
  gpgconf --homedir "$work/gpg-revoked" --kill all 2>/dev/null
  # The agents may still be writing as they end.
  for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$work" 2>/dev/null && break; sleep 0.2; done
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

run() {
  local tag="$1"; shift
  "$@" >"$work/$tag.out" 2>"$work/$tag.err"
  echo $? >"$work/$tag.rc"
}
expect_rc() { [ "$(cat "$work/$1.rc")" = "$2" ] || fail "$3: exit $(cat "$work/$1.rc"), not $2"; }
expect_err() { grep -qF -- "$2" "$work/$1.err" || { fail "$3: no '$2' in: $(cat "$work/$1.err")"; }; }
# Standard output the same as sha256sum -c gives for the same list.
# One digit of the first checksum changed, as a compromised mirror would serve the list.
alter_first_checksum() {
  local digit=0
  [ "$(head -c1 "$1")" = 0 ] && digit=1
  sed -i "1s/^./$digit/" "$1"
}
expect_gnu_out() {
  sha256sum -c "$2" >"$work/gnu.out" 2>/dev/null
  cmp -s "$work/gnu.out" "$work/$1.out" || { fail "$3: output differs from sha256sum -c"; diff "$work/gnu.out" "$work/$1.out" >&2; }
}
gpg_in() {
  local home="$1"; shift
  gpg --homedir "$home" --batch --yes --pinentry-mode loopback --passphrase '' "$@" 2>/dev/null
}
fingerprint_of() {
  gpg --homedir "$1" --with-colons --list-keys 2>/dev/null | awk -F: '/^fpr/ {print $10; exit}'
}

mkdir -m 700 "$publisher" "$stranger"
gpg_in "$publisher" --quick-gen-key 'Demo Publisher <releases@example.org>' ed25519 sign never || fail "gpg key"
gpg_in "$stranger" --quick-gen-key 'Someone Else <else@example.org>' ed25519 sign never || fail "gpg key"
export GNUPGHOME="$publisher"
stranger_fingerprint="$(fingerprint_of "$stranger")"
publisher_fingerprint="$(fingerprint_of "$publisher")"

cd "$work" || exit 1
printf 'abc' >abc.iso
: >empty.iso
sha256sum abc.iso empty.iso >SHA256SUMS
snapshot() { (cd "$publisher" && find . -path ./S.\* -prune -o -printf '%p %s %T@\n' | sort); }

# --- OpenPGP, detached ------------------------------------------------------------------------
gpg_in "$publisher" --detach-sign -o SHA256SUMS.gpg SHA256SUMS
gpgconf --homedir "$publisher" --kill all
before="$(snapshot)"
run plain "$cli" -c SHA256SUMS
expect_gnu_out plain SHA256SUMS "-c of a signed list without --signature"
[ -s "$work/plain.err" ] && fail "-c without --signature printed: $(cat "$work/plain.err")"
run good "$cli" -c --signature SHA256SUMS
expect_rc good 0 "good signature"
expect_gnu_out good SHA256SUMS "good signature"
expect_err good "sumvane-cli: SHA256SUMS: good signature by Demo Publisher <releases@example.org>" "good signature"
expect_err good "key: $publisher_fingerprint" "good signature"
[ "$(snapshot)" = "$before" ] || fail "the user's GnuPG home changed"

# A signature by a key the keyring does not hold is never called good.
gpg_in "$stranger" --detach-sign -o SHA256SUMS.gpg SHA256SUMS
run unknown "$cli" -c --signature SHA256SUMS
expect_rc unknown 1 "unknown key"
expect_gnu_out unknown SHA256SUMS "unknown key"
expect_err unknown "signature NOT checked" "unknown key"
expect_err unknown "compare this key with the publisher's: $stranger_fingerprint" "unknown key"
# ... unless its key is named.
gpg_in "$stranger" --armor --export -o stranger.asc
run keyring "$cli" -c --keyring stranger.asc SHA256SUMS
expect_rc keyring 0 "--keyring"
expect_err keyring "good signature by Someone Else <else@example.org>" "--keyring"

# A user id is its owner's text: an escape character in it reaches the terminal escaped.
mkdir -m 700 "$work/gpg-odd"
gpg_in "$work/gpg-odd" --quick-gen-key $'Odd \e[31mName <odd@example.org>' ed25519 sign never ||
  fail "gpg key"
gpg_in "$work/gpg-odd" --armor --export -o odd.asc
gpg_in "$work/gpg-odd" --detach-sign -o odd.sig SHA256SUMS
gpgconf --homedir "$work/gpg-odd" --kill all
run odd "$cli" -c --signature=odd.sig --keyring odd.asc SHA256SUMS
expect_rc odd 0 "user id with an escape"
expect_err odd 'good signature by Odd \033[31mName <odd@example.org>' "user id with an escape"
grep -q $'\e' "$work/odd.err" && fail "an escape character of a user id reached standard error"

# One digit of a checksum changed after signing: the signature says so, the files are still
# checked.
gpg_in "$publisher" --detach-sign -o SHA256SUMS.gpg SHA256SUMS
cp SHA256SUMS good.list
alter_first_checksum SHA256SUMS
run bad "$cli" -c --signature SHA256SUMS
expect_rc bad 1 "tampered list"
expect_gnu_out bad SHA256SUMS "tampered list"
expect_err bad "BAD signature" "tampered list"
cp good.list SHA256SUMS

# A signature of another file, a truncated one, one named elsewhere, none at all.
gpg_in "$publisher" --detach-sign -o SHA256SUMS.gpg abc.iso
run other "$cli" -c --signature SHA256SUMS
expect_rc other 1 "signature of another file"
expect_err other "BAD signature" "signature of another file"
gpg_in "$publisher" --detach-sign -o elsewhere.sig SHA256SUMS
head -c 40 elsewhere.sig >SHA256SUMS.gpg
run cut "$cli" -c --signature SHA256SUMS
expect_rc cut 1 "truncated signature"
expect_err cut "signature cannot be read" "truncated signature"
run named "$cli" -c --signature=elsewhere.sig SHA256SUMS
expect_rc named 0 "--signature=FILE"
expect_err named "good signature" "--signature=FILE"
rm SHA256SUMS.gpg
run none "$cli" -c --signature SHA256SUMS
expect_rc none 1 "no signature"
expect_gnu_out none SHA256SUMS "no signature"
expect_err none "no signature found" "no signature"

# --- OpenPGP, inline: only the signed part is read --------------------------------------------
gpg_in "$publisher" --clearsign -o CHECKSUM.signed SHA256SUMS
{ echo "0000000000000000000000000000000000000000000000000000000000000000  planted.iso"
  cat CHECKSUM.signed; } >CHECKSUM
run inline "$cli" -c --signature CHECKSUM
expect_rc inline 0 "inline signed list"
expect_gnu_out inline SHA256SUMS "inline signed list"
expect_err inline "1 line outside the signed part ignored" "inline signed list"

# --- minisign and signify, with the key named ---------------------------------------------------
minisign -G -W -p minisign.key -s minisign.sec >/dev/null 2>&1 || fail "minisign key"
minisign -S -s minisign.sec -m SHA256SUMS >/dev/null 2>&1 || fail "minisign signature"
run minisign "$cli" -c --keyring minisign.key SHA256SUMS
expect_rc minisign 0 "minisign"
expect_err minisign "good signature" "minisign"
alter_first_checksum SHA256SUMS
run minisign_bad "$cli" -c --keyring minisign.key SHA256SUMS
expect_rc minisign_bad 1 "minisign, tampered"
expect_err minisign_bad "BAD signature" "minisign, tampered"
cp good.list SHA256SUMS
rm SHA256SUMS.minisig
signify-openbsd -G -n -p signify.pub -s signify.sec 2>/dev/null || fail "signify key"
signify-openbsd -S -e -s signify.sec -m SHA256SUMS -x SHA256.sig 2>/dev/null || fail "signify signature"
run signify "$cli" -c --keyring signify.pub SHA256.sig
expect_rc signify 0 "signify embedded"
expect_gnu_out signify SHA256SUMS "signify embedded"
expect_err signify "good signature" "signify embedded"

# --- inline: lines GnuPG did not verify are never read ----------------------------------------
# The signature line renamed to another armour line, the attacker's line after it, then the
# genuine signature again: GnuPG ends the signed text at the armour line and still says good.
planted="0000000000000000000000000000000000000000000000000000000000000000  abc.iso"
{ sed '0,/^-----BEGIN PGP SIGNATURE-----$/s//-----BEGIN PGP MESSAGE-----/' CHECKSUM.signed
  echo "$planted"
  sed -n '/^-----BEGIN PGP SIGNATURE-----$/,$p' CHECKSUM.signed; } >smuggled.asc
run smuggled "$cli" -c --signature smuggled.asc
expect_rc smuggled 0 "line smuggled after another armour line"
expect_gnu_out smuggled SHA256SUMS "line smuggled after another armour line"
expect_err smuggled "1 line outside the signed part ignored" "line smuggled after another armour line"
# A byte-order mark before the BEGIN line: GnuPG finds no signed data, so nothing is read.
{ printf '\357\273\277'; cat CHECKSUM.signed; } >marked.asc
run marked "$cli" -c --signature marked.asc
expect_rc marked 1 "byte-order mark before the signed message"
expect_err marked "signature cannot be read" "byte-order mark before the signed message"
[ -s "$work/marked.out" ] && fail "lines of an unverifiable list were checked: $(cat "$work/marked.out")"

# --- several signatures beside one list: each is checked, the worst decides -------------------
gpg_in "$publisher" --detach-sign -o SHA256SUMS.sign SHA256SUMS
gpg_in "$publisher" --detach-sign --armor -o SHA256SUMS.asc abc.iso
run several "$cli" -c --signature SHA256SUMS
expect_rc several 1 "good .sign beside a bad .asc"
expect_err several "SHA256SUMS: BAD signature" "good .sign beside a bad .asc"
expect_err several "SHA256SUMS: SHA256SUMS.sign: good signature by Demo Publisher" "good .sign beside a bad .asc"
expect_err several "SHA256SUMS: SHA256SUMS.asc: BAD signature" "good .sign beside a bad .asc"
rm SHA256SUMS.sign SHA256SUMS.asc

# --- the day of a good signature --------------------------------------------------------------
gpg_in "$publisher" --detach-sign -o SHA256SUMS.gpg SHA256SUMS
run dated "$cli" -c --signature SHA256SUMS
expect_rc dated 0 "signing day"
grep -qE "good signature by Demo Publisher <releases@example.org>, signed [0-9]{4}-[0-9]{2}-[0-9]{2}$" \
  "$work/dated.err" || fail "signing day: not told in: $(cat "$work/dated.err")"

# --- keyring faults are named as what they are -------------------------------------------------
run nohome env GNUPGHOME="$work/no-such-home" "$cli" -c --signature SHA256SUMS
expect_rc nohome 1 "missing GnuPG home"
expect_err nohome "your keyring cannot be read: $work/no-such-home: No such file or directory" \
  "missing GnuPG home"
grep -q "not at hand" "$work/nohome.err" && fail "missing GnuPG home called a missing key"
# Another user than the home's owner (CI runs as root): the home cannot be opened.
shared="$(mktemp -d /tmp/ss.XXXXXX)"
chmod 755 "$shared"
cp SHA256SUMS SHA256SUMS.gpg abc.iso empty.iso "$shared/"
chmod 644 "$shared"/*
run denied env -C "$shared" GNUPGHOME="$publisher" HOME="$shared" \
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$cli" -c --signature SHA256SUMS
rm -rf "$shared"
expect_rc denied 1 "GnuPG home of another user"
expect_err denied "your keyring cannot be read: $publisher: Permission denied" \
  "GnuPG home of another user"
# A keyring named by a "keyring" line of gpg.conf is read as GnuPG reads it.
gpg_in "$stranger" --detach-sign -o SHA256SUMS.gpg SHA256SUMS
gpg_in "$stranger" --export -o "$work/stranger-keys.gpg"
echo "keyring $work/stranger-keys.gpg" >"$publisher/gpg.conf"
run conf "$cli" -c --signature SHA256SUMS
rm "$publisher/gpg.conf"
expect_rc conf 0 "keyring named in gpg.conf"
expect_err conf "good signature by Someone Else <else@example.org>" "keyring named in gpg.conf"
# A keybox (pubring.kbx) named with --keyring.
run keybox "$cli" -c --keyring "$stranger/pubring.kbx" SHA256SUMS
expect_rc keybox 0 "--keyring pubring.kbx"
expect_err keybox "good signature by Someone Else <else@example.org>" "--keyring pubring.kbx"

# --- a revoked key is warned of ---------------------------------------------------------------
revoked="$work/gpg-revoked"
mkdir -m 700 "$revoked"
gpg_in "$revoked" --quick-gen-key 'Gone Publisher <gone@example.org>' ed25519 sign never || fail "gpg key"
gpg_in "$revoked" --detach-sign -o SHA256SUMS.gpg SHA256SUMS
revoked_fingerprint="$(fingerprint_of "$revoked")"
sed 's/^:-----/-----/' "$revoked/openpgp-revocs.d/$revoked_fingerprint.rev" | gpg_in "$revoked" --import
gpg_in "$revoked" --armor --export -o revoked.asc
gpgconf --homedir "$revoked" --kill all
run revoked "$cli" -c --keyring revoked.asc SHA256SUMS
expect_rc revoked 1 "revoked key"
expect_err revoked "the key has been revoked" "revoked key"
expect_err revoked "WARNING: the signing key has been revoked" "revoked key"
rm SHA256SUMS.gpg

# --- signify's embedded form beside the list it signs (OpenBSD's SHA256 and SHA256.sig) --------
cp SHA256SUMS SHA256
signify-openbsd -S -e -s signify.sec -m SHA256 -x SHA256.sig 2>/dev/null || fail "signify signature"
mkdir keys && mv signify.pub keys/
run embedded_named "$cli" -c --keyring keys/signify.pub SHA256
expect_rc embedded_named 0 "SHA256 beside its embedded SHA256.sig"
expect_err embedded_named "SHA256: good signature" "SHA256 beside its embedded SHA256.sig"
cp keys/signify.pub .
run embedded_beside "$cli" -c --signature SHA256
expect_rc embedded_beside 1 "SHA256 beside its embedded SHA256.sig, key beside"
expect_err embedded_beside "good signature, but NOT verified (the public key lies beside the list" \
  "SHA256 beside its embedded SHA256.sig, key beside"
alter_first_checksum SHA256
run embedded_other "$cli" -c --keyring keys/signify.pub SHA256
expect_rc embedded_other 1 "SHA256 changed after signing"
expect_err embedded_other "BAD signature" "SHA256 changed after signing"

# --- usage ----------------------------------------------------------------------------------
run usage "$cli" --signature abc.iso
expect_rc usage 1 "--signature without -c"
expect_err usage "meaningful only when verifying checksums" "--signature without -c"
run usage2 "$cli" -c --signature=elsewhere.sig SHA256SUMS CHECKSUM
expect_rc usage2 1 "--signature=FILE with two lists"
run stdin "$cli" -c --signature - <SHA256SUMS
expect_rc stdin 1 "--signature of standard input"
run pipe "$cli" -c --signature <(cat SHA256SUMS)
expect_rc pipe 1 "--signature of a pipe"
expect_err pipe "signature not checked" "--signature of a pipe"

[ "$failures" = 0 ] && echo PASS
exit "$((failures > 0))"
