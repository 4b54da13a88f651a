#!/usr/bin/env bash
# tools/e2e-quillbox.sh OUT [PDF...]: drives the real quillbox window on a virtual display (xcb)
# over the real converter libraries: adds the files through the file dialog, answers the output
# folder question once, converts them as Text, HTML, PNG pictures (set on the Setting page) and
# Word (RTF, then once under ".doc"), each Word output opened by LibreOffice,
# opens the pictures from the end-of-run dialog, converts two damaged files named .pdf, presses
# Stop while the first of three rows converts at 96 dpi, and checks each output, the log, the
# counter and the news cache; the statuses it reads must be shown whole, each Word file must open
# as a document, Escape must keep a window that lists files, the saved prefix must outlast a
# restart, and a user with an empty home gets the same text and Word output. A damaged middle page
# must give the warning mark, tooltip, log line and count in every kind, pictures must be named by
# their page over two runs into one folder, the header sections must show their titles whole, and
# in a run of many files the row under way must be in view. Screenshots land in OUT. Without PDFs
# it takes the whole corpus. Prints
# one line per check and last "N passed, M failed"; exits 0 only when none failed. Every process it
# starts is ended by its id.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z ${QUILLBOX_E2E_DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" env QUILLBOX_E2E_DISPLAY=1 "$0" "$@"
fi
[[ $# -ge 1 ]] || { echo "usage: tools/e2e-quillbox.sh OUT [PDF...]" >&2; exit 2; }
out=$(mkdir -p "$1" && cd "$1" && pwd)
shift
program=${QUILLBOX:-$root/build/frontend/quillbox}
pdfs=("$@")
corpus=${QUILLBOX_CORPUS:-$root/../shared/corpus}
if [[ ${#pdfs[@]} -eq 0 ]]; then
  pdfs=("$corpus"/pdf/*.pdf)
fi
for pdf in "${pdfs[@]}"; do
  [[ -f $pdf ]] || { echo "skipped: no $pdf"; exit 0; }
done

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap finish EXIT

passed=0 failed=0
check() {  # check NAME EXPECTED FOUND
  if [[ $2 == "$3" ]]; then
    passed=$((passed + 1)); echo "ok    $1"
  else
    failed=$((failed + 1)); echo "FAIL  $1: expected '$2', found '$3'"
  fi
}

# The user's folder, a recording opener and the maker's site on 127.0.0.1.
export XDG_CONFIG_HOME=$work/home
mkdir -p "$work/bin" "$work/in" "$work/site/news" "$work/site/update" "$work/out"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> %q\n' "$work/opened.txt" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH
printf '<html><head></head>Served headline||"http://127.0.0.1/news"<body></body></html>' > "$work/site/news/index.html"
printf '1.0.5' > "$work/site/update/quillbox.txt"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -u -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" > /dev/null 2> "$work/site.log" &
pids+=($!)
for _ in $(seq 100); do (: < "/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
export QUILLBOX_WEB_BASE=http://127.0.0.1:$port
export QUILLBOX_CONTROL_MAP=$work/map.txt
export QT_QPA_PLATFORM=xcb
for pdf in "${pdfs[@]}"; do cp "$pdf" "$work/in/"; done
# The document whose password is typed comes first, so that its row is in view.
names=()
for pdf in "${pdfs[@]}"; do [[ $(basename "$pdf") == enc-rc4-40.pdf ]] && names+=(enc-rc4-40); done
for pdf in "${pdfs[@]}"; do [[ $(basename "$pdf") == enc-rc4-40.pdf ]] || names+=("$(basename "$pdf" .pdf)"); done
password=rc4-40-user
plain=()
for name in "${names[@]}"; do [[ $name == enc-rc4-40 ]] || plain+=("$name"); done

shown() { local n; n=$(grep -c "^shown $1\$" "$work/map.txt" 2>/dev/null); echo "${n:-0}"; }
waitfor() {  # waitfor WINDOW COUNT: until that window was shown COUNT times (at most 10 minutes)
  for _ in $(seq 6000); do [[ $(shown "$1") -ge $2 ]] && return 0; sleep 0.1; done
  return 1
}
click() {  # click WINDOW CONTROL: the centre of the control as last mapped
  local at
  at=$(awk -v w="shown $1" -v c="$2" '$0 == w { b = 1; next } /^shown/ { b = 0 }
       b && $1 == c { x = $2 + int($4 / 2); y = $3 + int($5 / 2) } END { print x, y }' "$work/map.txt")
  xdotool mousemove $at click 1
  sleep 0.1
}
start() {
  "$program" 2>> "$work/quillbox.err" &
  quillbox=$!
  pids+=($quillbox)
}
mapped() {  # mapped WINDOW CONTROL: the text of the control (a label or a list cell) as last mapped
  awk -v w="shown $1" -v c="$2" '/^shown/ { b = ($0 == w); next }
       b && $1 == c { sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ ?/, ""); t = $0 } END { print t }' "$work/map.txt"
}
latest() {  # latest WINDOW CONTROL: the text of the control in the window's last map; empty when not there
  awk -v w="shown $1" -v c="$2" '/^shown/ { b = ($0 == w); if (b) t = ""; next }
       b && $1 == c { sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ ?/, ""); t = $0 } END { print t }' "$work/map.txt"
}
whole() {  # whole WINDOW CELL: yes when the cell's text, as last mapped, fits its box
  awk -v w="shown $1" -v c="$2" -v t="$2:text" '/^shown/ { b = ($0 == w); next }
       b && $1 == c { cell = $4 } b && $1 == t { need = $4 }
       END { print (cell != "" && need != "" && need + 0 <= cell + 0) ? "yes" : "no (" need " for " cell ")" }' \
    "$work/map.txt"
}
totop() {  # the list scrolled to its first row with the mouse wheel
  local at
  at=$(awk -v w="shown 103" '$0 == w { b = 1; next } /^shown/ { b = 0 }
       b && $1 == "1016" { x = $2 + int($4 / 2); y = $3 + int($5 / 2) } END { print x, y }' "$work/map.txt")
  xdotool mousemove $at click --repeat 60 --delay 5 4
  sleep 0.2
}
reshow() {  # the Home page shown again, so that the map holds the list's cells as they are now
  local before
  before=$(shown 103)
  click 102 1032
  click 102 1031
  waitfor 103 $((before + 1))
}
typeinto() {  # typeinto CELL TEXT: typed over the text of the list cell's editor, ended by Enter
  click 103 "$1"
  xdotool key ctrl+a
  xdotool type --delay 2 "$2"
  xdotool key Return
}
stop() {  # closes the window and waits for the program; with files listed, Escape alone must not
  reshow
  if [[ $(mapped 103 1016:0:1) == *KB ]]; then
    xdotool key Escape
    sleep 1
    check "Escape with files listed keeps the window" yes "$(kill -0 "$quillbox" 2>/dev/null && echo yes || echo no)"
    click 103 1009
  fi
  xdotool key Escape
  for _ in $(seq 100); do kill -0 "$quillbox" 2>/dev/null || break; sleep 0.1; done
  kill "$quillbox" 2>/dev/null
  wait "$quillbox" 2>/dev/null
}

start
waitfor 102 1 || { echo "FAIL  the window did not open"; exit 1; }
added() { local n; n=$(grep -c 'Drop FilePath:' "$XDG_CONFIG_HOME/quillbox/Log.qlx" 2>/dev/null); echo "${n:-0}"; }
click 103 1007
timeout 60 xdotool search --sync --onlyvisible --name '^Open$' > /dev/null
typed=""
for name in "${names[@]}"; do typed+="\"$work/in/$name.pdf\" "; done
xdotool type --delay 2 "$typed"
xdotool key Return
for _ in $(seq 600); do [[ $(added) -ge ${#names[@]} ]] && break; sleep 0.1; done
check "files added" "${#names[@]}" "$(added)"

# enc-rc4-40's user password typed into its Status cell (row 1) opens it.
typed_password=no
if [[ ${names[0]} == enc-rc4-40 ]]; then
  reshow
  check "enc-rc4-40 needs its password" "Need Password" "$(mapped 103 1016:0:4)"
  check "Need Password shown whole" yes "$(whole 103 1016:0:4)"
  typeinto 1016:0:4 "$password"
  reshow
  check "enc-rc4-40 opened by its typed password" Ready "$(mapped 103 1016:0:4)"
  check "Ready shown whole" yes "$(whole 103 1016:0:4)"
  check "enc-rc4-40 page count" 7 "$(mapped 103 1016:0:2)"
  typed_password=yes
fi

summary() {  # summary KIND NAME...: the end-of-run message those rows must give
  local kind=$1 name want converted=0 failed=0 left=0
  shift
  for name in "$@"; do
    want=$(expected "$kind" "$name")
    case $want in out) converted=$((converted + 1)) ;; refused) failed=$((failed + 1)) ;; *) left=$((left + 1)) ;; esac
  done
  if [[ $converted -eq $# ]]; then echo "Conversion completed."
  else echo "Not every file was converted: $converted converted, $failed failed, $left not converted."; fi
}
said() {  # said WHAT EXPECTED: the end-of-run dialog's message
  check "$1 end-of-run message" "$2" "$(mapped 159 1062)"
}
runs=0
convert() {  # convert KIND-RADIO [NAME...]: the listed rows, every file unless named
  click 103 "$1"
  click 103 1006
  runs=$((runs + 1))
  if [[ $runs -eq 1 ]]; then
    waitfor 158 1 || { echo "FAIL  no output folder question"; return; }
    click 158 1058
    click 158 1059
    xdotool type --delay 2 "$work/out"
    click 158 1035
  fi
  waitfor 159 "$runs" || { echo "FAIL  run $runs did not end"; return; }
  local kind
  case $1 in 1002) kind=word ;; 1003) kind=image ;; 1004) kind=html ;; 1005) kind=text ;; esac
  shift
  [[ $# -gt 0 ]] || set -- "${names[@]}"
  said "$kind run" "$(summary "$kind" "$@")"
  import -window root "$out/run$runs.png"
}

# The engine tools alone on the same files, so that the program's own cost shows.
qbprobe=${QBPROBE:-$root/build/frontend/qbprobe}
glprobe=${GLPROBE:-$root/build/tools/glprobe/glprobe}
tideconv=${TIDECONV:-$root/build/engine/api/tideconv/tideconv}
alone() {  # alone KIND: seconds the tool takes for every file
  local begin name
  begin=$(date +%s.%N)
  mkdir -p "$work/alone"
  for name in "${names[@]}"; do
    case $1 in
      text) "$qbprobe" text "$work/in/$name.pdf" "$work/alone/$name.txt" ;;
      html) "$glprobe" html "$work/in/$name.pdf" "$work/alone/$name.html" ;;
      image) "$qbprobe" image --format 4 --res 72 --depth 24 "$work/in/$name.pdf" "$work/alone/$name" ;;
      rtf) "$tideconv" rtf "$work/in/$name.pdf" "$work/alone/$name.rtf" ;;
    esac > /dev/null 2>&1
  done
  echo "$(date +%s.%N) - $begin" | bc
}
since() { echo "$(date +%s.%N) - $1" | bc; }

# What each row must give when no password is typed: a row that needs one is skipped and writes
# nothing; a row an engine refuses writes nothing and the log gives its reason.
expected() {  # expected KIND NAME: out, skipped, na or refused
  if [[ $2 == enc-rc4-40 && $typed_password == yes ]]; then
    case $1 in text | html) echo na ;; *) echo out ;; esac
    return
  fi
  case $2 in
    half | words) echo refused; return ;;  # damaged, named .pdf
    # The readers open no AES-256 document: its row shows the error, with the encryption as reason.
    enc-aes-256 | enc-aes-256-r5 | enc-aes-256-utf8) echo refused; return ;;
    enc-rc4-40 | enc-rc4-128 | enc-aes-128) echo skipped; return ;;
  esac
  case $1:$2 in
    *:enc-owner-only-aes-256 | text:broken-xref | text:enc-owner-only-rc4-128 | html:enc-owner-only-rc4-128)
      echo refused ;;
    word:broken-xref | doc:broken-xref | word:enc-owner-only-rc4-128 | doc:enc-owner-only-rc4-128)
      echo refused ;;
    *) echo out ;;
  esac
}
checkmin() {  # checkmin NAME MINIMUM FOUND
  if awk -v a="$3" -v b="$2" 'BEGIN { exit !(a != "" && a + 0 >= b + 0) }'; then
    passed=$((passed + 1)); echo "ok    $1"
  else
    failed=$((failed + 1)); echo "FAIL  $1: expected at least $2, found '$3'"
  fi
}
score() {  # score NAME FILE: "bag_f1 order_ratio" against the truth
  python3 "$corpus/tools/textscore.py" "$corpus/truth/$1.txt" "$2" 2>/dev/null | awk '{ print $4, $5 }'
}
written() {  # written KIND NAME FOLDER: the row's output, if any
  case $1 in
    text) [[ -f $3/$2.txt ]] && echo "$3/$2.txt" ;;
    html) [[ -f $3/$2.html ]] && echo "$3/$2.html" ;;
    image) [[ -d $3/$2 ]] && ls "$3/$2" | grep -q . && echo "$3/$2" ;;
    word) [[ -f $3/$2.rtf ]] && echo "$3/$2.rtf" ;;
    doc) [[ -f $3/$2.doc ]] && echo "$3/$2.doc" ;;
  esac
}
rownumber() {  # rownumber NAME: its row in the list of every file
  local row
  for row in "${!names[@]}"; do [[ ${names[$row]} == "$1" ]] && echo "$row"; done
}
rows() {  # rows KIND FOLDER: each row's output, or its absence and its reason
  local name want got
  # The list as it is now, for the rows whose cell tells the result.
  # The run keeps the row under way in view, so the list is scrolled back first, as a user would.
  for name in "${names[@]}"; do [[ $(expected "$1" "$name") == na ]] && { totop; reshow; break; }; done
  for name in "${names[@]}"; do
    want=$(expected "$1" "$name")
    got=$(written "$1" "$name" "$2")
    check "$1 $name output" "$([[ $want == out ]] && echo yes || echo no)" "$([[ -n $got ]] && echo yes || echo no)"
    if [[ $want == refused ]]; then
      check "$1 $name reason logged" yes "$(grep -qF "$work/in/$name.pdf: " "$log" && echo yes || echo no)"
      case $name in enc-aes-256 | enc-aes-256-r5 | enc-aes-256-utf8 | enc-owner-only-aes-256)
        check "$1 $name reason names its encryption" yes \
          "$(grep -qF "$work/in/$name.pdf: the file is a PDF document encrypted with AES-256" "$log" && echo yes || echo no)" ;;
      esac
    fi
    if [[ $want == na ]]; then
      check "$1 $name shows NA" NA "$(latest 103 "1016:$(rownumber "$name"):4")"
      check "$1 $name NA shown whole" yes "$(whole 103 "1016:$(rownumber "$name"):4")"
    fi
    [[ $want == out && -n $got ]] || continue
    case $1 in
      text) textscore "$name" "$got" ;;
      html) htmlscore "$name" "$got" ;;
      image) pictures "$name" "$got" png 72 ;;
      word | doc) wordscore "$1" "$name" ;;
    esac
  done
}
textscore() {  # textscore NAME FILE: bag F1 and order at least 0.99 on the plain files, 0.97 elsewhere
  local s minimum=0.97
  [[ -f $corpus/truth/$1.txt && $1 != scan-ccitt-g4 ]] || return
  case $1 in
    text-multipage | two-column | layout-columns-picture | layout-statement | layout-stacked-tables | lists | layout-toc)
      minimum=0.99 ;;
  esac
  s=$(score "$1" "$2")
  checkmin "text $1 bag F1" "$minimum" "${s% *}"
  checkmin "text $1 order" "$minimum" "${s#* }"
}
htmlscore() {  # htmlscore NAME FILE: the words survive on the plain files
  local s
  case $1 in text-multipage | two-column | text-long) ;; *) return ;; esac
  s=$(score "$1" "$2")
  checkmin "html $1 bag F1" 0.99 "${s% *}"
}
wordscore() {  # wordscore KIND NAME: the words survive LibreOffice's reading on the plain files
  local s read=$work/opened/$2-${1/word/rtf}
  case $2 in text-multipage | two-column | text-long) ;; *) return ;; esac
  pdftotext -raw -enc UTF-8 "$read.pdf" "$read.txt" 2> /dev/null
  s=$(score "$2" "$read.txt")
  checkmin "$1 $2 bag F1" 0.99 "${s% *}"
}
pictures() {  # pictures NAME FOLDER EXT DPI [DEPTH]: the format, one per page, the size of pdftoppm's
  local ref=$work/ref/$1-$4 kind
  case $3 in png) kind=PNG ;; jpg) kind=JPEG ;; bmp) kind="PC bitmap" ;; tif) kind=TIFF ;;
    gif) kind=GIF ;; pcx) kind=PCX ;; tga) kind=Targa ;; esac
  if [[ ! -d $ref ]]; then
    mkdir -p "$ref"
    local opens=()
    [[ $1 == enc-rc4-40 ]] && opens=(-upw "$password")
    pdftoppm "${opens[@]}" -r "$4" -png "$work/in/$1.pdf" "$ref/p" 2> /dev/null
  fi
  check "image $1 $3 by file" "$kind" "$(file -b "$2"/* | awk -v k="$kind" 'index($0, k) != 1 { print; bad = 1; exit }
    END { if (!bad) print k }')"
  check "image $1 $3 ${5:-24} pages and sizes" ok "$(/usr/bin/python3 - "$2" "$ref" "$3" "${5:-24}" <<'PY'
import glob, os, sys
from PIL import Image
folder, ref, ext, depth = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
kinds = {"png": "PNG", "jpg": "JPEG", "bmp": "BMP", "tif": "TIFF", "gif": "GIF", "pcx": "PCX", "tga": "TGA"}
got, ref = sorted(glob.glob(folder + "/*")), sorted(glob.glob(ref + "/*.png"))
problems = [] if len(got) == len(ref) else ["%d pictures for %d pages" % (len(got), len(ref))]
for mine, theirs in zip(got, ref):
    name = os.path.basename(mine)
    with Image.open(mine) as a, Image.open(theirs) as b:
        if not name.endswith("." + ext) or a.format != kinds[ext]:
            problems.append("%s is %s" % (name, a.format))
        if abs(a.width - b.width) > 1 or abs(a.height - b.height) > 1:
            problems.append("%s is %dx%d, pdftoppm %dx%d" % (name, *a.size, *b.size))
        if ext == "jpg" and depth < 24:  # lossy: grey, but no longer two colours
            if a.mode != "L":
                problems.append("%s is %s, not grey" % (name, a.mode))
            continue
        colours = a.getcolors(1 << 16)
        if depth == 1 and (colours is None or len(colours) > 2):
            problems.append("%s has more than two colours" % name)
        if depth == 8 and (colours is None or len(colours) > 256):
            problems.append("%s has more than 256 colours" % name)
print("; ".join(problems[:3]) or "ok")
PY
)"
}
log=$XDG_CONFIG_HOME/quillbox/Log.qlx

start_time=$(date +%s.%N)
convert 1005
click 159 1035
echo "text run: $(since "$start_time") s (qbprobe text alone: $(alone text) s)"
rows text "$work/out"

start_time=$(date +%s.%N)
convert 1004
click 159 1035
echo "html run: $(since "$start_time") s (glprobe html alone: $(alone html) s)"
rows html "$work/out"

# PNG pictures at 72 dpi, chosen on the Setting page and saved.
click 102 1032
waitfor 108 1
click 108 1025
click 108 1036
import -window root "$out/setting.png"
click 102 1031
start_time=$(date +%s.%N)
convert 1003
click 159 1061
click 159 1063
echo "image run: $(since "$start_time") s (qbprobe image alone: $(alone image) s)"
rows image "$work/out"
for name in "${names[@]}"; do
  [[ $(expected image "$name") == out ]] || continue
  check "image $name opened" yes "$(grep -qx "$work/out/$name" "$work/opened.txt" 2>/dev/null && echo yes || echo no)"
done

# Word: RTF, then the same conversion under ".doc" (the Word format set in config.xml, which each
# run reads again). The engine's refusals show "Error" with the engine's reason.
config=$XDG_CONFIG_HOME/quillbox/config.xml
start_time=$(date +%s.%N)
convert 1002
click 159 1035
echo "word run: $(since "$start_time") s (tideconv rtf alone: $(alone rtf) s)"
sed -i -e "s|<Doc set=\"[0-9]*\"|<Doc set=\"2\"|" "$config"
convert 1002
click 159 1035
sed -i -e "s|<Doc set=\"[0-9]*\"|<Doc set=\"1\"|" "$config"
# LibreOffice opens every HTML page and Word document written, in one start that runs beside the
# picture runs below; the Word documents' words are scored from its reading.
mkdir -p "$work/office" "$work/opened"
opening=()
for page in "$work"/out/*.html; do [[ -f $page ]] && opening+=("$page"); done
for document in "$work"/out/*.rtf "$work"/out/*.doc; do
  [[ -f $document ]] || continue
  opening+=("$work/office/$(basename "${document%.*}")-${document##*.}.${document##*.}")
  cp "$document" "${opening[-1]}"
done
soffice --headless "-env:UserInstallation=file://$work/lo" --convert-to pdf --outdir "$work/opened" \
  "${opening[@]}" > /dev/null 2>&1 &
office=$!
pids+=($office)
converted=0
for kind in text html image word doc; do
  for name in "${names[@]}"; do [[ -n $(written $kind "$name" "$work/out") ]] && converted=$((converted + 1)); done
done

addfiles() {  # addfiles PATH...: through the file dialog, into the list
  local before typed=""
  before=$(added)
  click 103 1007
  timeout 60 xdotool search --sync --onlyvisible --name '^Open$' > /dev/null
  for path in "$@"; do typed+="\"$path\" "; done
  xdotool type --delay 2 "$typed"
  xdotool key Return
  for _ in $(seq 600); do [[ $(added) -ge $((before + $#)) ]] && break; sleep 0.1; done
}
settings() {  # settings FOLDER RESOLUTION: typed on the Setting page and saved
  click 102 1032
  waitfor 108 2
  click 108 1019
  xdotool key ctrl+a
  xdotool type --delay 2 "$1"
  click 108 1044
  xdotool key ctrl+a
  xdotool type --delay 2 "$2"
  click 108 1036
  click 102 1031
}

# Every other format at 96 dpi, at depths 8 and 1, on two files: config.xml is rewritten before
# each run, which reads it again.
two=()
for name in two-column text-multipage; do [[ -f $work/in/$name.pdf ]] && two+=("$name"); done
[[ ${#two[@]} -ge 2 ]] || two=("${plain[@]:0:2}")
if [[ ${#names[@]} -gt ${#two[@]} ]]; then
  click 103 1009
  addfiles "$work/in/${two[0]}.pdf" "$work/in/${two[1]}.pdf"
fi
code=0
for ext in bmp jpg tif png gif pcx tga; do
  code=$((code + 1))
  [[ $ext == png ]] && continue
  for depth in 8 1; do
    folder=$work/formats/$ext-$depth
    sed -i -e "s|<ImageFormat set=\"[0-9]*\"|<ImageFormat set=\"$code\"|" -e "s|<Res set=\"[0-9]*\"|<Res set=\"96\"|" \
      -e "s|<bit set=\"[0-9]*\"|<bit set=\"$depth\"|" -e "s| Path=\"[^\"]*\"| Path=\"$folder\"|" "$config"
    click 103 1003
    click 103 1006
    runs=$((runs + 1))
    waitfor 159 "$runs" || { echo "FAIL  the $ext run did not end"; continue; }
    said "$ext $depth run" "Conversion completed."
    click 159 1035
    for name in "${two[@]}"; do
      pictures "$name" "$folder/$name" "$ext" 96 "$depth"
      converted=$((converted + 1))
    done
  done
done
# The Setting page's own values again, for the runs below.
sed -i -e "s|<ImageFormat set=\"[0-9]*\"|<ImageFormat set=\"4\"|" -e "s|<bit set=\"[0-9]*\"|<bit set=\"24\"|" \
  -e "s| Path=\"[^\"]*\"| Path=\"$work/out\"|" "$config"

# Damaged input: a cut document and a text file, both named .pdf, fail with their reason.
if [[ -f $work/in/text-multipage.pdf ]]; then
  head -c $(($(stat -c %s "$work/in/text-multipage.pdf") / 2)) "$work/in/text-multipage.pdf" > "$work/in/half.pdf"
  echo "not a document" > "$work/in/words.pdf"
  click 103 1009
  addfiles "$work/in/half.pdf" "$work/in/words.pdf"
  convert 1005 half words
  click 159 1035
  reshow
  check "damaged half shows Error" Error "$(mapped 103 1016:0:4)"
  check "Error shown whole" yes "$(whole 103 1016:0:4)"
  for name in half words; do
    check "damaged $name has its reason" yes \
      "$(grep -q "$work/in/$name.pdf: the file cannot be read" "$log" && echo yes || echo no)"
    check "damaged $name wrote nothing" no "$([[ -e $work/out/$name.txt ]] && echo yes || echo no)"
  done
fi

# Stop while the first of three rows converts to pictures at 96 dpi: it finishes, the later rows
# are left alone.
long=$corpus/pdf/text-long.pdf
if [[ -f $long && ${#plain[@]} -ge 2 ]]; then
  cp "$long" "$work/in/"
  click 103 1009
  second=${plain[0]}
  [[ $typed_password == yes ]] && second=enc-rc4-40
  addfiles "$work/in/text-long.pdf" "$work/in/$second.pdf" "$work/in/${plain[1]}.pdf"
  # A password and a range typed; they must outlast the failing run below.
  click 103 1003
  reshow
  [[ $second == enc-rc4-40 ]] && typeinto 1016:1:4 "$password"
  typeinto 1016:2:3 2-3
  reshow
  before=$(mapped 103 1016:1:4)/$(mapped 103 1016:2:3)
  check "stopped list: password and range typed" Ready/2-3 "$before"
  check "stopped list: statuses shown whole" yes/yes/yes \
    "$(whole 103 1016:0:4)/$(whole 103 1016:1:4)/$(whole 103 1016:2:4)"
  # First into a folder that cannot be written (root writes anywhere, so there a folder below a
  # file stands in): every row fails naming the folder, nothing is written, and the same list
  # converts in the next run.
  locked=$work/locked
  if [[ $(id -u) -eq 0 ]]; then locked=$work/in/words.pdf/locked; else mkdir -p "$locked"; chmod 555 "$locked"; fi
  settings "$locked" 96
  click 103 1003
  click 103 1006
  runs=$((runs + 1))
  waitfor 159 "$runs"
  said "locked folder run" "Not every file was converted: 0 converted, 3 failed, 0 not converted."
  click 159 1035
  check "locked folder named for every row" 3 "$(grep -cF "Output folder Error $locked" "$log")"
  check "locked folder holds nothing" "" "$(ls -A "$locked" 2>/dev/null)"
  settings "$work/stopped" 96
  click 103 1003
  click 103 1006
  runs=$((runs + 1))
  for _ in $(seq 600); do [[ -d $work/stopped/text-long ]] && break; sleep 0.05; done
  import -window root "$out/stopping.png"
  click 103 1006
  waitfor 159 "$runs"
  import -window root "$out/stopped.png"
  said "stopped run" "Not every file was converted: 1 converted, 0 failed, 2 not converted."
  click 159 1035
  reshow
  # Row 1 shows "Need Password" had its password been lost, row 2 "All" had its range.
  check "stopped run: later rows ready, password and range kept" "$before" \
    "$(mapped 103 1016:1:4)/$(mapped 103 1016:2:3)"
  pages=$(pdfinfo "$long" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  check "stopped run: current file complete" "$pages" "$(ls "$work/stopped/text-long" 2>/dev/null | grep -c '\.png$')"
  for name in "$second" "${plain[1]}"; do
    check "stopped run: $name left alone" no "$([[ -e $work/stopped/$name ]] && echo yes || echo no)"
  done
  converted=$((converted + 1))
fi
# Content that did not decode: bad-stream-data-middle-page.pdf converts in every kind with its link
# marked, the warning as the row's tooltip and in the log, and is counted apart at the end; the whole
# file beside it shows no mark.
leftout=$corpus/cases/bad-stream-data-middle-page.pdf
if [[ -f $leftout && ${#two[@]} -ge 1 ]]; then
  cp "$leftout" "$work/in/"
  warning="content that did not decode was left out (warning 36)"
  logged="$work/in/bad-stream-data-middle-page.pdf: converted with a warning: $warning"
  settings "$work/warned" 72
  click 103 1009
  addfiles "$work/in/bad-stream-data-middle-page.pdf" "$work/in/${two[0]}.pdf"
  for radio in 1005 1004 1003 1002; do
    case $radio in 1005) kind=text ;; 1004) kind=html ;; 1003) kind=image ;; 1002) kind=word ;; esac
    before=$(grep -cF "$logged" "$log")
    click 103 "$radio"
    click 103 1006
    runs=$((runs + 1))
    waitfor 159 "$runs" || { echo "FAIL  the $kind warning run did not end"; continue; }
    said "$kind warning run" "Conversion completed: 1 converted, 1 with warnings."
    click 159 1035
    reshow
    check "$kind warning: the link" bad-stream-data-middle-page "$(latest 103 1016:0:4)"
    check "$kind warning: the mark" warning "$(latest 103 1016:0:4:mark)"
    check "$kind warning: the tooltip" "$warning" "$(latest 103 1016:0:4:tip)"
    check "$kind warning: no mark on the whole file" "${two[0]}/" "$(latest 103 1016:1:4)/$(latest 103 1016:1:4:mark)"
    check "$kind warning: logged once" $((before + 1)) "$(grep -cF "$logged" "$log")"
    converted=$((converted + 2))
  done
  check "warnings: each output written" 4 \
    "$(ls -d "$work"/warned/bad-stream-data-middle-page.{txt,html,rtf} "$work/warned/bad-stream-data-middle-page/0003.png" 2>/dev/null | wc -l)"
fi

# Pictures are named by their page: every page of text-multipage, then 6-7 into the same folder;
# each name holds its own page as pdftoppm draws it. The list's header sections show their titles
# whole, in the bold a selected row gives them.
if [[ -f $work/in/text-multipage.pdf ]]; then
  settings "$work/pages" 72
  click 103 1009
  addfiles "$work/in/text-multipage.pdf"
  click 103 1003
  for range in All 6-7; do
    if [[ $range != All ]]; then
      reshow
      typeinto 1016:0:3 "$range"
    fi
    click 103 1006
    runs=$((runs + 1))
    waitfor 159 "$runs" || { echo "FAIL  the pictures $range run did not end"; continue; }
    said "pictures $range run" "Conversion completed."
    click 159 1035
    converted=$((converted + 1))
  done
  mkdir -p "$work/ref/pages"
  pdftoppm -r 72 -png "$work/in/text-multipage.pdf" "$work/ref/pages/p" 2> /dev/null
  check "pictures by page: one per page" "0001.png 0002.png 0003.png 0004.png 0005.png 0006.png 0007.png" \
    "$(ls "$work/pages/text-multipage" 2>/dev/null | tr '\n' ' ' | sed 's/ $//')"
  for page in 1 2 3 4 5 6 7; do
    name=$(printf '%04d.png' "$page")
    differs=$(/usr/bin/python3 "$root/tools/picture-diff.py" "$work/pages/text-multipage/$name" "$work/ref/pages/p-$page.png" 2>/dev/null | awk '{ print $1 }')
    check "pictures by page: $name is page $page" yes "$(awk -v d="$differs" 'BEGIN { print (d != "" && d + 0 < 5) ? "yes" : "no (" d ")" }')"
  done
  reshow
  click 103 1016:0:0
  reshow
  for column in 0 1 2 3 4; do
    check "header section $column ($(latest 103 1016:header:$column)) shown whole in bold" yes "$(whole 103 1016:header:$column)"
  done
fi

# A run of many files: the row under way is inside the list's visible area, far below the rows
# the list first shows.
if [[ -f $long && -f $work/in/two-column.pdf ]]; then
  mkdir -p "$work/many"
  many=()
  for i in $(seq -w 1 12); do cp "$work/in/two-column.pdf" "$work/many/m$i.pdf"; many+=("$work/many/m$i.pdf"); done
  for i in 13 14 15; do cp "$long" "$work/many/m$i.pdf"; many+=("$work/many/m$i.pdf"); done
  settings "$work/many-out" 72
  click 103 1009
  addfiles "${many[@]}"
  click 103 1003
  click 103 1006
  runs=$((runs + 1))
  for _ in $(seq 1200); do [[ -d $work/many-out/m13 ]] && break; sleep 0.05; done
  underway() {  # the row whose status shows the progress text in the last map, and where it is
    awk -v w="shown 103" '
      /^shown/ { b = ($0 == w); if (b) { row = ""; vx = "" } next }
      b && $1 == "1016:visible" { vx = $2; vy = $3; vw = $4; vh = $5 }
      b && $1 ~ /^1016:[0-9]+:4$/ && $6 ~ /^converting/ { split($1, id, ":"); row = id[2]; x = $2; y = $3; w = $4; h = $5 }
      END {
        if (row == "") { print "no (no row converting in view)"; exit }
        inside = x >= vx && y >= vy && x + w <= vx + vw && y + h <= vy + vh
        print (inside && row >= 12) ? "yes" : "no (row " row " at " x "," y " in " vx "," vy " " vw "x" vh ")"
      }' "$work/map.txt"
  }
  # The progress text follows the row's start by one animation step.
  for _ in $(seq 20); do
    reshow
    [[ $(underway) == "no (no row converting in view)" ]] || break
    sleep 0.2
  done
  check "many files: the row under way is in view" yes "$(underway)"
  import -window root "$out/many.png"
  click 103 1006
  waitfor 159 "$runs" || echo "FAIL  the many-files run did not end"
  click 159 1035
  converted=$((converted + $(ls "$work/many-out" 2>/dev/null | wc -l)))
fi
wait "$office"
for page in "$work"/out/*.html; do
  name=$(basename "$page" .html)
  check "html $name opened by soffice" yes "$([[ -s $work/opened/$name.pdf ]] && echo yes || echo no)"
done
rows word "$work/out"
rows doc "$work/out"
for name in "${names[@]}"; do
  case $name in
    broken-xref) reason="the file is damaged or unreadable, or a page did not load (error 11)" ;;
    enc-owner-only-rc4-128) reason="the document forbids content extraction (error 2)" ;;
    *) continue ;;
  esac
  check "word $name reason, as .rtf and .doc" 2 \
    "$(grep -cF "$work/in/$name.pdf: the Word converter refused the file: $reason" "$log")"
done
for name in "${names[@]}"; do
  [[ -f $work/out/$name.rtf ]] || continue
  check "word $name .doc is the RTF" yes "$(cmp -s "$work/out/$name.rtf" "$work/out/$name.doc" && echo yes || echo no)"
done
for document in "$work"/out/*.rtf "$work"/out/*.doc; do
  [[ -f $document ]] || continue
  name=$(basename "${document%.*}")
  check "word $name.${document##*.} opened by soffice" yes \
    "$([[ -s $work/opened/$name-${document##*.}.pdf ]] && echo yes || echo no)"
  # Read as a document, not shown as its RTF source.
  check "word $name.${document##*.} opened as a document" no \
    "$(pdftotext -l 2 "$work/opened/$name-${document##*.}.pdf" - 2> /dev/null | grep -qE '\\(rtf1|fonttbl|pard)' \
       && echo yes || echo no)"
done

# A prefix saved now must be shown by the next start.
setting=$(shown 108)
click 102 1032
waitfor 108 $((setting + 1))
click 108 1046
xdotool key ctrl+a
xdotool type --delay 2 "pic-"
click 108 1036
check "prefix saved" 1 "$(grep -c '<Prefix set="pic-"' "$config")"
click 102 1031
stop

check "log starts" "program start" "$(head -1 "$log" | sed 's/.*-#//' | tr -d '\r')"
check "Word server registered at start" yes \
  "$(sed -n 2,12p "$log" | grep -q 'Get DllRegisterServer OK!' && echo yes || echo no)"
check "log ends" "program end" "$(tail -1 "$log" | sed 's/.*-#//' | tr -d '\r')"
check "counter" "ConvertedFileCount=$converted" "$(grep -o 'ConvertedFileCount=[0-9]*' "$XDG_CONFIG_HOME/quillbox/profile.ini")"
check "no password in the log or the map" 0 "$(cat "$log" "$work/map.txt" | grep -c "$password")"
check "news cached" yes "$(grep -q 'Served headline' "$XDG_CONFIG_HOME/quillbox/update.xml" && echo yes || echo no)"
requests=$(grep -c 'GET /news' "$work/site.log")
# The cache holds for the local date of its check: a restart after midnight checks again.
checked=$(sed -n 's/.*<current Dat="\([0-9]*\)".*/\1/p' "$XDG_CONFIG_HOME/quillbox/update.xml")
checked_day=$(date -d "@${checked:-0}" +%F)
day_before=$(date +%F)
start
waitfor 102 2
sleep 1
# The prefix saved before the restart is shown again: a Save without touching it keeps it.
setting=$(shown 108)
click 102 1032
waitfor 108 $((setting + 1))
click 108 1036
check "prefix kept over a restart" 1 "$(grep -c '<Prefix set="pic-"' "$config")"
click 102 1031
stop
day_after=$(date +%F)
if [[ $day_before == "$checked_day" && $day_after == "$checked_day" ]]; then
  check "no request on a second start" "$requests" "$(grep -c 'GET /news' "$work/site.log")"
elif [[ $day_before != "$checked_day" && $day_after == "$day_before" ]]; then
  check "one request on a second start on a new date" $((requests + 1)) "$(grep -c 'GET /news' "$work/site.log")"
fi

# A user with an empty home, cache and configuration gets the same text and Word output as the
# first runs (made with the cache of the user who built the program).
fresh=$work/fresh
mkdir -p "$fresh/home" "$fresh/cache" "$fresh/config" "$fresh/out" "$fresh/opened"
export HOME=$fresh/home XDG_CACHE_HOME=$fresh/cache XDG_CONFIG_HOME=$fresh/config
log=$XDG_CONFIG_HOME/quillbox/Log.qlx
fresh_names=()
for name in cjk "${two[@]}"; do [[ -f $work/in/$name.pdf && -f $work/out/$name.txt ]] && fresh_names+=("$name"); done
if [[ ${#fresh_names[@]} -gt 0 ]]; then
  start
  waitfor 102 3
  fresh_paths=()
  for name in "${fresh_names[@]}"; do fresh_paths+=("$work/in/$name.pdf"); done
  addfiles "${fresh_paths[@]}"
  for kind in 1005 1002; do
    click 103 "$kind"
    click 103 1006
    runs=$((runs + 1))
    if [[ $kind == 1005 ]]; then
      waitfor 158 2 || echo "FAIL  no output folder question for the new user"
      click 158 1058
      click 158 1059
      xdotool type --delay 2 "$fresh/out"
      click 158 1035
    fi
    waitfor 159 "$runs" || { echo "FAIL  the new user's run $runs did not end"; continue; }
    click 159 1035
  done
  stop
  rtfs=()
  for name in "${fresh_names[@]}"; do [[ -f $fresh/out/$name.rtf ]] && rtfs+=("$fresh/out/$name.rtf"); done
  [[ ${#rtfs[@]} -eq 0 ]] || soffice --headless "-env:UserInstallation=file://$work/lo" --convert-to pdf \
    --outdir "$fresh/opened" "${rtfs[@]}" > /dev/null 2>&1
  for name in "${fresh_names[@]}"; do
    [[ -f $corpus/truth/$name.txt ]] || continue
    first=$(score "$name" "$work/out/$name.txt")
    checkmin "new user: text $name bag F1 as the first run's" "${first% *}" "$(score "$name" "$fresh/out/$name.txt" | cut -d' ' -f1)"
    [[ -s $work/opened/$name-rtf.pdf ]] || continue
    pdftotext -raw -enc UTF-8 "$work/opened/$name-rtf.pdf" "$fresh/first-$name.txt" 2> /dev/null
    pdftotext -raw -enc UTF-8 "$fresh/opened/$name.pdf" "$fresh/$name.txt" 2> /dev/null
    first=$(score "$name" "$fresh/first-$name.txt")
    checkmin "new user: word $name bag F1 as the first run's" "${first% *}" "$(score "$name" "$fresh/$name.txt" | cut -d' ' -f1)"
  done
fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
