#!/bin/sh
# usage: check-exports.sh LIBRARY HEADER
# Fails unless the library's dynamic symbols are exactly the 18 functions the header declares.
set -eu
library=$1
header=$2
exported=$(nm -D --defined-only "$library" | awk '{print $3}' | LC_ALL=C sort)
declared=$(sed -n 's/^TIDECONVLIB_API .*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$header" | LC_ALL=C sort)
count=$(printf '%s\n' "$declared" | wc -l)
if [ "$count" -ne 18 ]; then
  echo "the header declares $count functions, not 18:" >&2
  printf '%s\n' "$declared" >&2
  exit 1
fi
if [ "$exported" != "$declared" ]; then
  echo "exported and declared names differ (< exported, > declared):" >&2
  list=$(mktemp)
  printf '%s\n' "$exported" >"$list"
  printf '%s\n' "$declared" | diff "$list" - >&2 || true
  rm -f "$list"
  exit 1
fi
echo "18 exports, nothing else"
