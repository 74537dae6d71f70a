#!/usr/bin/env bash
# A list line longer than any valid entry is improperly formatted without being held: a list
# with a 64 MiB line, read from a file and from a pipe under an address-space limit of half that,
# ends with the usual messages and exit status, and the good lines around it are still checked.
set -euo pipefail
cli="$(realpath "$1")"
export LC_ALL=C.UTF-8
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'first' >a
printf 'second' >b
{
  sha256sum a
  head -c $((64 << 20)) /dev/zero | tr '\0' x
  printf '\n'
  sha256sum b
  # A line without end, as long again, at the end of the list.
  head -c $((64 << 20)) /dev/zero | tr '\0' y
} >list

expected_out=$'a: OK\nb: OK'
expected_err="sumvane-cli: list: 2: improperly formatted SHA256 checksum line
sumvane-cli: list: 4: improperly formatted SHA256 checksum line
sumvane-cli: WARNING: 2 lines are improperly formatted"
# One hashing thread, so the limit does not depend on the machine's processors.
limit=$((32 << 20))

# name | how the list reaches the program
while IFS='|' read -r what how; do
  [ -n "$what" ] || continue
  status=0
  case "$how" in
    file) prlimit --as="$limit" "$cli" -j 1 -c -w --strict list >out 2>err || status=$? ;;
    pipe) prlimit --as="$limit" "$cli" -j 1 -c -w --strict - <list >out 2>err || status=$?
          expected_err="${expected_err//list:/\'standard input\':}" ;;
  esac
  [ "$status" -eq 1 ] || { echo "FAIL: $what: exit $status, not 1" >&2; cat err >&2; exit 1; }
  [ "$(cat out)" = "$expected_out" ] || { echo "FAIL: $what: output" >&2; cat out >&2; exit 1; }
  [ "$(cat err)" = "$expected_err" ] || { echo "FAIL: $what: messages" >&2; cat err >&2; exit 1; }
done <<'CASES'
a list file with endless lines|file
a list through a pipe with endless lines|pipe
CASES
echo "long list lines: all cases passed"
