#!/bin/sh
# test-slice.sh PATH...: the PDFs under the given folders and the given files, one a line, sorted;
# absent paths give nothing. With TIDE_TEST_SLICE=K/N (K from 0) only the K-th of N shares, so that
# a corpus walk can run as N tests side by side: the files are dealt out largest first, each to the
# share with the least work so far, a file's work taken as the square root of its size (a file ten
# times larger takes about three times as long), which keeps the shares' times close.
for p in "$@"; do
  if [ -d "$p" ]; then
    find "$p" -name '*.pdf'
  elif [ -e "$p" ]; then
    echo "$p"
  fi
done | LC_ALL=C sort | {
  if [ -z "${TIDE_TEST_SLICE:-}" ]; then
    cat
    exit 0
  fi
  k=${TIDE_TEST_SLICE%/*}
  n=${TIDE_TEST_SLICE#*/}
  while IFS= read -r f; do
    echo "$(stat -L -c %s "$f" 2>/dev/null || echo 0) $f"
  done | LC_ALL=C sort -k1,1nr -k2 |
    awk -v k="$k" -v n="$n" '{
      best = 0
      for (i = 1; i < n; i++) if (load[i] < load[best]) best = i
      load[best] += sqrt($1) + 1
      if (best == k) { sub(/^[0-9]+ /, ""); print }
    }' | LC_ALL=C sort
}
