#!/usr/bin/env bash
# Peak memory and time of our readers on hostile inputs, each beside a reference run made in the
# same invocation:
#   1. a 256 MiB preferences file of two-byte lines ("a" LF), opened as a keyed text file,
#      beside reading the same bytes whole (what holding the file costs at the least);
#   2. a file one byte over the 256 MiB limit (refused by its size, so nothing should be read);
#   3. a language pack of 1,000 languages with 1024 x 1024 flags (folder and ZIP forms), beside
#      the shipped pack of ten languages.
#
#   bench/memory_caps.sh [build folder]     (default: build; reader_bench is built there)
set -euo pipefail
export LC_ALL=C
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target reader_bench >/dev/null
bench="$build/bin/reader_bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }
run() {  # run MODE PATH LABEL -> prints the line, sets PEAK and SECONDS_TAKEN
  local line
  line=$("$bench" "$1" "$2")
  PEAK=$(echo "$line" | field peak_kib)
  SECONDS_TAKEN=$(echo "$line" | field seconds)
  printf '%-44s %s\n' "$3" "$line"
}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

echo "== preferences: 256 MiB of two-byte lines"
{ yes a || true; } | head -c $((256 << 20)) >"$work/lines.prefs"
run read "$work/lines.prefs" "reference: read whole"
ref_peak=$PEAK
run keyed "$work/lines.prefs" "keyed text file (entry cap)"
echo "peak memory ratio to the reference: $(ratio "$PEAK" "$ref_peak")"

echo "== a file one byte over the size limit (sparse)"
truncate -s $(((256 << 20) + 1)) "$work/huge.prefs"
run keyed "$work/huge.prefs" "keyed text file over the limit"
echo "peak memory ratio to the reference: $(ratio "$PEAK" "$ref_peak")"

echo "== language pack: 1,000 languages with 1024 x 1024 flags"
python3 - "$work" <<'PY'
import os, struct, sys, zipfile, zlib
work = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
side = 1024
raw = b"".join(b"\0" + b"\x30\x60\x90\xff" * side for _ in range(side))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
folder = os.path.join(work, "folder-pack")
os.makedirs(folder)
with zipfile.ZipFile(os.path.join(work, "zip-pack.lang"), "w", zipfile.ZIP_DEFLATED) as pack:
    for i in range(1000):
        key = "x%04d" % i
        text = ("\ufeff[LANGUAGE FILE]\r\ntLangFileNAME = Language %d\r\ntLangFileLANGID = %d\r\n"
                % (i, i)).encode("utf-8")
        for name, data in ((key + ".language", text), (key + ".flag", png)):
            pack.writestr(name, data)
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
print("flag PNG: %d bytes; ZIP pack: %d bytes"
      % (len(png), os.path.getsize(os.path.join(work, "zip-pack.lang"))))
PY
run pack "$build/bin/Sumvane.lang" "reference: the shipped pack"
ref_peak=$PEAK
ref_seconds=$SECONDS_TAKEN
run pack "$work/folder-pack" "1,000 languages, folder"
echo "peak memory ratio: $(ratio "$PEAK" "$ref_peak"), time ratio: $(ratio "$SECONDS_TAKEN" "$ref_seconds")"
run pack "$work/zip-pack.lang" "1,000 languages, ZIP"
echo "peak memory ratio: $(ratio "$PEAK" "$ref_peak"), time ratio: $(ratio "$SECONDS_TAKEN" "$ref_seconds")"
