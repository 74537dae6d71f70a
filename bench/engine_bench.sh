#!/usr/bin/env bash
# The hashing engine at the machine's limit, through the window's real worker (job_bench: the
# main window offscreen, a job started as Calculate does) and through sumvane-cli, as ratios of
# wall-clock times taken in the same invocation (ratio = ours / reference; lower is better).
# Each row prints the target it is judged against. For the window the time is that of the job
# alone, from the click to the end of the job (the window's start-up is not counted).
#
#   bench/engine_bench.sh [--repeat N] [--small-files N] [--medium-files N] [--big-mib N]
#                         [--empty-files N] [--window-files N] [--cli PATH]
#                         [--job-bench PATH] [--checksum-bench PATH] [--jobs N]
#                         [--list-lines N,N...] [--only PARTS]
#
#   --repeat N        runs of every timed command; the best (shortest) counts. Default 3.
#   --small-files N   number of 1 KiB files. Default 20000.
#   --medium-files N  number of 1 MiB files. Default 1000.
#   --big-mib N       size of the big file in MiB. Default 1024; 0 skips it.
#   --empty-files N   number of empty files. Default 1000000; 0 skips them.
#   --window-files N  number of 1 KiB files of the window part. Default 60000.
#   --cli PATH        the sumvane-cli to measure (default: build-release/bin/sumvane-cli, built
#                     here); lets an older build be measured by the same script.
#   --job-bench PATH  the job_bench to measure (default: build-release/bin/job_bench, built here).
#   --checksum-bench PATH  the checksum_bench of the several-digests part (default:
#                     build-release/bin/checksum_bench, built here).
#   --jobs N          -j for sumvane-cli; default: the number of cores.
#   --list-lines N,N  line counts of the list part. Default 1000000,6000000.
#   --only PARTS      comma-separated parts to run: ratios (small and medium files), window,
#                     big, several, empty, intake, probe, list. Default: all. A quick smoke run: --only
#                     empty,intake,probe --empty-files 20000 --big-mib 64.
#
# Cases:
#   cached 1 KiB files, SHA-256    <= 0.5 x sha256sum, <= 1.0 x xargs -P2 sha256sum
#   the same files cold            <= 1.2 x xargs -P8 sha256sum; before every run (ours and the
#                                  reference's) their pages are dropped with
#                                  posix_fadvise(DONTNEED)
#   cached 1 MiB files, SHA-256    <= 0.55 x sha256sum
#   window                         the window from the click on Calculate to the summary over
#                                  --window-files cached 1 KiB files, SHA-256, beside sha256sum
#                                  over the same files, timed in turns: <= 0.5 x sha256sum. The
#                                  real window under Xvfb when xvfb-run is installed.
#   one big file, every algorithm  <= 1.0 x openssl dgst (time ratio); CRC32 <= 1.05 x dd
#   several digests, one reading   SHA-256 + SHA3-256 + BLAKE2b-512 of the big file in one pass
#                                  beside each of the three alone, in turns: <= 1.2 x the
#                                  slowest of the three
#   empty files                    intake and job time of the window beside one sha256sum
#                                  process over the same files, its peak memory per row (peak
#                                  RSS above the same window with an empty list) and its slowest
#                                  jump through the list (select a row, scroll, draw)
#   intake                         the empty files' folder dropped on the window: the longest an
#                                  event waited for the window while its rows came in (<= 100
#                                  ms) and the longest command of the loop in that time, the
#                                  time to the first row shown and to the last, beside
#                                  `ls` listing the same folder sorted; under Xvfb when it is there
#   list                           a checksum list taken as "--verify LIST" does, through the
#                                  window's loop (no job): the longest an event waited for the
#                                  window (<= 100 ms), the time until every row is in and the
#                                  peak memory per row, beside `sha256sum -c` on the same list
#                                  (names of missing files, so both read and parse the list and
#                                  look each name up). A SHA-256 list of each count that fits
#                                  the window's 128 MiB limit on lists, and an SFV list of each
#                                  count (no GNU tool reads SFV: beside sumvane-cli -c)
#   probe                          how long an event waits for the window during a job over the
#                                  small files and over the big file (SHA3-512), beside the same
#                                  with no job: median, 99th percentile and maximum, in ms
# The data lives in a temporary folder under $TMPDIR or /tmp, removed at the end. It must be on a
# disk-backed file system for the cold case to mean anything (a tmpfs never drops its pages).
set -euo pipefail
export LC_ALL=C

