#!/usr/bin/env bash
# One style check over the project's own files:
#   check_style.sh format|naming|shell <source folder> <build folder> <clang-format> <clang-tidy>
#                  <shellcheck>
set -euo pipefail
check="$1" source="$2" build="$3" clang_format="$4" clang_tidy="$5" shellcheck="$6"
cd "$source"

# The project's files of the given kinds, as the version control knows them.
project_files() {
  git ls-files -- "$@"
}

need() {
  if [ -z "$1" ] || [ "$1" = "NOTFOUND" ] || [[ "$1" == *-NOTFOUND ]]; then
    echo "SKIP: $2 is not installed"
    exit 77
  fi
}

case "$check" in
  format)
    need "$clang_format" clang-format
    project_files '*.cpp' '*.h' | xargs "$clang_format" --dry-run --Werror
    ;;
  naming)
    need "$clang_tidy" clang-tidy
    # Every compiled source of ours, with the flags it is built with; the rules are .clang-tidy.
    python3 "$(dirname "$0")/check_naming.py" "$source" "$build" "$clang_tidy"
    ;;
  shell)
    need "$shellcheck" shellcheck
    # Warnings and errors; notes on style (info) are left to the author.
    project_files '*.sh' '*.bash' test run package .ci/run | xargs "$shellcheck" --severity=warning
    ;;
  *)
    echo "unknown check: $check" >&2
    exit 2
    ;;
esac
echo "PASS: $check"
