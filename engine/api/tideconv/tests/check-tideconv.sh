#!/bin/sh
# usage: check-tideconv.sh TIDECONV CORPUS_DIR
# Runs tideconv over a table of command lines and checks the exit status, standard output, the
# result named on standard error, and that no output file is left behind by a failure.
set -u
tideconv=$1
pdf=$2/pdf
if [ ! -f "$pdf/text-multipage.pdf" ]; then
  echo "no corpus at $2: skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 60000 "$pdf/text-long.pdf" >"$work/cut.pdf"
failures=0

# check STATUS STDOUT STDERR-WORD ARGS...   ("-": not checked)
check() {
  want_status=$1 want_out=$2 want_err=$3
  shift 3
  "$tideconv" "$@" >"$work/out" 2>"$work/err"
  status=$?
  problem=""
  [ "$status" = "$want_status" ] || problem="exit $status, not $want_status"
  [ "$want_out" = "-" ] || [ "$(cat "$work/out")" = "$want_out" ] || problem="$problem; printed $(cat "$work/out")"
  [ "$want_err" = "-" ] || grep -q -- "$want_err" "$work/err" || problem="$problem; no $want_err in $(cat "$work/err")"
  [ "$want_err" != "-" ] || [ "$status" != 0 ] || [ ! -s "$work/err" ] || problem="$problem; said $(cat "$work/err")"
  # Only a whole conversion (or a stop) leaves its output.
  for left in "$work"/result.* "$work"/result_images "$work"/*.tmp* "$work"/*.part*; do
    [ ! -e "$left" ] || [ "$want_status" = 0 ] || problem="$problem; left $left"
  done
  rm -rf "$work"/result.* "$work"/result_images
  if [ -n "$problem" ]; then
    echo "FAILED: tideconv $*: $problem"
    failures=$((failures + 1))
  fi
}

check 0 7 - pages "$pdf/text-multipage.pdf"
check 0 56 - pages "$pdf/text-long.pdf"
check 0 7 - pages "$pdf/enc-rc4-40.pdf" --password rc4-40-user
check 0 7 - pages "$pdf/enc-owner-only-rc4-128.pdf"
check 3 "" CPI_ERR_PASSWORD pages "$pdf/enc-rc4-40.pdf"
check 3 "" CPI_ERR_PASSWORD pages "$pdf/enc-rc4-40.pdf" --password wrong
check 6 "" broken-xref.pdf pages "$pdf/broken-xref.pdf"
check 6 "" CPI_ERR_PDF pages "$pdf/enc-aes-256.pdf"
check 6 "" "encrypted with AES-256, which is not supported" text "$pdf/enc-aes-256-r5.pdf" "$work/result.txt"
check 6 "" "damaged or unreadable PDF" pages "$pdf/broken-xref.pdf"
check 6 "" missing.pdf pages "$work/missing.pdf"
check 6 "" "CPI_ERR_PDF (11): No such file or directory" rtf "$work/missing.pdf" "$work/result.rtf"
check 6 "" "CPI_ERR_PDF (11): Is a directory" pages "$work"
if [ "$(id -u)" != 0 ]; then
  cp "$pdf/text-multipage.pdf" "$work/locked.pdf"
  chmod 000 "$work/locked.pdf"
  check 6 "" "CPI_ERR_PDF (11): Permission denied" pages "$work/locked.pdf"
fi
check 6 "" CPI_ERR_PDF pages "$work/cut.pdf"
check 3 "" CPI_ERR_PASSWORD text "$pdf/enc-rc4-40.pdf" "$work/result.txt"
check 4 "" CPI_ERR_NOT_PERMITTED csv "$pdf/enc-owner-only-rc4-128.pdf" "$work/result.csv"
check 6 "" CPI_ERR_PDF zones "$pdf/broken-xref.pdf"
check 2 "" CPI_ERR_RANGE rtf "$pdf/text-multipage.pdf" "$work/result.rtf" --pages 2-1
check 2 "" CPI_ERR_RANGE csv "$pdf/text-multipage.pdf" "$work/result.csv" --pages 3-9
check 0 "" - rtf "$pdf/text-multipage.pdf" "$work/result.rtf" --pages 2-
check 5 "" CPI_ERR_OUTPUT rtf "$pdf/text-multipage.pdf" "$work/cut.pdf/result.rtf"
# Not yet in the library: the conversion answers 28 after its checks.
check 0 "" - text "$pdf/text-multipage.pdf" "$work/result.TXT" --options 0x20 --quality 50 --pages 2-
check 0 "" - text "$pdf/enc-rc4-40.pdf" "$work/result.txt" --password rc4-40-user
check 5 "" CPI_ERR_OUTPUT text "$pdf/text-multipage.pdf" "$work/cut.pdf/result.txt"
check 0 "" - html "$pdf/text-multipage.pdf" "$work/result.html" --pages 2-3
check 0 "" - html "$pdf/text-multipage.pdf" "$work/result.html" --options 0x32 --memory
check 3 "" CPI_ERR_PASSWORD html "$pdf/enc-rc4-40.pdf" "$work/result.html"
check 3 "" CPI_ERR_PASSWORD html "$pdf/enc-rc4-40.pdf" "$work/result.html" --from-memory
check 5 "" CPI_ERR_OUTPUT html "$pdf/text-multipage.pdf" "$work/cut.pdf/result.html"
check 5 "" CPI_ERR_OUTPUT html "$pdf/text-multipage.pdf" "$work/result.html" --image-folder cut.pdf/pictures
check 5 "" CPI_ERR_OUTPUT html "$pdf/text-multipage.pdf" "$work/result.html" --image-folder cut.pdf --memory
check 6 "" CPI_ERR_PDF html "$pdf/broken-xref.pdf" "$work/result.html"
check 6 "" CPI_ERR_PDF html "$pdf/broken-xref.pdf" "$work/result.html" --memory
check 6 "" missing.pdf html "$work/missing.pdf" "$work/result.html"
check 6 "" missing.pdf html "$work/missing.pdf" "$work/result.html" --from-memory
check 2 "" CPI_ERR_RANGE html "$pdf/text-multipage.pdf" "$work/result.html" --pages 3-9
check 0 "" - csv "$pdf/text-multipage.pdf" "$work/result.csv" --quiet
check 0 - - zones "$pdf/two-column.pdf" --quiet
check 5 "" CPI_ERR_OUTPUT csv "$pdf/table-ruled.pdf" "$work/missing/result.csv"
check 5 "" CPI_ERR_OUTPUT csv "$pdf/table-ruled.pdf" "$work/cut.pdf/result.csv"
# Bad command lines.
check 2 "" "unknown command" bogus "$pdf/text-multipage.pdf"
check 2 "" "needs one input" pages
check 2 "" "needs an input and an output" csv "$pdf/text-multipage.pdf"
check 2 "" "bad page range" pages "$pdf/text-multipage.pdf" --pages 0-1
check 2 "" "bad page range" rtf "$pdf/text-multipage.pdf" "$work/result.rtf" --pages 3
check 2 "" "bad option flags" rtf "$pdf/text-multipage.pdf" "$work/result.rtf" --options zz
check 2 "" "needs a value" pages "$pdf/text-multipage.pdf" --password
check 2 "" "unknown option" pages "$pdf/text-multipage.pdf" --fast
check 2 "" "must end in .txt" text "$pdf/text-multipage.pdf" "$work/result.rtf"
check 2 "" "use the text command" rtf "$pdf/text-multipage.pdf" "$work/result.txt"
check 2 "" "belong to html" rtf "$pdf/text-multipage.pdf" "$work/result.rtf" --memory
check 2 "" "exclude each other" html "$pdf/text-multipage.pdf" "$work/result.html" --memory --from-memory
check 2 "" "bad resolution" html "$pdf/text-multipage.pdf" "$work/result.html" --resolution 0
check 0 - - --help

# The three roads of html give the same HTML and the same pictures, with a base name that needs
# encoding in links.
for road in file memory from-memory; do
  mkdir -p "$work/$road"
  case $road in file) flag= ;; *) flag=--$road ;; esac
  "$tideconv" html "$pdf/text-multipage.pdf" "$work/$road/doc.html" --base "my doc" --options 0x2 $flag || {
    echo "FAILED: html by $road"; failures=$((failures + 1)); }
done
for road in memory from-memory; do
  diff -r "$work/file" "$work/$road" >/dev/null || { echo "FAILED: html by $road differs from the file's"; failures=$((failures + 1)); }
done
[ -d "$work/file/my doc_images" ] || { echo "FAILED: no picture folder named by the base name"; failures=$((failures + 1)); }
rm -rf "$work/file" "$work/memory" "$work/from-memory"

# --progress: a line per page off a terminal.
"$tideconv" text "$pdf/text-multipage.pdf" "$work/result.txt" --progress 2>"$work/err" >/dev/null
[ "$(grep -c '^page [1-7] of 7$' "$work/err")" = 7 ] || { echo "FAILED: --progress printed $(cat "$work/err")"; failures=$((failures + 1)); }

# Ctrl-C stops a long conversion after the page under way: exit 130 and a whole file of the
# pages done (a form feed between pages). The signal is sent once the first
# page has been reported, so that it cannot come before the handler is in place.
# The earlier runs' messages go first: the loop below must not read them before the new
# run's redirection empties the file.
rm -f "$work"/result.* "$work/err"
if [ -f "$pdf/text-long.pdf" ]; then
  "$tideconv" text "$pdf/text-long.pdf" "$work/result.txt" --progress 2>"$work/err" >/dev/null &
  running=$!
  tries=0
  while ! grep -q 'page 1 of 56' "$work/err" 2>/dev/null && [ $tries -lt 600 ]; do sleep 0.05; tries=$((tries + 1)); done
  kill -INT $running
  wait $running
  status=$?
  done_pages=$(grep -c '^page [0-9]* of 56$' "$work/err")
  feeds=$(tr -cd '\f' <"$work/result.txt" 2>/dev/null | wc -c)
  if [ "$status" = 0 ] && [ "$done_pages" = 56 ]; then
    echo "Ctrl-C came after the last page: not checked"
  elif [ "$status" != 130 ] || ! grep -q CPI_CANCELLED "$work/err" || [ "$feeds" != $((done_pages - 1)) ]; then
    echo "FAILED: Ctrl-C: exit $status, pages reported $done_pages, form feeds $feeds: $(tail -1 "$work/err")"
    failures=$((failures + 1))
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all tideconv cases passed"
