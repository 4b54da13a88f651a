#!/bin/sh
# qbprobe's settings and run commands over the stand-in converters, in a scratch user folder.
#   usage: qbprobe-run.sh QBPROBE FAKE_LIBRARY_DIR
set -u
qbprobe=$1
libs=$2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" HOME="$scratch"
mkdir -p "$scratch/config/quillbox" "$scratch/in"
fail=0
expect() { # expect TEXT FILE
    grep -qxF -- "$1" "$2" || { echo "missing: $1"; cat "$2"; fail=1; }
}

# Every element renamed, in the right order: read by position.
printf '<a><b><x ID="2"/><y PathSet="3" Path="%s/out"/><z set="4"/><z set="96"/><z set="8"/><z set="p_"/><z set="2"/><z set="0"/></b></a>' \
    "$scratch" > "$scratch/config/quillbox/config.xml"
"$qbprobe" settings > "$scratch/settings.txt"
for line in "loaded: yes" "language: 2" "save path mode: 3" "custom path: $scratch/out" "image format: 4" \
            "resolution: 96" "colour depth: 8" "prefix: p_" "word format: 2" "ask path: 0"; do
    expect "$line" "$scratch/settings.txt"
done

printf '%%PDF pages=5\n' > "$scratch/in/a.pdf"
printf '%%PDF damaged\n' > "$scratch/in/b.pdf"
printf '%%PDF pages=2 password=x\n' > "$scratch/in/c.pdf"
"$qbprobe" run --kind image --libs "$libs" "$scratch/in/a.pdf" "$scratch/in/b.pdf" "$scratch/in/c.pdf" \
    > "$scratch/run.txt" 2>/dev/null
expect "row 1: $scratch/in/a.pdf | status: a | outcome: converted | link: $scratch/out/a" "$scratch/run.txt"
expect "row 2: $scratch/in/b.pdf | status: Error | outcome: unreadable | link: - | reason: the file cannot be read as a PDF document" "$scratch/run.txt"
expect "row 3: $scratch/in/c.pdf | status: Need Password | outcome: skipped | link: -" "$scratch/run.txt"
[ -f "$scratch/out/a/p_0005.png" ] || { echo "no pictures"; fail=1; }
grep -q "ConvertedFileCount=1" "$scratch/config/quillbox/profile.ini" || { echo "counter not kept"; fail=1; }
exit $fail
