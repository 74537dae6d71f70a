#!/usr/bin/env bash
# A user verifies a download against its signed SHA256SUMS from the command line, with the
# publisher's key in the keyring. With a good detached signature no warning comes, and the
# summary after Calculate is the signed one (it grows for the signer's and key's lines). With one
# checksum of the list altered, the warning opens as the list is taken in, before any job, and
# the checksums are still compared. The dialogs' texts are read through their copy keys.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x
fresh_user en_GB.UTF-8
command -v gpg >/dev/null || { echo "SKIP: gpg is not installed"; exit 77; }
export GNUPGHOME="$HOME/.gnupg"
mkdir -m 700 "$GNUPGHOME"
# The key's agent has ended before lib.sh removes the folder it lives in.
stop_agent() {
  gpgconf --kill all 2>/dev/null || true
  local socket
  socket=$(gpgconf --list-dirs agent-socket 2>/dev/null) || return 0
  for _ in $(seq 50); do
    [ -e "$socket" ] || break
    sleep 0.1
  done
}
trap 'stop_agent; cleanup' EXIT
gpg_quiet() { gpg --batch --yes --pinentry-mode loopback --passphrase '' "$@" 2>/dev/null; }
gpg_quiet --quick-gen-key 'Demo Publisher <releases@example.org>' ed25519 sign never ||
  fail "no key made"
shots="${SUMVANE_SHOTS:-}"

data="$WORK/download"
mkdir -p "$data"
printf 'first file' >"$data/alpha.iso"
printf 'second file' >"$data/beta.iso"
(cd "$data" && sha256sum alpha.iso beta.iso >SHA256SUMS)
gpg_quiet --detach-sign -o "$data/SHA256SUMS.gpg" "$data/SHA256SUMS" || fail "no signature made"
stop_agent

# Writes the text of the open dialog to FILE through the dialog's copy keys, to be read as the
# user reads it: copy_dialog_text FILE WHAT.
copy_dialog_text() {
  xdotool key ctrl+c
  sleep 0.3
  timeout 10 xclip -o -selection clipboard >"$1" || fail "the text of $2 did not reach the clipboard"
}

# Runs the program on the list; answers a warning that opens before the job when `warned` is
# "warned" (and fails when that is not what happens); prints the size of the job's summary.
verify_and_measure() {
  local warned="$1" window summary size
  cd "$data"
  start_app "$PROGRAM_DIR/Sumvane" --verify SHA256SUMS
  cd - >/dev/null
  window=$(main_window)
  if [ "$warned" = warned ]; then
    wait_visible_windows -ge 2 || fail "no warning as the altered list was taken in"
    sleep 0.5
    [ -n "$shots" ] && import -window root "$shots/signature-warning.png"
    copy_dialog_text "$WORK/warning.txt" "the warning"
    xdotool key Return
    wait_visible_windows -le 1 || fail "the warning did not close"
  else
    ! wait_visible_windows -ge 2 2>/dev/null || fail "a dialog opened for a good signature"
  fi
  xdotool windowfocus --sync "$window"
  press_calculate "$window"
  wait_visible_windows -ge 2 || fail "no summary after the job"
  sleep 0.5
  [ -n "$shots" ] && import -window root "$shots/signature-summary-$warned.png"
  summary=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '^Message$' | head -n1)
  [ -n "$summary" ] || fail "the summary is not titled as expected"
  size=$(window_size "$summary")
  copy_dialog_text "$WORK/summary-$warned.txt" "the summary"
  xdotool key Return
  wait_visible_windows -le 1 || fail "the summary did not close"
  quit_and_expect_success "$window"
  echo "$size"
}

fingerprint=$(gpg --with-colons --list-keys releases@example.org 2>/dev/null |
  awk -F: '/^fpr:/ {print $10; exit}')
[ ${#fingerprint} = 40 ] || fail "no fingerprint of the key made"
# As the summary groups it: four digits at a time, a wider gap in the middle.
grouped=$(echo "$fingerprint" | sed -E 's/(.{4})/\1 /g; s/ $//' |
  awk '{for (i = 1; i <= NF; i++) printf "%s%s", $i, (i == NF ? "" : (i == 5 ? "  " : " "))}')

# No signature: the summary of today.
mv "$data/SHA256SUMS.gpg" "$data/kept.gpg"
plain=$(verify_and_measure plain | tail -n1)
mv "$data/kept.gpg" "$data/SHA256SUMS.gpg"
good=$(verify_and_measure good | tail -n1)
[ "${good%x*}" -gt "${plain%x*}" ] && [ "${good#*x}" -gt "${plain#*x}" ] ||
  fail "the summary with a good signature ($good) has no room for its lines (plain: $plain)"
! grep -q 'Signature' "$WORK/summary-plain.txt" ||
  fail "a list without a signature got a signature line: $(cat "$WORK/summary-plain.txt")"
grep -q 'Verified:.*2 match, 0 differ(s)' "$WORK/summary-good.txt" ||
  fail "the verdicts are missing: $(cat "$WORK/summary-good.txt")"
grep -q 'Signature:.*good, signed by Demo Publisher <releases@example.org>' \
  "$WORK/summary-good.txt" || fail "no signer line: $(cat "$WORK/summary-good.txt")"
grep -qF "$grouped" "$WORK/summary-good.txt" ||
  fail "the key $grouped is not in the summary: $(cat "$WORK/summary-good.txt")"

# One checksum digit changed after signing, as a compromised mirror would serve it.
digit=0
[ "$(head -c1 "$data/SHA256SUMS")" = 0 ] && digit=1
sed -i "1s/^./$digit/" "$data/SHA256SUMS"
bad=$(verify_and_measure warned | tail -n1)
[ "${bad#*x}" -gt "${plain#*x}" ] || fail "the summary of an altered list ($bad) has no line for it"
grep -q 'BAD' "$WORK/warning.txt" || fail "the warning does not say BAD: $(cat "$WORK/warning.txt")"
grep -q 'Signature:.*BAD: the list is not authentic' "$WORK/summary-warned.txt" ||
  fail "the summary does not say the list is not authentic: $(cat "$WORK/summary-warned.txt")"
grep -q 'Verified:.*1 match, 1 differ(s)' "$WORK/summary-warned.txt" ||
  fail "the checksums were not still compared: $(cat "$WORK/summary-warned.txt")"
echo "PASS"
