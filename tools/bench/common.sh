# Shared by the benchmark scripts (sourced).

# The largest PDF of the real-world corpus, or nothing when it is not there.
largest_debian_pdf() {
  find "${XDG_CACHE_HOME:-$HOME/.cache}/pdf-corpus-debian/pdf" -name '*.pdf' -type f -printf '%s %p\n' 2>/dev/null |
    sort -rn | head -1 | cut -d' ' -f2-
}

# The dense test page of $3 phrases (5,000 by default), written into folder $2 by the test PDF
# writer of build $1; prints its path, or nothing (with a note on stderr) in a build without tests.
dense_page_pdf() {
  local writer="$1/tools/bench/dense-page-pdf" phrases=${3:-5000}
  if [[ -x $writer ]]; then
    "$writer" "$2/dense-$phrases.pdf" "$phrases"
    echo "$2/dense-$phrases.pdf"
  else
    echo "no $writer (a build with tests): the dense page is left out" >&2
  fi
}

# The page of $3 small stroked boxes (20,000 by default), written into folder $2 by the test PDF
# writer of build $1; prints its path, or nothing (with a note on stderr) in a build without tests.
box_page_pdf() {
  local writer="$1/tools/bench/box-page-pdf" boxes=${3:-20000}
  if [[ -x $writer ]]; then
    "$writer" "$2/boxes-$boxes.pdf" "$boxes"
    echo "$2/boxes-$boxes.pdf"
  else
    echo "no $writer (a build with tests): the box page is left out" >&2
  fi
}
