#!/usr/bin/env bash
# sumvane-cli beside the usual command-line tools, on cached data, as ratios of wall-clock times
# taken in the same invocation (ratio = our time / the reference's time; lower is better).
#
#   bench/cli_bench.sh [--repeat N] [--small-files N] [--medium-files N] [--big-mib N]
#                      [--list-lines N] [--only many,big,memory,list]
#
#   --repeat N        runs of every timed command; the best (shortest) counts. Default 2.
#   --small-files N   number of 1 KiB files. Default 20000.
#   --medium-files N  number of 1 MiB files. Default 1000.
#   --big-mib N       size of the big file in MiB. Default 1024.
#   --list-lines N    lines of the checksum list checked with -c. Default 1000000.
#   --only LIST       the cases to run, comma-separated. Default: all of them.
#
# Cases, SHA-256 and MD5 each:
#   many files   sumvane-cli -j 2 over every file (one process) beside sha256sum/md5sum (one
#                process over all files), rhash, and xargs -P2 running two sha256sum/md5sum
#                processes over half of the files each.
#   big file     sumvane-cli beside openssl dgst.
#   memory       peak resident memory of sumvane-cli -j 2 over the 1 MiB files.
#   list         sumvane-cli -c beside sha256sum -c on a list naming the 1 KiB files over and
#                over, timed in turns, and its peak memory.
# Targets on two cores: many files <= 0.6 x sha256sum and <= 1.0 x the best of rhash and
# xargs -P2; the big file <= 1.05 x openssl dgst; peak memory below 16 MiB with -j 2; the list
# <= 1.0 x sha256sum -c and at most 16 MiB.
# rhash is optional (Debian package rhash); without it its column shows "-".
# A default run takes a few minutes on two cores (plus the first build).
set -euo pipefail
export LC_ALL=C

repeat=2
small_files=20000
medium_files=1000
big_mib=1024
list_lines=1000000
only="many,big,memory,list"
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --small-files) small_files="$2"; shift 2 ;;
    --medium-files) medium_files="$2"; shift 2 ;;
    --big-mib) big_mib="$2"; shift 2 ;;
    --list-lines) list_lines="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-release"
cli="$build/bin/sumvane-cli"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

step "build: $build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target sumvane-cli -- -j2 >/dev/null

data="$(mktemp -d "${TMPDIR:-/tmp}/sumvane-cli-bench-XXXXXX")"
trap 'rm -rf "$data"' EXIT
free_kib=$(df -Pk "$data" | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt $(( (big_mib + medium_files + 64) * 1024 + small_files * 8 )) ]; then
  echo "not enough free space in $data" >&2
  exit 1
fi