repeat=3
small_files=20000
medium_files=1000
big_mib=1024
empty_files=1000000
window_files=60000
cli=""
job_bench=""
checksum_bench=""
jobs=$(nproc)
list_lines="1000000,6000000"
only="ratios,window,big,several,empty,intake,probe,list"
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --small-files) small_files="$2"; shift 2 ;;
    --medium-files) medium_files="$2"; shift 2 ;;
    --big-mib) big_mib="$2"; shift 2 ;;
    --empty-files) empty_files="$2"; shift 2 ;;
    --window-files) window_files="$2"; shift 2 ;;
    --cli) cli="$2"; shift 2 ;;
    --job-bench) job_bench="$2"; shift 2 ;;
    --checksum-bench) checksum_bench="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --list-lines) list_lines="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

wants() { [[ ",$only," == *",$1,"* ]]; }
wants big || wants several || wants probe || big_mib=0
wants empty || wants intake || empty_files=0

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build="$root/build-release"
if [ -z "$cli" ] || [ -z "$job_bench" ] || [ -z "$checksum_bench" ]; then
  step "build: $build"
  if [ ! -f "$build/build.ninja" ]; then
    # GCC 12 at -O3 reports a false -Wrestrict inside std::string; it is no error of ours.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS=-Wno-error=restrict >/dev/null
  fi
  cmake --build "$build" --target sumvane-cli job_bench checksum_bench -- -j2 >/dev/null
fi
[ -n "$cli" ] || cli="$build/bin/sumvane-cli"
[ -n "$job_bench" ] || job_bench="$build/bin/job_bench"
[ -n "$checksum_bench" ] || checksum_bench="$build/bin/checksum_bench"
echo "measuring $job_bench and $cli (-j $jobs)"

data="$(mktemp -d "${TMPDIR:-/tmp}/sumvane-engine-bench-XXXXXX")"
trap 'rm -rf "$data"' EXIT

bench_output="$data/out"
# The window and intake parts run the real window on an X display of its own when Xvfb is there;
# else Qt's offscreen one.
on_display=()
if command -v xvfb-run >/dev/null; then
  on_display=(xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb)
fi
if wants ratios || wants probe; then make_files "$data/small" "$small_files" 1024; fi
if wants ratios; then make_files "$data/medium" "$medium_files" $((1024 * 1024)); fi
if wants window; then make_files "$data/window" "$window_files" 1024; fi
if [ "$big_mib" -gt 0 ]; then
  head -c $(( big_mib * 1024 * 1024 )) /dev/urandom >"$data/big.bin"
fi
sync
find "$data" -type f -exec cat {} + >/dev/null
[ "$big_mib" -gt 0 ] && cat "$data/big.bin" >/dev/null

# Drops the cached pages of every file under a folder (the files must be clean: synced above).
drop_pages() {
  python3 -c '
import os, sys
for top, _, names in os.walk(sys.argv[1]):
    for name in names:
        fd = os.open(os.path.join(top, name), os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)
' "$1"
}

