#!/usr/bin/env bash
# Time and peak memory of extracting a page of form XObjects nested DEPTH deep (20 unless
# given), each drawing its child twice under two resource names, beside pdftotext on the
# same file. The innermost form shows one word; the file is a few kilobytes. Each command
# gets LIMIT seconds (60 unless set); status 124 means it was stopped there.
#   usage: tools/bench/nested-forms.sh [BUILD_DIR] [DEPTH]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
depth=${2:-20}
limit=${LIMIT:-60}
probe="$build/tools/probe/probe"
[[ -x $probe ]] || { echo "build $probe first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
pdf="$dir/nested-forms.pdf"
python3 - "$pdf" "$depth" <<'PY'
import sys
path, depth = sys.argv[1], int(sys.argv[2])
objects = {
    1: b"<< /Type /Catalog /Pages 2 0 R >>",
    2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
       b"/Resources << /XObject << /A 10 0 R /B 10 0 R >> >> >>",
    5: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
}
def stream(entries, data):
    return b"<< %s /Length %d >>\nstream\n%s\nendstream" % (entries, len(data), data)
objects[4] = stream(b"", b"/A Do /B Do")
for level in range(depth):
    number = 10 + level
    if level + 1 < depth:
        child = b"%d 0 R" % (number + 1)
        objects[number] = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                                 b"/Resources << /XObject << /A %s /B %s >> >>" % (child, child),
                                 b"q /A Do Q q 1 0 0 1 1 1 cm /B Do Q")
    else:
        objects[number] = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                                 b"/Resources << /Font << /F1 5 0 R >> >>",
                                 b"BT /F1 10 Tf 72 700 Td (leaf) Tj ET")
out = bytearray(b"%PDF-1.7\n")
offsets = {}
for number in sorted(objects):
    offsets[number] = len(out)
    out += b"%d 0 obj\n%s\nendobj\n" % (number, objects[number])
size = max(objects) + 1
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % size
for number in range(1, size):
    out += (b"%010d 00000 n \n" % offsets[number]) if number in offsets else b"0000000000 65535 f \n"
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
open(path, "wb").write(out)
PY

# Prints "seconds peak-MiB exit-status" of one command.
measure() {
  local log="$dir/time.log" status=0
  /usr/bin/time -f '%e %M' -o "$log" timeout "$limit" "$@" >/dev/null 2>&1 || status=$?
  read -r seconds kib < <(tail -1 "$log")
  printf '%8.2f %10.1f %6s\n' "$seconds" "$(echo "$kib / 1024" | bc -l)" "$status"
}

printf 'forms nested %d deep, each drawing its child twice (%d bytes)\n' "$depth" "$(stat -c %s "$pdf")"
printf '%-10s %8s %10s %6s\n' tool seconds peak-MiB status
printf '%-10s %s\n' probe "$(measure "$probe" text "$pdf")"
if command -v pdftotext >/dev/null; then
  printf '%-10s %s\n' pdftotext "$(measure pdftotext "$pdf" /dev/null)"
fi