step "data: $data"
bench_output="$data/out"
make_files "$data/small" "$small_files" 1024
make_files "$data/medium" "$medium_files" $((1024 * 1024))
head -c $(( big_mib * 1024 * 1024 )) /dev/urandom >"$data/big.bin"
cat "$data"/small/* "$data"/medium/* "$data/big.bin" >/dev/null  # into the page cache
echo "$small_files x 1 KiB, $medium_files x 1 MiB, one file of $big_mib MiB"

have_rhash=0
command -v rhash >/dev/null && have_rhash=1
shortfalls=0

# Two halves of the file list, one sha256sum/md5sum process each, side by side.
xargs_p2() {  # tool files...
  local tool="$1"; shift
  printf '%s\0' "$@" | xargs -0 -P2 -n $(( ($# + 1) / 2 )) "$tool"
}

many_files() {  # label folder
  local label="$1" folder="$2"
  local files=("$folder"/*)
  step "$label: ${#files[@]} files, best of $repeat runs (seconds; ratio = ours / reference)"
  printf '%-7s %8s %9s %6s %8s %6s %9s %6s  %s\n' algo ours coreutils ratio rhash ratio xargs-P2 \
    ratio verdict
  for algorithm in sha256 md5; do
    local tool="${algorithm}sum"
    local ours_s core_s rhash_s=- xargs_s ours_sum
    ours_s=$(best_seconds "$cli" -a "$algorithm" -j 2 --no-progress -- "${files[@]}")
    ours_sum=$(digests)
    core_s=$(best_seconds "$tool" -- "${files[@]}")
    [ "$(digests)" = "$ours_sum" ] || { echo "CHECKSUMS DIFFER from $tool"; shortfalls=$((shortfalls + 1)); }
    if [ "$have_rhash" = 1 ]; then
      rhash_s=$(best_seconds rhash "--$algorithm" -- "${files[@]}")
      [ "$(digests)" = "$ours_sum" ] || { echo "CHECKSUMS DIFFER from rhash"; shortfalls=$((shortfalls + 1)); }
    fi
    xargs_s=$(best_seconds xargs_p2 "$tool" "${files[@]}")
    local best_other="$xargs_s" rhash_ratio=-
    if [ "$rhash_s" != - ]; then
      rhash_ratio=$(ratio "$ours_s" "$rhash_s")
      best_other=$(lesser "$rhash_s" "$xargs_s")
    fi
    local core_ratio other_ratio verdict="ok"
    core_ratio=$(ratio "$ours_s" "$core_s")
    other_ratio=$(ratio "$ours_s" "$best_other")
    if ! at_most "$core_ratio" 0.6; then verdict="ABOVE 0.6 x $tool"; shortfalls=$((shortfalls + 1)); fi
    if ! at_most "$other_ratio" 1.0; then verdict="$verdict; ABOVE 1.0 x best of rhash/xargs"; shortfalls=$((shortfalls + 1)); fi
    printf '%-7s %8s %9s %6s %8s %6s %9s %6s  %s\n' "$algorithm" "$ours_s" "$core_s" "$core_ratio" \
      "$rhash_s" "$rhash_ratio" "$xargs_s" "$(ratio "$ours_s" "$xargs_s")" "$verdict"
  done
}

wanted() { [[ ",$only," == *",$1,"* ]]; }

if wanted many; then
  many_files "1 KiB files" "$data/small"
  many_files "1 MiB files" "$data/medium"
fi

if wanted big; then
step "one file of $big_mib MiB, best of $repeat runs taken in turns (seconds; ratio = ours / openssl dgst)"
printf '%-7s %8s %8s %6s  %s\n' algo ours openssl ratio verdict
big_ours() { "$cli" -a "$algorithm" --no-progress "$data/big.bin"; }
big_openssl() { openssl dgst -r "-$algorithm" "$data/big.bin"; }
for algorithm in sha256 md5; do
  read -r ours_s openssl_s < <(best_pair_seconds big_ours big_openssl)
  verdict="ok"
  cmp -s <(digests) <(bench_output="$bench_output.reference" digests) ||
    { verdict="CHECKSUM DIFFERS"; shortfalls=$((shortfalls + 1)); }
  big_ratio=$(ratio "$ours_s" "$openssl_s")
  if ! at_most "$big_ratio" 1.05; then verdict="ABOVE 1.05 x openssl"; shortfalls=$((shortfalls + 1)); fi
  printf '%-7s %8s %8s %6s  %s\n' "$algorithm" "$ours_s" "$openssl_s" "$big_ratio" "$verdict"
done
fi

if wanted memory; then
step "peak memory of sumvane-cli -j 2 (KiB)"
for target in "$data/medium" "$data/big.bin"; do
  peak=$( { /usr/bin/time -f '%M' "$cli" -r -j 2 --no-progress "$target" >/dev/null; } 2>&1 | tail -n1)
  verdict="ok (< 16 MiB)"
  if [ "$peak" -ge 16384 ]; then verdict="NOT below 16 MiB"; shortfalls=$((shortfalls + 1)); fi
  printf '%-30s %8s  %s\n' "$(basename "$target")" "$peak" "$verdict"
done
fi

if wanted list; then
  step "-c of a list of $list_lines lines, best of $repeat runs taken in turns (seconds; ratio = ours / sha256sum -c)"
  (cd "$data" && sha256sum small/*) >"$data/once.list"
  awk -v n="$list_lines" '{ line[NR] = $0 } END { for (i = 0; i < n; i++) print line[i % NR + 1] }' \
    "$data/once.list" >"$data/long.list"
  list_ours() { (cd "$data" && "$cli" -c --quiet --no-progress long.list); }
  list_gnu() { (cd "$data" && sha256sum -c --quiet long.list); }
  read -r ours_s gnu_s < <(best_pair_seconds list_ours list_gnu)
  list_ratio=$(ratio "$ours_s" "$gnu_s")
  peak=$( { cd "$data" && /usr/bin/time -f '%M' "$cli" -c --quiet --no-progress long.list; } 2>&1 | tail -n1)
  verdict="ok"
  if ! at_most "$list_ratio" 1.0; then verdict="ABOVE 1.0 x sha256sum -c"; shortfalls=$((shortfalls + 1)); fi
  if [ "$peak" -gt 16384 ]; then verdict="$verdict; ABOVE 16 MiB"; shortfalls=$((shortfalls + 1)); fi
  printf '%-8s %8s %8s %9s %6s %9s  %s\n' lines MB ours sha256sum ratio peak-KiB verdict
  printf '%-8s %8s %8s %9s %6s %9s  %s\n' "$list_lines" "$(( $(stat -c %s "$data/long.list") / 1000000 ))" \
    "$ours_s" "$gnu_s" "$list_ratio" "$peak" "$verdict"
fi

step "result"
if [ "$shortfalls" = 0 ]; then
  echo "all targets met"
else
  echo "$shortfalls target(s) missed"
fi
