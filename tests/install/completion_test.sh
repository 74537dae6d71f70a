#!/usr/bin/env bash
# The bash completion of sumvane-cli offers exactly the options its --help lists, completes
# option values, and falls back to file names; the zsh completion names the same options.
#   completion_test.sh <sumvane-cli> <source folder>
set -uo pipefail
cli="$1" source="$2"
bash_completion=/usr/share/bash-completion/bash_completion
if [ ! -r "$bash_completion" ]; then
  echo "SKIP: bash-completion is not installed"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The options --help lists, one a line, sorted.
"$cli" --help | grep -oE '(^| )-(-[a-z][a-z-]*|[a-zA-Z])\b' | tr -d ' ' | sort -u >"$work/help"

# What the completion offers for a command line ending in the given words (the last one is
# being completed), one offer a line.
complete_words() {
  (cd "$work" && bash --norc -c '
    source "$1"; source "$2"; shift 2
    compopt() { :; }  # only works inside a real completion
    # bash splits "--opt=value" into three words, with no blanks between them on the line.
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"; COMP_LINE="${COMP_LINE// = /=}"; COMP_POINT=${#COMP_LINE}
    _sumvane_cli sumvane-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$bash_completion" \
    "$source/desktop/completion/sumvane-cli.bash" sumvane-cli "$@")
}

complete_words - | sed 's/=$//' | sort -u >"$work/offered"
diff "$work/help" "$work/offered" >&2 || fail "bash: the options offered differ from --help"
# zsh: every option of --help appears in the spec.
while read -r option; do
  grep -qE -- "(^|[{'),)])$option([]+=,}[]|$)" "$source/desktop/completion/_sumvane-cli" ||
    fail "zsh: $option is not completed"
done <"$work/help"

touch "$work/report.pdf" "$work/readme.txt"
# Each case: its name, the words (the last being completed), the offers expected.
cases=(
  "a long option by its start|--algo|--algorithm="
  "an algorithm after -a|-a sha3-|sha3-224 sha3-256 sha3-384 sha3-512"
  "an algorithm after --algorithm=|--algorithm = blake2|blake2b blake2b-512 blake2s-256"
  "a digest length|-l 5|512"
  "a file name|-c rep|report.pdf"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name words expected <<<"$entry"
  # shellcheck disable=SC2086 # the words are separate arguments
  offered="$(complete_words $words | sort | tr '\n' ' ' | sed 's/ $//')"
  [ "$offered" = "$expected" ] || fail "$name: offered '$offered', not '$expected'"
done
[ "$failures" = 0 ] || exit 1
echo "PASS"