shortfalls=0
judge() {  # label ours reference reference-name target
  local r verdict="ok"
  r=$(ratio "$2" "$3")
  if ! at_most "$r" "$5"; then verdict="ABOVE $5"; shortfalls=$((shortfalls + 1)); fi
  printf '%-34s %8s %8s %-22s %6s  target <= %-5s %s\n' "$1" "$2" "$3" "$4" "$r" "$5" "$verdict"
}
xargs_p() {  # processes files...
  local processes="$1"; shift
  printf '%s\0' "$@" | xargs -0 -P"$processes" -n $(( ($# + processes - 1) / processes )) sha256sum
}
ours() { "$cli" -a sha256 -j "$jobs" --no-progress -- "$@"; }
same_digests() {  # reference-name ours-digest
  [ "$(digests)" = "$2" ] || { echo "CHECKSUMS DIFFER from $1"; shortfalls=$((shortfalls + 1)); }
}

# The window's job over a folder, SHA-256: best job seconds of `repeat` runs, `before` untimed
# before each. The last run's report line stays in $data/window.
window_seconds() {  # before folder
  local best="" line seconds
  for (( run = 0; run < repeat; run++ )); do
    $1
    line=$("$job_bench" "$2" 3 256 2>/dev/null | tail -n1)
    echo "$line" >"$data/window"
    seconds=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$line")
    [ -n "$seconds" ] || { echo "job_bench failed: $line" >&2; echo 999; return; }
    best=$(lesser "$seconds" "$best")
  done
  echo "$best"
}

if wants ratios; then
  step "ratios, best of $repeat runs (seconds; ratio = ours / reference)"
  printf '%-34s %8s %8s %-22s %6s\n' case ours ref reference ratio
  small=("$data"/small/*)
  medium=("$data"/medium/*)
  drop_small() { drop_pages "$data/small"; }

  t_sha=$(best_seconds_after : sha256sum -- "${small[@]}"); sum=$(digests)
  t_x2=$(best_seconds_after : xargs_p 2 "${small[@]}"); same_digests xargs "$sum"
  t_win=$(window_seconds : "$data/small")
  judge "window ${#small[@]} x 1 KiB cached" "$t_win" "$t_sha" sha256sum 0.5
  judge "window ${#small[@]} x 1 KiB cached" "$t_win" "$t_x2" "xargs -P2 sha256sum" 1.0
  t_x8=$(best_seconds_after drop_small xargs_p 8 "${small[@]}"); same_digests xargs "$sum"
  t_win=$(window_seconds drop_small "$data/small")
  judge "window ${#small[@]} x 1 KiB cold" "$t_win" "$t_x8" "xargs -P8 sha256sum" 1.2
  cat "$data"/small/* >/dev/null
  t_win=$(window_seconds : "$data/medium")
  t_ref=$(best_seconds_after : sha256sum -- "${medium[@]}")
  judge "window ${#medium[@]} x 1 MiB cached" "$t_win" "$t_ref" sha256sum 0.55

  t_ours=$(best_seconds_after : ours "${small[@]}"); same_digests "sumvane-cli" "$sum"
  judge "cli ${#small[@]} x 1 KiB cached" "$t_ours" "$t_sha" sha256sum 0.5
  judge "cli ${#small[@]} x 1 KiB cached" "$t_ours" "$t_x2" "xargs -P2 sha256sum" 1.0

  t_ours=$(best_seconds_after drop_small ours "${small[@]}"); same_digests "ours cold" "$sum"
  judge "cli ${#small[@]} x 1 KiB cold" "$t_ours" "$t_x8" "xargs -P8 sha256sum" 1.2
  cat "$data"/small/* >/dev/null

  t_ours=$(best_seconds_after : ours "${medium[@]}"); sum=$(digests)
  t_ref=$(best_seconds_after : sha256sum -- "${medium[@]}"); same_digests sha256sum "$sum"
  judge "cli ${#medium[@]} x 1 MiB cached" "$t_ours" "$t_ref" sha256sum 0.55

fi

if wants window; then
  step "the window from the click to the summary, best of $repeat runs taken in turns"
  printf '%-34s %8s %8s %-22s %6s\n' case ours ref reference ratio
  window_job() {
    "${on_display[@]}" "$job_bench" "$data/window" 3 256 2>/dev/null | tail -n1 >"$data/window.line"
  }
  # Names relative to the folder: so many full paths would pass the limit of one command line.
  window_ref() { (cd "$data/window" && sha256sum -- ./*); }
  best_window="" best_ref=""
  for (( run = 0; run < repeat; run++ )); do
    window_job
    seconds=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' "$data/window.line")
    best_window=$(lesser "${seconds:-999}" "$best_window")
    best_ref=$(lesser "$(seconds_of "$bench_output" window_ref)" "$best_ref")
  done
  judge "window $window_files x 1 KiB cached" "$best_window" "$best_ref" sha256sum 0.5
  echo "window (${on_display[*]:-offscreen}): $(cat "$data/window.line")"
fi

# The window's job over the big file beside a reference command, run in turns so that a burst of
# load falls on both: best seconds of each, "window reference".
window_beside() {  # algorithm-index bits reference...
  local index="$1" bits="$2" best_window="" best_ref="" line seconds
  shift 2
  for (( run = 0; run < repeat; run++ )); do
    line=$("$job_bench" "$data/bigdir" "$index" "$bits" 2>/dev/null | tail -n1)
    seconds=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$line")
    best_window=$(lesser "${seconds:-999}" "$best_window")
    best_ref=$(lesser "$(seconds_of "$bench_output" "$@")" "$best_ref")
  done
  echo "$best_window $best_ref"
}

if wants big && [ "$big_mib" -gt 0 ]; then
  step "$big_mib MiB file, best of $repeat runs taken in turns (seconds; ratio = ours / reference)"
  mkdir -p "$data/bigdir"
  ln -f "$data/big.bin" "$data/bigdir/big.bin"
  # The window's algorithms through its job (ours:window algorithm index:bits:openssl's name),
  # then the command line's extra ones.
  for entry in md5:1:0:md5 sha1:2:0:sha1 sha224:3:224:sha224 sha256:3:256:sha256 \
      sha384:3:384:sha384 sha512:3:512:sha512 sha3-224:4:224:sha3-224 sha3-256:4:256:sha3-256 \
      sha3-384:4:384:sha3-384 sha3-512:4:512:sha3-512; do
    IFS=: read -r algorithm index bits name <<<"$entry"
    read -r t_ours t_ref < <(window_beside "$index" "$bits" openssl dgst -r "-$name" "$data/big.bin")
    judge "window $big_mib MiB $algorithm" "$t_ours" "$t_ref" "openssl dgst" 1.0
  done
  read -r t_ours t_ref < <(window_beside 0 0 dd if="$data/big.bin" of=/dev/null bs=1M status=none)
  judge "window $big_mib MiB crc32" "$t_ours" "$t_ref" "dd bs=1M" 1.05
  for pair in blake2b-512:blake2b512 blake2s-256:blake2s256; do
    algorithm=${pair%%:*}
    cli_big() { "$cli" -a "$algorithm" --no-progress "$data/big.bin"; }
    openssl_big() { openssl dgst -r "-${pair#*:}" "$data/big.bin"; }
    read -r t_ours t_ref < <(best_pair_seconds cli_big openssl_big)
    sum=$(digests)
    bench_output="$bench_output.reference" same_digests openssl "$sum"
    judge "cli $big_mib MiB $algorithm" "$t_ours" "$t_ref" "openssl dgst" 1.0
  done
fi

if wants several && [ "$big_mib" -gt 0 ]; then
  step "$big_mib MiB file, several digests in one reading, best of $repeat runs taken in turns"
  printf '%-34s %8s\n' case seconds
  several=sha256,sha3-256,blake2b-512
  pass() { "$checksum_bench" digests "$data/big.bin" "$1" 2>/dev/null; }
  slowest=0 slowest_name=""
  declare -A alone=()
  for (( run = 0; run < repeat; run++ )); do
    t=$(seconds_of "$bench_output" pass "$several")
    best_several=$(lesser "$t" "${best_several:-}")
    sort "$bench_output" >"$data/several.digests"
    for algorithm in ${several//,/ }; do
      t=$(seconds_of "$bench_output" pass "$algorithm")
      alone[$algorithm]=$(lesser "$t" "${alone[$algorithm]:-}")
      cat "$bench_output" >>"$data/alone.digests"
    done
  done
  for algorithm in ${several//,/ }; do
    printf '%-34s %8s\n' "$algorithm alone" "${alone[$algorithm]}"
    if ! at_most "${alone[$algorithm]}" "$slowest"; then
      slowest=${alone[$algorithm]} slowest_name=$algorithm
    fi
  done
  printf '%-34s %8s\n' "${several//,/ + } in one pass" "$best_several"
  if [ "$(sort -u "$data/alone.digests")" != "$(cat "$data/several.digests")" ]; then
    echo "DIGESTS DIFFER between the pass and the single digests"; shortfalls=$((shortfalls + 1))
  fi
  judge "one pass of three digests" "$best_several" "$slowest" "$slowest_name alone" 1.2
  # The pass needs a second core: on a machine busy with other work the ratio says more of the load.
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
fi

if [ "$empty_files" -gt 0 ]; then
  mkdir "$data/empty"
  (cd "$data/empty" && seq -f 'e%07g' 1 "$empty_files" | xargs touch)
fi

if wants empty && [ "$empty_files" -gt 0 ]; then
  step "$empty_files empty files"
  start=$EPOCHREALTIME
  listed=$(find "$data/empty" -type f | wc -l)
  echo "find lists $listed files in $(awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.2f", e - s }') s"
  t_ours=$(best_seconds_after : "$cli" -r -a sha256 -j "$jobs" --no-progress "$data/empty")
  t_ref=$(best_seconds_after : sh -c "cd '$data/empty' && find . -type f -print0 | xargs -0 sha256sum")
  printf '%-34s %8s %8s %-22s %6s\n' "$empty_files empty (intake + job)" "$t_ours" "$t_ref" \
    "find | xargs sha256sum" "$(ratio "$t_ours" "$t_ref")"
  peak=$( { /usr/bin/time -f '%M' "$cli" -r -a sha256 -j "$jobs" --no-progress "$data/empty" \
    >/dev/null; } 2>&1 | tail -n1)
  echo "sumvane-cli peak memory ${peak} KiB: $(awk -v p="$peak" -v n="$empty_files" 'BEGIN { printf "%.0f", p * 1024 / n }') bytes per file"
  # The window: intake, job and peak memory per row, beside a run over an empty folder (the
  # window's own memory) in the same invocation.
  mkdir "$data/none"
  base=$("$job_bench" "$data/none" 3 256 2>/dev/null | tail -n1 | sed -n 's/.*maxrss_kib=\([0-9]*\).*/\1/p')
  line=$("$job_bench" "$data/empty" 3 256 --scroll 2>/dev/null | tail -n1)
  echo "window: $line"
  intake=$(sed -n 's/.* intake=\([0-9.]*\).*/\1/p' <<<"$line")
  job=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$line")
  rss=$(sed -n 's/.*maxrss_kib=\([0-9]*\).*/\1/p' <<<"$line")
  if [ -n "$job" ] && [ -n "$rss" ] && [ -n "$base" ]; then
    printf '%-34s intake %s s, job %s s (%s x find | xargs sha256sum), %s bytes per row above an empty window\n' \
      "window $empty_files empty" "$intake" "$job" "$(ratio "$job" "$t_ref")" \
      "$(awk -v p="$rss" -v b="$base" -v n="$empty_files" 'BEGIN { printf "%.0f", (p - b) * 1024 / n }')"
    printf '%-34s slowest jump through the list (select, scroll, draw): %s ms\n' \
      "window $empty_files empty" "$(sed -n 's/.*scroll_ms_max=\([0-9.]*\).*/\1/p' <<<"$line")"
  fi
fi

if wants intake && [ "$empty_files" -gt 0 ]; then
  step "$empty_files empty files dropped on the window, best of $repeat runs"
  best_wait="" best_step="" best_first="" best_all="" best_ls=""
  for (( run = 0; run < repeat; run++ )); do
    line=$("${on_display[@]}" "$job_bench" "$data/empty" 3 256 --drop --no-job 2>/dev/null | tail -n1)
    echo "window (${on_display[*]:-offscreen}): $line"
    best_wait=$(lesser "$(sed -n 's/.*intake_wait_ms=\([0-9.]*\).*/\1/p' <<<"$line")" "$best_wait")
    best_step=$(lesser "$(sed -n 's/.*intake_step_ms=\([0-9.]*\).*/\1/p' <<<"$line")" "$best_step")
    best_first=$(lesser "$(sed -n 's/.*first_row_ms=\([0-9.]*\).*/\1/p' <<<"$line")" "$best_first")
    best_all=$(lesser "$(sed -n 's/.* intake=\([0-9.]*\).*/\1/p' <<<"$line")" "$best_all")
    best_ls=$(lesser "$(seconds_of "$bench_output" ls "$data/empty")" "$best_ls")
  done
  verdict="ok"
  if ! at_most "$best_wait" 100; then verdict="ABOVE 100"; shortfalls=$((shortfalls + 1)); fi
  printf '%-34s longest wait %s ms (target <= 100 ms: %s), first row %s ms, all rows %s s\n' \
    "window $empty_files empty dropped" "$best_wait" "$verdict" "$best_first" "$best_all"
  printf '%-34s longest command of the loop (the wait less the toolkit'"'"'s drawing): %s ms\n' \
    "" "${best_step:-?}"
  printf '%-34s ls lists the folder sorted in %s s: first row at %s x, all rows at %s x that\n' \
    "" "$best_ls" "$(ratio "$(awk -v m="$best_first" 'BEGIN { print m / 1000 }')" "$best_ls")" \
    "$(ratio "$best_all" "$best_ls")"
fi

if wants list; then
  step "checksum lists taken by the window (--verify), beside the command-line tools"
  mkdir "$data/list"
  # Peak memory in KiB and wall-clock seconds of a command, whatever its exit status.
  time_and_peak() {
    /usr/bin/time -o "$data/time.out" -f '%e %M' "$@" >/dev/null 2>&1 || true
    tail -n1 "$data/time.out"
  }
  empty_sha256=$(sha256sum </dev/null | cut -d' ' -f1)
  cli_path="$(realpath "$cli")"  # the lists are checked from their own folder
  base=$("${on_display[@]}" "$job_bench" "$data/list" 3 256 --no-job 2>/dev/null | tail -n1 |
    sed -n 's/.*maxrss_kib=\([0-9]*\).*/\1/p')
  IFS=',' read -r -a counts <<<"$list_lines"
  for count in "${counts[@]}"; do
    forms=(sfv)
    # 77 bytes a line: a SHA-256 list of more than ~1.7 million lines is above the 128 MiB limit.
    if [ $((count * 77)) -le $((128 * 1024 * 1024)) ]; then forms=(sha256 sfv); fi
    for form in "${forms[@]}"; do
      list="$data/list/$count.$form"
      case "$form" in
        sha256) seq -f 'f%09.0f' 1 "$count" | awk -v h="$empty_sha256" '{ print h "  " $0 }' >"$list" ;;
        sfv) seq -f 'f%09.0f' 1 "$count" | awk '{ print $0 " 00000000" }' >"$list" ;;
      esac
      line=$("${on_display[@]}" "$job_bench" "$list" 3 256 --verify --no-job 2>/dev/null | tail -n1)
      echo "window (${on_display[*]:-offscreen}): $line"
      wait_ms=$(sed -n 's/.*intake_wait_ms=\([0-9.]*\).*/\1/p' <<<"$line")
      rss=$(sed -n 's/.*maxrss_kib=\([0-9]*\).*/\1/p' <<<"$line")
      verdict="ok"
      if ! at_most "${wait_ms:-999999}" 100; then verdict="ABOVE 100"; shortfalls=$((shortfalls + 1)); fi
      printf '%-34s longest wait %s ms (target <= 100 ms: %s), rows in after %s s, peak %s MiB, %s bytes per row above an empty window\n' \
        "window --verify $count $form" "${wait_ms:-?}" "$verdict" \
        "$(sed -n 's/.* intake=\([0-9.]*\).*/\1/p' <<<"$line")" "$(( ${rss:-0} / 1024 ))" \
        "$(awk -v p="${rss:-0}" -v b="${base:-0}" -v n="$count" 'BEGIN { printf "%.0f", (p - b) * 1024 / n }')"
      read -r ref_s ref_kib <<<"$(cd "$data/list" && time_and_peak sha256sum -c --status "$list")"
      read -r cli_s cli_kib <<<"$(cd "$data/list" && time_and_peak "$cli_path" -c --status "$list")"
      if [ "$form" = sha256 ]; then
        printf '%-34s sha256sum -c %s s, peak %s MiB; sumvane-cli -c %s s, peak %s MiB\n' "" \
          "$ref_s" "$(( ref_kib / 1024 ))" "$cli_s" "$(( cli_kib / 1024 ))"
      else
        printf '%-34s sumvane-cli -c %s s, peak %s MiB\n' "" "$cli_s" "$(( cli_kib / 1024 ))"
      fi
    done
  done
fi

if wants probe; then
  step "responsiveness: how long an event waits for the window (ms: median/p99/max)"
  # A thread posts an event every 5 ms (one at a time); the window's loop notes how long each
  # waited. The same runs on for a second after the job, with no job, as the reference.
  probe() {  # label path algorithm bits
    local line
    line=$("$job_bench" "$2" "$3" "$4" --probe 2>/dev/null | tail -n1)
    printf '%-34s job %-20s no job %-20s (%s probes, job %s s)\n' "$1" \
      "$(sed -n 's/.*probe_job_ms=\([0-9.\/]*\).*/\1/p' <<<"$line")" \
      "$(sed -n 's/.*probe_idle_ms=\([0-9.\/]*\).*/\1/p' <<<"$line")" \
      "$(sed -n 's/.*probes=\([0-9]*\).*/\1/p' <<<"$line")" \
      "$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$line")"
  }
  for (( run = 0; run < repeat; run++ )); do
    probe "${small_files} x 1 KiB, SHA-256" "$data/small" 3 256
    if [ "$empty_files" -gt 0 ]; then probe "$empty_files empty, SHA-256" "$data/empty" 3 256; fi
    if [ "$big_mib" -gt 0 ]; then probe "$big_mib MiB, SHA3-512" "$data/big.bin" 4 512; fi
  done
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
fi

step "result"
if [ "$shortfalls" = 0 ]; then echo "all targets met"; else echo "$shortfalls target(s) missed"; fi
