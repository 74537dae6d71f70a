# Shared by the benchmark scripts: steps, test files, best-of timing and ratios.
# A script sets `repeat` (runs per timed command) and `bench_output` (where the output of the
# last timed run goes) before it times anything.
# shellcheck shell=bash
# shellcheck disable=SC2154  # repeat and bench_output come from the script that sources this

step() { printf '\n== %s\n' "$*"; }

make_files() {  # folder count size
  mkdir -p "$1"
  head -c $(( $2 * $3 )) /dev/urandom | split -a 6 -d -b "$3" - "$1/f"
}

# Wall-clock seconds of one run of the command, its output into the file.
seconds_of() {  # output-file command...
  local output="$1" start end
  shift
  start=$EPOCHREALTIME
  "$@" >"$output"
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }'
}
# The lesser of two figures; an empty second means none yet.
lesser() { awk -v a="$1" -v b="${2:-$1}" 'BEGIN { print (a < b ? a : b) }'; }

# Best wall-clock seconds of `repeat` runs of the command; before each run, `before` (a command
# or :) runs untimed.
best_seconds_after() {  # before command...
  local before="$1"; shift
  local best="" run
  for (( run = 0; run < repeat; run++ )); do
    $before
    best=$(lesser "$(seconds_of "$bench_output" "$@")" "$best")
  done
  echo "$best"
}
best_seconds() { best_seconds_after : "$@"; }

# Best wall-clock seconds of two commands timed in turns, "first second": on a shared machine a
# burst of load then falls on both, where timing all runs of one before all runs of the other can
# blame it on either. The first's output of its last run is left in bench_output, the second's
# in bench_output.reference.
best_pair_seconds() {  # first second (shell functions or programs without arguments)
  local best_first="" best_second="" run
  for (( run = 0; run < repeat; run++ )); do
    best_first=$(lesser "$(seconds_of "$bench_output" "$1")" "$best_first")
    best_second=$(lesser "$(seconds_of "$bench_output.reference" "$2")" "$best_second")
  done
  echo "$best_first $best_second"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
at_most() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }'; }
at_least() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r >= t) }'; }
# The sorted checksum column of the last output, to see that every tool agrees.
digests() { awk '{ print $1 }' "$bench_output" | tr 'A-F' 'a-f' | sort | sha256sum; }
