#!/bin/sh
# usage: check-sample.sh TIDECONV SAMPLE.pdf
# The README's first conversion: the repository's sample PDF as text, with its title, both
# columns in reading order, the table's rows as tab-separated cells and the lists' items with
# their markers.
set -u
tideconv=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tideconv" text "$sample" "$work/sample.txt" || { echo "tideconv text failed: $?"; exit 1; }
tab=$(printf '\t')
# The lines in the order they must come (each a whole line of the text).
cat >"$work/want.txt" <<END
Harbour Ledger
Summary
Traffic
Works
Outlook
Safety
Staff
Accounts
Month${tab}Ships${tab}${tab}Cargo (tonnes)${tab}${tab}Passengers
Quarter${tab}412${tab}409${tab}206,635${tab}158,380${tab}38,515
• Fit the lighting of the east quay before the evenings draw in.
• Move the channel markers once the autumn dredging is done.
1. The harbour master sets the order of the berths each morning.
4. The harbour office records the cargo and the passengers landed.
END
# Each wanted line found after the one before it.
awk 'BEGIN { i = 0 } NR == FNR { want[n++] = $0; next } i < n && $0 == want[i] { i++ }
     END { if (i < n) { print "missing or out of order: " want[i]; exit 1 } }' "$work/want.txt" "$work/sample.txt" ||
  { cat "$work/sample.txt"; exit 1; }
test "$(grep -c "$(printf '\f')" "$work/sample.txt")" -eq 2 || { echo "not three pages"; exit 1; }
echo "sample: ok"
