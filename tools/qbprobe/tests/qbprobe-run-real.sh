#!/bin/sh
# qbprobe's run command over the real converter libraries on a few corpus files, in a scratch
# user folder: each row's outcome and the files it leaves.
#   usage: qbprobe-run-real.sh QBPROBE LIBRARY_DIR CORPUS_PDF_DIR
set -u
qbprobe=$1
libs=$2
corpus=$3
test -f "$corpus/enc-rc4-40.pdf" || { echo skipped; exit 0; }
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" HOME="$scratch"
mkdir -p "$scratch/in"
for f in lists broken-xref enc-rc4-40 enc-owner-only-rc4-128 enc-aes-256; do cp "$corpus/$f.pdf" "$scratch/in/" || exit 1; done
fail=0
expect() { # expect TEXT FILE
    grep -qF -- "$1" "$2" || { echo "missing: $1"; cat "$2"; fail=1; }
}
exists() { # exists FILE
    test -s "$1" || { echo "no file: $1"; fail=1; }
}
in=$scratch/in

"$qbprobe" run --kind image --libs "$libs" --password rc4-40-user "$in/lists.pdf" "$in/broken-xref.pdf" \
    "$in/enc-rc4-40.pdf" > "$scratch/image.txt" 2>/dev/null
expect "converted 3, failed 0, skipped 0" "$scratch/image.txt"
expect "row 3: $in/enc-rc4-40.pdf | status: enc-rc4-40 | outcome: converted | link: $in/enc-rc4-40" "$scratch/image.txt"
for f in lists/0001.jpg broken-xref/0001.jpg enc-rc4-40/0001.jpg enc-rc4-40/0007.jpg; do exists "$in/$f"; done

# The text and HTML roads take no password; tideconvlib refuses the damaged file, gleanhtml
# rebuilds its cross-reference.
"$qbprobe" run --kind text --libs "$libs" --password rc4-40-user "$in/lists.pdf" "$in/broken-xref.pdf" \
    "$in/enc-rc4-40.pdf" > "$scratch/text.txt" 2>/dev/null
expect "row 1: $in/lists.pdf | status: lists | outcome: converted | link: $in/lists.txt" "$scratch/text.txt"
expect "row 2: $in/broken-xref.pdf | status: Error | outcome: failed" "$scratch/text.txt"
expect "row 3: $in/enc-rc4-40.pdf | status: NA | outcome: not applicable" "$scratch/text.txt"
exists "$in/lists.txt"
test -e "$in/broken-xref.txt" && { echo "left behind: broken-xref.txt"; fail=1; }

"$qbprobe" run --kind html --libs "$libs" "$in/lists.pdf" "$in/broken-xref.pdf" > "$scratch/html.txt" 2>/dev/null
expect "converted 2, failed 0, skipped 0" "$scratch/html.txt"
for f in lists.html broken-xref.html; do exists "$in/$f"; done
# The Word road: RTF under either name, the engine's reasons, and the password kept out of the log.
"$qbprobe" run --kind word --libs "$libs" --password rc4-40-user "$in/lists.pdf" "$in/broken-xref.pdf" \
    "$in/enc-rc4-40.pdf" "$in/enc-owner-only-rc4-128.pdf" "$in/enc-aes-256.pdf" > "$scratch/word.txt" 2>/dev/null
expect "row 1: $in/lists.pdf | status: lists | outcome: converted | link: $in/lists.rtf" "$scratch/word.txt"
expect "row 2: $in/broken-xref.pdf | status: Error | outcome: failed | link: - | reason: the Word converter refused the file: the file is damaged or unreadable, or a page did not load (error 11)" "$scratch/word.txt"
expect "row 3: $in/enc-rc4-40.pdf | status: enc-rc4-40 | outcome: converted | link: $in/enc-rc4-40.rtf" "$scratch/word.txt"
expect "row 4: $in/enc-owner-only-rc4-128.pdf | status: Error | outcome: failed | link: - | reason: the Word converter refused the file: the document forbids content extraction (error 2)" "$scratch/word.txt"
expect "row 5: $in/enc-aes-256.pdf | status: Error | outcome: unreadable | link: - | reason: the file is a PDF document encrypted with AES-256, which the converters do not support" "$scratch/word.txt"
"$qbprobe" --libs "$libs" word "$in/enc-rc4-40.pdf" "$in/w.doc" --password rc4-40-user --pages 2-0 > "$scratch/doc.txt"
"$qbprobe" --libs "$libs" word "$in/enc-rc4-40.pdf" "$in/w.rtf" --password rc4-40-user --pages 2-0 > "$scratch/rtf.txt"
expect "hresult: 0x00000000" "$scratch/doc.txt"
expect "log: pwd is: <set>#" "$scratch/doc.txt"
expect "log: From 2 TO 0" "$scratch/doc.txt"
grep -q rc4-40-user "$scratch/doc.txt" && { echo "password logged"; fail=1; }
cmp -s "$in/w.doc" "$in/w.rtf" || { echo ".doc and .rtf differ"; fail=1; }
"$qbprobe" --libs "$libs" word "$in/enc-rc4-40.pdf" "$in/w.rtf" --password wrong > "$scratch/wrong.txt"
expect "hresult: 0x80070005" "$scratch/wrong.txt"
expect "log: converter error,Error: -2147024891" "$scratch/wrong.txt"
exit $fail
