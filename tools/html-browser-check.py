#!/usr/bin/env python3
"""Opens the HTML of "tideconv html" in headless Chromium and checks what the browser makes of it,
beside "pdftohtml -s -i -noframes" and "glprobe html" on the same files, in one run.

usage: tools/html-browser-check.py [--tideconv EXE] [--glprobe EXE] [--corpus DIR] [--jobs N]
                                   [--no-peers] [--keep DIR] [--cache DIR] [--no-corpus]
                                   [--debian DIR ... | --no-debian] [NAME...]

Every corpus PDF (or the NAMEs given) is converted by each program, and ours again under the
options 0x20 and 0x30; without NAMEs the Debian set (--debian, each file once) is converted by
ours in the same three modes and held to the clipping check and the page sizes; each HTML is copied with a
measuring script appended and loaded by "chromium --headless --dump-dom". From the dumped DOM
(its HEAD left out: the title is not page text) and what the script wrote into it:
  - console: every console message of the page (a script error is a failure);
  - text: textscore.py's bag F1 and order ratio against truth/NAME.txt: at least 0.99 and 0.98
    on STRICT, 0.97 and 0.95 elsewhere (lists.pdf and layout-lists-deep.pdf, whose markers stay
    text, at least pdftohtml's), and an order at most 0.01 below pdftohtml's;
  - tables: the DOM's tables (row spans expanded, the writer's zero-height sizing row and
    zero-width leading column dropped) scored by tablescore.py against each truth/NAME.pN.csv,
    best cell_exact of the document's tables, at least TABLE_MIN; ours again under option 0x2,
    whose tables the page's script builds on load and must come out the same;
  - lists: under option 0x21 the UL/OL/LI nesting against truth/NAME.lists.tsv, read and scored
    as tools/rtf-measure.py reads LibreOffice's lists (level, marker, text, grouping); every
    item must be found at its level;
  - forms: the live state of the INPUT, SELECT and TEXTAREA elements against
    truth/NAME.fields.tsv (name, kind, value, selection, checked state);
  - pages (ours): every page DIV's margin box is the PDF page at 96 dpi (pdfinfo's sizes),
    upright or turned, or taller where the browser sets the text taller (it grows: "grown");
  - clip (ours, every file, each mode): no run of text reaches more than 2 px past an element
    that clips it (overflow other than visible: pages, blocks), each run against every such
    ancestor;
  - marker-gaps (ours, on lists.pdf): each list marker's distance to its text within 4 px of
    the PDF's (pdftotext -bbox);
  - fixture (ours, made here): markup characters in text and in a field value, a URI with a
    space and UTF-8 text, a picture, under a base name with a space and an accent, with static
    and script-built tables: the browser shows the same text and value, link and picture resolve;
  - boxes (ours, on the files of GEOMETRY): no text box's content overflows its box, and no two
    text boxes of a page overlap, by more than 2 px; nor is any text cut off by the page box
    or drawn over other text (the fitting holds in a real browser); pictures that load.
  - measures (ours, every file, each mode; reported and summed, not held): text runs left of or
    above the document's edge; runs cut by a clipping ancestor; page boxes off the PDF page's size
    by more than 2 % (the height may grow); text nodes set under 6 px where the PDF's is not, or
    under 70 % of their PDF size (read from pdftohtml -xml's font sizes: the median of its words'
    smallest sizes, or the smallest size of the PDF's pieces of text on the lines about the node's
    place that hold its words, words holding them or their first parts, when that is smaller;
    "small-by-height"
    counts them as earlier, with the size read from pdftotext -bbox's word heights); runs of different
    text nodes drawn over each other (sharing more than 40 % of the lower one's height); scripts
    whose letters in the DOM are under 99 % of "tideconv text"'s; and the PDF's line-end hyphens
    (pdftotext -raw) left inside a word of the DOM text, but for compounds whose two parts the
    PDF joins with a hyphen within a line too;
  - pdftotext-f1/-ord (every program, every file): the DOM text's word F1 and order against
    pdftotext's, beside pdftohtml, mutool and glprobe, with their means and the files where ours
    is more than 0.01 below the best peer; both sides read without hyphens between letters, and
    pdftotext's "h"/"i" for TeX's angle brackets read as the brackets the other text holds
    (text_scores).
--debian may be given several times (the Debian set and the wide set: each folder's PDFs, each
once); --no-corpus leaves the corpus out; --cache keeps the peers' browser results for the next
run (they do not change with our code).
Prints one line per file and measure with the programs' figures and ours minus theirs,
then every failed check of ours ("fail: ...") and a closing "N passed, N failed" line; exits 1
when a check failed. Without chromium every browser measure is skipped, saying so.
Run by hand on the whole corpus (a few minutes: one browser start per HTML); CTest runs it on a
few files without the peers.
"""
import argparse
import collections
import csv
import glob
import hashlib
import html
import importlib.util
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.request
from concurrent.futures import ThreadPoolExecutor

from pdftotext_reading import CLOSING_ANGLES, HYPHEN, OPENING_ANGLES, bracket_reads

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True

# User passwords of the corpus's encrypted files (corpus README).
PASSWORDS = {
    "enc-rc4-40": "rc4-40-user", "enc-rc4-128": "rc4-128-user", "enc-aes-128": "aes-128-user",
    "enc-aes-256": "aes-256-user", "enc-aes-256-r5": "aes-256-r5-user",
    "enc-aes-256-utf8": "p\u00e4ssw\u00f6rd",
}
# Files held to bag F1 0.99 and order 0.98; every other truth text to 0.97 and 0.95.
STRICT = {
    "text-multipage", "text-long", "two-column", "layout-columns-picture", "xref-classic",
    "xref-stream-objstm", "linearized", "incremental-update", "cairo-rewrite", "enc-rc4-40",
    "enc-rc4-128", "enc-aes-128", "table-ruled", "layout-toc", "layout-statement",
    "layout-stacked-tables", "layout-writer-tables",
}
# Text only as a picture; form values are form elements here (the fields check holds them).
NO_TEXT_SCORE = {"scan-ccitt-g4", "form-acroform"}
# List markers stay text here and are not in the truth: held to pdftohtml's figures instead.
MARKERS_KEPT = {"lists", "layout-lists-deep"}
# Margin line numbers are page text every HTML keeps, but not in the truth: left out of all three
# programs' text before scoring (LibreOffice's text of the RTF leaves them out with its frames).
LINE_NUMBERS = {"layout-line-numbers"}


def without_line_numbers(text):
    # A number stands on a line of its own, or beside the line it numbers, in the line's text.
    return re.sub(r"(?<!\S)\d{1,4}(?!\S)", " ", text)
# Every file is converted in these modes too, and each held to the clipping check: semantic
# lists (0x20) and plain HTML (0x30).
CLIP_VARIANTS = (("ours-0x20", "20"), ("ours-0x30", "30"))
# Files whose list markers stand at their distance from the text as the PDF has it.
MARKER_GAPS = {"lists"}
MARKER_GAP_TOLERANCE = 4.0
GEOMETRY = {"text-multipage", "two-column", "table-ruled", "layout-statement", "layout-toc"}
TOLERANCE = 2.0
# The RTF's cell_exact (tools/rtf-measure.py: 1.0 on every truth table) less 0.02.
TABLE_MIN = 0.98
TOOLS = ("ours", "pdftohtml", "mutool", "glprobe")
# The measures taken on every file and mode of ours (reported, and summed at the end).
SMALL_PX = 6.0
SMALL_SHARE = 0.7
# pdftotext -bbox's word height over the font size it was set in: taken high, so that a PDF size
# read from it is low and a run is called too small only when it plainly is.
WORD_HEIGHT_PER_SIZE = 1.3
PAGE_SIZE_SHARE = 0.02
# Two runs are drawn over each other when they share more than this part of the lower one's height.
OVERPRINT_SHARE = 0.4
# How far (points, across the lines) a text node may stand from the PDF's pieces of text it is
# read against: four lines or so, for pages our fitting grew above it. Along a line there is no
# limit: a reflowed paragraph or an index's leaders move a word anywhere along its line.
PLACED_REACH = 48.0

# Appended to a copy of each HTML. Runs after the page's own onload (which builds the dynamic
# tables) and writes its findings into the DOM as a JSON script element.
MEASURE = r"""
<script>
window.addEventListener("load", function () {
  function rect(r) { return [r.left + window.scrollX, r.top + window.scrollY,
                             r.right + window.scrollX, r.bottom + window.scrollY]; }
  function px(v) { return parseFloat(v) || 0; }
  var out = {pages: [], fields: [], pictures: 0, broken: []};
  var divs = document.getElementsByTagName("div");
  for (var i = 0; i < divs.length; ++i) {
    var p = divs[i];
    if (!/^page_[0-9]+$/.test(p.id)) continue;
    var cs = getComputedStyle(p);
    var page = {id: p.id, box: rect(p.getBoundingClientRect()),
                margin: [px(cs.marginLeft), px(cs.marginTop), px(cs.marginRight), px(cs.marginBottom)],
                boxes: []};
    for (var c = p.firstElementChild; c; c = c.nextElementSibling) {
      if (c.tagName != "DIV" || getComputedStyle(c).position != "absolute" ||
          c.getElementsByTagName("img").length) continue;
      var range = document.createRange();
      range.selectNodeContents(c);
      var inner = range.getBoundingClientRect();
      page.boxes.push({box: rect(c.getBoundingClientRect()),
                       content: inner.width || inner.height ? rect(inner) : null,
                       text: c.textContent.replace(/\s+/g, " ").substr(0, 40)});
    }
    // Every run of text as the browser lays it out: a line fragment per client rectangle.
    page.runs = [];
    var walker = document.createTreeWalker(p, NodeFilter.SHOW_TEXT), node, n = 0;
    while ((node = walker.nextNode())) {
      if (!node.data.trim()) continue;
      var r = document.createRange();
      r.selectNodeContents(node);
      var rects = r.getClientRects();
      for (var q = 0; q < rects.length; ++q)
        if (rects[q].width && rects[q].height)
          page.runs.push([n, rect(rects[q]), node.data.replace(/\s+/g, " ").substr(0, 30)]);
      ++n;
    }
    out.pages.push(page);
  }
  // Every run of text against every element that clips it: an element whose overflow is not
  // visible clips what lies inside it, except what is placed absolutely against an element
  // further out (a static element between does not clip it).
  var styles = new Map();
  function style(e) {
    var cs = styles.get(e);
    if (!cs) { cs = getComputedStyle(e); styles.set(e, cs); }
    return cs;
  }
  function clipsOf(e) {
    var clips = [], skipStatic = false;
    for (; e && e != document.documentElement; e = e.parentElement) {
      var cs = style(e), positioned = cs.position != "static";
      if ((!skipStatic || positioned) && (cs.overflowX != "visible" || cs.overflowY != "visible")) {
        var r = e.getBoundingClientRect(), l = r.left + e.clientLeft, t = r.top + e.clientTop;
        clips.push({name: e.tagName + (e.id ? "#" + e.id : ""), x: cs.overflowX != "visible",
                    y: cs.overflowY != "visible",
                    box: [l + window.scrollX, t + window.scrollY, l + e.clientWidth + window.scrollX,
                          t + e.clientHeight + window.scrollY]});
      }
      if (positioned) skipStatic = cs.position == "absolute" || cs.position == "fixed";
    }
    return clips;
  }
  out.clip = {runs: 0, cut: 0, worst: []};
  // Every text node's font size and its runs' reach left of and above the document's edge.
  out.fonts = [];
  out.edge = {runs: 0, worst: []};
  var all = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), text;
  while ((text = all.nextNode())) {
    var parent = text.parentElement;
    if (!text.data.trim() || !parent || /^(SCRIPT|STYLE|TITLE)$/.test(parent.tagName)) continue;
    var clips = clipsOf(parent), whole = document.createRange();
    whole.selectNodeContents(text);
    var pieces = whole.getClientRects();
    // Where on its page (in the PDF's points from the page's corner) the node begins.
    var at = null;
    for (var e = parent; e && !at; e = e.parentElement) {
      if (e.tagName != "DIV" || !/^page_[0-9]+$/.test(e.id)) continue;
      var pr = e.getBoundingClientRect(), pcs = style(e);
      var ox = pr.left - px(pcs.marginLeft), oy = pr.top - px(pcs.marginTop);
      for (var q = 0; q < pieces.length && !at; ++q)
        if (pieces[q].width && pieces[q].height)
          at = [parseInt(e.id.substr(5), 10), (pieces[q].left - ox) * 0.75, (pieces[q].top - oy) * 0.75,
                (pieces[q].right - ox) * 0.75, (pieces[q].bottom - oy) * 0.75];
      break;
    }
    out.fonts.push([px(style(parent).fontSize), text.data.replace(/\s+/g, " ").trim().substr(0, 60), at]);
    for (var q = 0; q < pieces.length; ++q) {
      if (!pieces[q].width || !pieces[q].height) continue;
      var x = rect(pieces[q]), worst = 0, by = "";
      ++out.clip.runs;
      if (x[0] < -2 || x[1] < -2) {
        ++out.edge.runs;
        if (out.edge.worst.length < 10)
          out.edge.worst.push([Math.min(x[0], x[1]), text.data.replace(/\s+/g, " ").substr(0, 40)]);
      }
      for (var c = 0; c < clips.length; ++c) {
        var b = clips[c].box, over = 0;
        if (clips[c].x) over = Math.max(over, b[0] - x[0], x[2] - b[2]);
        if (clips[c].y) over = Math.max(over, b[1] - x[1], x[3] - b[3]);
        if (over > worst) { worst = over; by = clips[c].name; }
      }
      if (worst > 2) {
        ++out.clip.cut;
        if (out.clip.worst.length < 20)
          out.clip.worst.push([worst, by, text.data.replace(/\s+/g, " ").substr(0, 40)]);
      }
    }
  }
  // A list line's marker (its paragraph's leading span holding only a marker) and the start
  // of the text after it: the gap the reader sees between them.
  out.markers = [];
  var markerText = /^\s*(\u2022|[-\u2013\u25aa\u25cf*]|\(?[0-9]{1,3}[.)]|\(?[a-z][.)]|\(?[ivxlc]{1,6}[.)])\s*$/i;
  function glyphs(node, from) {
    var start = from, end = node.data.length;
    while (start < end && /\s/.test(node.data[start])) ++start;
    while (end > start && /\s/.test(node.data[end - 1])) --end;
    if (start >= end) return null;
    var r = document.createRange();
    r.setStart(node, start);
    r.setEnd(node, end);
    var first = document.createRange();
    first.setStart(node, start);
    first.setEnd(node, start + 1);
    return {whole: r.getBoundingClientRect(), first: first.getBoundingClientRect()};
  }
  var paragraphs = document.querySelectorAll("p, li");
  for (var k = 0; k < paragraphs.length; ++k) {
    var lead = paragraphs[k].firstChild;
    if (!lead || lead.nodeType != 1 || lead.tagName != "SPAN" || !markerText.test(lead.textContent)) continue;
    var leadText = lead.firstChild;
    if (!leadText || leadText.nodeType != 3) continue;
    var mark = glyphs(leadText, 0);
    var after = document.createTreeWalker(paragraphs[k], NodeFilter.SHOW_TEXT), node, next = null;
    after.currentNode = leadText;
    while ((node = after.nextNode()) && !(next = glyphs(node, 0))) {}
    if (mark && next)
      out.markers.push([lead.textContent.trim(), next.first.left - mark.whole.right]);
  }
  var fields = document.querySelectorAll("input, select, textarea");
  for (var f = 0; f < fields.length; ++f) {
    var e = fields[f], sel = [];
    if (e.tagName == "SELECT")
      for (var o = 0; o < e.options.length; ++o)
        if (e.options[o].selected) sel.push(e.options[o].text);
    out.fields.push({tag: e.tagName.toLowerCase(), type: e.type || "", name: e.name || "",
                     value: e.value || "", checked: !!e.checked, selected: sel});
  }
  out.links = [];
  for (var a = 0; a < document.links.length; ++a) out.links.push(document.links[a].href);
  var imgs = document.images;
  out.pictures = imgs.length;
  for (var k = 0; k < imgs.length; ++k)
    if (!imgs[k].complete || !imgs[k].naturalWidth) out.broken.push(imgs[k].getAttribute("src"));
  var s = document.createElement("script");
  s.type = "application/json";
  s.id = "measured-by-check";
  s.textContent = JSON.stringify(out).replace(/</g, "\\u003c");
  document.body.appendChild(s);
});
</script>
"""


def load(path, name):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


ROWS = load(os.path.join(HERE, "rtf-rows.py"), "rtf_rows")
LISTS = load(os.path.join(HERE, "list-truth-score.py"), "list_truth_score")


def chromium_command():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return shutil.which(name)
    return None


def browse(chromium, html, work):
    """Loads a copy of HTML with the measuring script; returns (dom text, measurements, console
    lines) or an error text."""
    copy = html[:-len(".html")] + ".measured.html" if html.endswith(".html") else html + ".measured.html"
    with open(html, "rb") as f:
        data = f.read()
    with open(copy, "wb") as f:
        f.write(data + MEASURE.encode())
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    # --no-sandbox: the checks run as root in CI, where Chromium refuses its sandbox.
    args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-extensions",
            "--disable-component-update", "--disable-background-networking", "--disable-sync",
            "--no-first-run", "--no-default-browser-check", "--mute-audio",
            "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
            "--dump-dom", "file://" + urllib.request.pathname2url(os.path.abspath(copy))]
    try:
        run = subprocess.run(args, capture_output=True, timeout=180, check=False)
    except subprocess.TimeoutExpired:
        return "chromium took over 180 s"
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    dom = run.stdout.decode("utf-8", errors="replace")
    console = [line.split("] ", 1)[-1] for line in run.stderr.decode("utf-8", errors="replace").splitlines()
               if ":CONSOLE" in line]
    m = re.search(r'<script type="application/json" id="measured-by-check">(.*?)</script>', dom, re.S)
    if not m:
        return "no measurements in the DOM (exit %d)" % run.returncode
    measured = json.loads(m.group(1))
    dom = dom[:m.start()] + dom[m.end():]
    return dom, measured, console


# Inline elements join their text as a browser shows it ("H<SPAN>2</SPAN>O" reads "H2O"); the
# scorer turns every remaining tag into a space.
INLINE_TAGS = re.compile(r"</?(?:span|a|b|i|u|s|strike|sub|sup|font|em|strong|nobr|small|big)\b[^>]*>", re.I)


def dom_text(textscore, dom, work, tag):
    body = re.sub(r"<head\b.*?</head>", " ", dom, flags=re.S | re.I)
    body = INLINE_TAGS.sub("", body)
    # A soft hyphen shows only where the browser breaks the line there; elsewhere the word
    # reads whole (the scorer would part it).
    body = body.replace("\u00ad", "").replace("&shy;", "")
    path = os.path.join(work, tag + ".dom.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(body)
    return textscore.read(path)


class DomTables(ROWS.Tables):
    """The DOM's tables with the rows the writer uses only to size its columns (height 0) marked;
    widths are written with "px", which the LibreOffice reader does not expect."""

    def __init__(self):
        super().__init__()
        self.sizing = []

    def handle_starttag(self, tag, attrs):
        attrs = [(k, re.sub(r"px$", "", v or "")) if k in ("width", "height") else (k, v) for k, v in attrs]
        super().handle_starttag(tag, attrs)
        if tag == "tr" and self.stack:
            height = dict(attrs).get("height")
            self.sizing.append((id(self.stack[-1]), len(self.stack[-1]) - 1, height == "0"))


def dom_tables(dom):
    parser = DomTables()
    parser.feed(dom)
    # Tables are collected when they close; their sizing rows are found by identity.
    sizing = {}
    for key, index, zero in parser.sizing:
        if zero:
            sizing.setdefault(key, set()).add(index)
    grids = []
    for table in parser.tables:
        drop = sizing.get(id(table), set())
        grid = ROWS.grid(table)
        grids.append([row for r, row in enumerate(grid) if r not in drop])
    return grids


def best_cell_exact(tablescore, truth_csv, grids, work, tag):
    best = 0.0
    for k, table in enumerate(grids):
        cand = os.path.join(work, "%s-%d.csv" % (tag, k))
        with open(cand, "w", newline="", encoding="utf-8") as f:
            csv.writer(f).writerows(table)
        out = subprocess.run([sys.executable, tablescore, truth_csv, cand],
                             capture_output=True, text=True, check=False).stdout.split()
        if len(out) >= 3:
            best = max(best, float(out[2]))
    return best


def truth_marker(marker):
    core = "".join(re.findall(r"[0-9A-Za-z]", marker)).casefold()
    return core or "*"


def list_scores(tsv, dom):
    with open(tsv, encoding="utf-8") as f:
        truth = [(i, level, truth_marker(m), text) for i, level, m, text in LISTS.read_rows(f)]
    found = [(i, level, m, LISTS.words(t)) for i, level, m, t in ROWS.read_lists(dom)]
    return LISTS.score(truth, found)


FIELD_KINDS = {"text": ("input", "text"), "text-multiline": ("textarea", "textarea"),
               "combo": ("select", None), "listbox": ("select", None),
               "checkbox": ("input", "checkbox"), "radio": ("input", "radio")}


def field_faults(tsv, fields):
    """Each truth field against the form elements of its name; returns the faults found."""
    faults = []
    with open(tsv, encoding="utf-8") as f:
        rows = [r for r in csv.reader(f, delimiter="\t")][1:]
    for row in rows:
        name, kind, value = (row + ["", "", ""])[:3]
        mine = [e for e in fields if e["name"] == name]
        tag, typ = FIELD_KINDS.get(kind, (None, None))
        if not mine:
            faults.append("%s: no element" % name)
            continue
        if any(e["tag"] != tag or (typ and e["type"] != typ) for e in mine):
            faults.append("%s: %s, not %s" % (name, ",".join(e["tag"] + "/" + e["type"] for e in mine), kind))
            continue
        if kind == "checkbox":
            if mine[0]["checked"] != (value != "Off"):
                faults.append("%s: checked %s" % (name, mine[0]["checked"]))
        elif kind == "radio":
            on = [e["value"] for e in mine if e["checked"]]
            if on != [value]:
                faults.append("%s: checked %s of %s" % (name, on, [e["value"] for e in mine]))
        elif tag == "select":
            if mine[0]["selected"] != [value]:
                faults.append("%s: selected %s" % (name, mine[0]["selected"]))
        elif mine[0]["value"] != value:
            faults.append("%s: value %r" % (name, mine[0]["value"]))
    return faults, len(rows)


def page_sizes(pdf, password):
    """The pages' sizes as shown (turned by /Rotate) in CSS pixels, from pdfinfo."""
    if not shutil.which("pdfinfo"):
        return None
    args = ["pdfinfo", "-f", "1", "-l", "100000"]
    if password:
        args += ["-upw", password]
    run = subprocess.run(args + [pdf], capture_output=True, text=True, check=False)
    sizes, rotations = {}, {}
    for line in run.stdout.splitlines():
        m = re.match(r"Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+)", line)
        if m:
            sizes[int(m.group(1))] = (float(m.group(2)), float(m.group(3)))
        m = re.match(r"Page\s+(\d+) rot:\s+(\d+)", line)
        if m:
            rotations[int(m.group(1))] = int(m.group(2))
    out = []
    for n in sorted(sizes):
        w, h = sizes[n]
        if rotations.get(n, 0) % 180 == 90:
            w, h = h, w
        out.append((int(w * 96 / 72 + 0.5), int(h * 96 / 72 + 0.5)))
    return out


def debian_files(folders):
    """The PDFs under FOLDERS, each once (the packages ship some twice), named "debian-" and
    their file name."""
    found, seen = [], set()
    paths = [p for folder in folders for p in sorted(glob.glob(os.path.join(folder, "**", "*.pdf"), recursive=True))]
    for path in paths:
        with open(path, "rb") as f:
            digest = hashlib.sha1(f.read()).hexdigest()
        if digest in seen:
            continue
        seen.add(digest)
        name = "debian-" + os.path.basename(path)[:-4]
        while name in (n for n, _ in found):
            name += "_"
        found.append((name, path))
    return found


MARKER = re.compile(r"^(\u2022|[-\u2013\u25aa\u25cf*]|\(?[0-9]{1,3}[.)]|\(?[a-z][.)]|\(?[ivxlc]{1,6}[.)])$", re.I)


def pdf_marker_gaps(pdf):
    """Each line of the PDF that starts with a list marker: the marker and its distance to the
    next word, in CSS pixels, in reading order (pdftotext -bbox's words, lines by their middle)."""
    run = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=False)
    gaps = []
    for page in re.findall(r"<page\b.*?</page>", run.stdout, re.S):
        words = [(float(a), float(b), float(c), float(d), html.unescape(t)) for a, b, c, d, t in re.findall(
            r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', page)]
        lines = []
        for word in sorted(words, key=lambda w: (w[1] + w[3]) / 2):
            middle = (word[1] + word[3]) / 2
            if lines and abs(lines[-1][0] - middle) <= 3:
                lines[-1][1].append(word)
            else:
                lines.append((middle, [word]))
        for _, line in lines:
            line.sort(key=lambda w: w[0])
            if len(line) > 1 and MARKER.match(line[0][4]):
                gaps.append((line[0][4], (line[1][0] - line[0][2]) * 96 / 72))
    return gaps


def marker_gap_pairs(want, found):
    """The PDF's markers matched in order with the DOM's of the same text: (marker, PDF's gap,
    ours)."""
    pairs, at = [], 0
    for marker, gap in want:
        for k in range(at, len(found)):
            if found[k][0] == marker:
                pairs.append((marker, gap, found[k][1]))
                at = k + 1
                break
    return pairs


def overlap(a, b):
    return min(a[2], b[2]) - max(a[0], b[0]), min(a[3], b[3]) - max(a[1], b[1])


def geometry_faults(measured, sizes, check_boxes, turned, grown):
    faults = []
    pages = measured["pages"]
    if sizes is not None and len(pages) != len(sizes):
        faults.append("%d page DIVs for %d pages" % (len(pages), len(sizes)))
    for n, page in enumerate(pages):
        l, t, r, b = page["box"]
        ml, mt, mr, mb = page["margin"]
        width, height = r - l + ml + mr, b - t + mt + mb
        if sizes is not None and n < len(sizes):
            w, h = sizes[n]
            # The loader may turn a page upright (a /Rotate it leaves aside, a body drawn
            # sideways): the page turned is the same page.
            # A page grows when the browser sets its text taller than the PDF shows it.
            fits = [(a, b) for a, b in ((w, h), (h, w)) if abs(width - a) <= 1 and height >= b - 1]
            if not fits:
                faults.append("%s: %gx%g px with margins, page %dx%d" % (page["id"], width, height, w, h))
            else:
                if (w, h) != (h, w) and abs(width - w) > 1:
                    turned.append(page["id"])
                if all(height > b + 1 for _, b in fits):
                    grown.append("%s+%d" % (page["id"], height - min(b for _, b in fits)))
        if not check_boxes:
            continue
        boxes = page["boxes"]
        for box in boxes:
            c, x = box["content"], box["box"]
            if c is None:
                continue
            over = max(x[0] - c[0], x[1] - c[1], c[2] - x[2], c[3] - x[3])
            if over > TOLERANCE:
                faults.append("%s: text box %r overflows by %.1f px" % (page["id"], box["text"], over))
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                w, h = overlap(boxes[i]["box"], boxes[j]["box"])
                if w > TOLERANCE and h > TOLERANCE:
                    faults.append("%s: text boxes %r and %r overlap by %.1f x %.1f px"
                                  % (page["id"], boxes[i]["text"], boxes[j]["text"], w, h))
        # The flowing text too: no run cut off by the page's hidden overflow, no two runs
        # drawn over each other.
        runs = page.get("runs", [])
        for _, x, text in runs:
            over = max(l - x[0], t - x[1], x[2] - r, x[3] - b)
            if over > TOLERANCE:
                faults.append("%s: text %r cut off by the page box by %.1f px" % (page["id"], text, over))
        runs = sorted(runs, key=lambda run: run[1][1])
        for i in range(len(runs)):
            for j in range(i + 1, len(runs)):
                if runs[j][1][1] >= runs[i][1][3] - TOLERANCE:
                    break
                if runs[i][0] == runs[j][0]:
                    continue
                w, h = overlap(runs[i][1], runs[j][1])
                if w > TOLERANCE and h > TOLERANCE:
                    faults.append("%s: text %r and %r overlap by %.1f x %.1f px"
                                  % (page["id"], runs[i][2], runs[j][2], w, h))
    return faults


def pdf_words(pdf, password):
    """The PDF's text by pdftotext (its reading order), and each word's smallest height on the
    page in CSS pixels (pdftotext -bbox)."""
    pw = ["-upw", password] if password else []
    text = subprocess.run(["pdftotext"] + pw + [pdf, "-"], capture_output=True, check=False).stdout.decode(
        "utf-8", errors="replace")
    bbox = subprocess.run(["pdftotext", "-bbox"] + pw + [pdf, "-"], capture_output=True, check=False).stdout.decode(
        "utf-8", errors="replace")
    # Its text joins the words it breaks at a line end; the raw text keeps the PDF's lines.
    raw = subprocess.run(["pdftotext", "-raw"] + pw + [pdf, "-"], capture_output=True, check=False).stdout.decode(
        "utf-8", errors="replace")
    heights = {}
    for _, y0, _, y1, word in re.findall(
            r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', bbox):
        h = (float(y1) - float(y0)) * 96 / 72
        word = html.unescape(word)
        if h > 0 and (word not in heights or h < heights[word]):
            heights[word] = h
    return text, heights, raw


class FontSizes(dict):
    """Word -> its smallest font size in the PDF in CSS pixels; `placed` holds per page the
    text pieces (left, top, right, bottom in points, size in CSS pixels, words)."""

    def __init__(self):
        super().__init__()
        self.placed = collections.defaultdict(list)


def pdf_font_sizes(pdf, password):
    """Each word's smallest font size in the PDF in CSS pixels, from pdftohtml -xml's font
    specs (the size the text is set in, turned or not, whatever the face's ascent and descent),
    with the pieces of text where they stand (FontSizes); None without pdftohtml."""
    if not shutil.which("pdftohtml"):
        return None
    pw = ["-upw", password] if password else []
    run = subprocess.run(["pdftohtml", "-xml", "-i", "-stdout", "-q", "-nodrm", "-zoom", "1"] + pw + [pdf],
                         capture_output=True, check=False, timeout=600)
    xml = run.stdout.decode("utf-8", errors="replace")
    fonts, sizes = {}, FontSizes()
    for fid, size in re.findall(r'<fontspec id="(\d+)" size="(-?\d+)"', xml):
        fonts[fid] = float(size) * 96 / 72
    page = 0
    for m in re.finditer(r'<page number="(\d+)"|<text top="(-?[\d.]+)" left="(-?[\d.]+)" width="(-?[\d.]+)" '
                         r'height="(-?[\d.]+)"[^>]*font="(\d+)"[^>]*>(.*?)</text>', xml):
        if m.group(1):
            page = int(m.group(1))
            continue
        top, left, width, height, fid, body = m.groups()[1:]
        size = fonts.get(fid)
        if not size or size <= 0:
            continue
        words = html.unescape(re.sub(r"<[^>]*>", "", body)).split()
        for word in words:
            if word not in sizes or size < sizes[word]:
                sizes[word] = size
        if words:
            x, y = float(left), float(top)
            sizes.placed[page].append((x, y, x + float(width), y + float(height), size, set(words)))
    return sizes or None


def placed_size(sizes, at, words):
    """The smallest size of the PDF's pieces of text on the lines within PLACED_REACH of AT (page,
    left, top, right, bottom in points) that hold one of WORDS, a word holding one (a logo's
    letter: "E" of "TEX") or the first part of one: the PDF sets a word in several pieces where
    its letters are spaced apart ("A", "t"), a formula's symbols stand apart ("(", "N") or the
    word is broken at a line end ("Vietnamese-", "style"), and our text joins them; None when
    there is none."""
    if not at or not getattr(sizes, "placed", None):
        return None
    page, x0, y0, x1, y1 = at
    found = None
    for left, top, right, bottom, size, piece in sizes.placed.get(page, ()):
        if max(0.0, top - y1, y0 - bottom) > PLACED_REACH:
            continue
        if (found is None or size < found) and (piece & words or any(
                w in p or (len(p) < len(w) and w.startswith(p)) for p in piece for w in words)):
            found = size
    return found


def hyphen_pairs(pdf_text):
    """The words the PDF breaks at a line end with a hyphen: (first half with its hyphen, second
    half), from pdftotext -raw's lines; not those whose two parts at the break the PDF joins
    with a hyphen within a line too ("skin-" and "tone" where "light-skin-tone" stands): a
    compound, whose hyphen belongs to the word wherever the line breaks."""
    pairs = []
    # pdftotext may part every line from the next by an empty one.
    lines = [l.split() for l in pdf_text.split("\n") if l.strip()]
    bare = lambda word: word.strip(".,;:!?()[]{}<>\"'\u2018\u2019\u201c\u201d")
    joined = set()
    for l in lines:
        for w in l[:-1] + [l[-1].rstrip("-")]:
            parts = [bare(p) for p in w.split("-")]
            joined.update(zip(parts, parts[1:]))
    for a, b in zip(lines, lines[1:]):
        if a and b and len(a[-1]) > 2 and a[-1].endswith("-") and a[-1][-2].isalpha() and b[0][:1].isalpha() \
                and (bare(a[-1][:-1].split("-")[-1]), bare(b[0].split("-")[0])) not in joined:
            pairs.append((a[-1], b[0]))
    return pairs


def hyphens_left_inside(pairs, text):
    """How many of the PDF's line-end hyphens stand inside a word of TEXT: the halves joined
    with the hyphen kept, where the line break is gone."""
    words = collections.Counter(text.split())
    return sum(min(1, words.get(a + b, 0)) for a, b in set(pairs))


def script_letters(text):
    """Letters per script (the first word of each letter's Unicode name: LATIN, DEVANAGARI...)."""
    import unicodedata
    counts = {}
    for c in text:
        if unicodedata.category(c).startswith("L"):
            key = unicodedata.name(c, "UNNAMED").split()[0]
            counts[key] = counts.get(key, 0) + 1
    return counts


def small_runs(fonts, heights, sizes=None):
    """Text nodes set under SMALL_PX (where the PDF's is not) or under SMALL_SHARE of the PDF's
    size, the PDF's size read from its font specs (SIZES) or else from the words' heights on the
    page; returns (count, letters, examples)."""
    count, letters, examples = 0, 0, []
    for size, text, *place in fonts:
        if sizes:
            words = set(text.split())
            found = sorted(sizes[w] for w in words if w in sizes)
            pdf = found[len(found) // 2] if found else None
            # A word may stand alone elsewhere in another size, and here only inside a longer
            # one (a logo's letters): what stands about the node's place counts too.
            placed = placed_size(sizes, place[0] if place else None, words)
            if placed is not None:
                pdf = placed if pdf is None else min(pdf, placed)
        else:
            found = sorted(heights[w] for w in text.split() if w in heights)
            pdf = found[len(found) // 2] / WORD_HEIGHT_PER_SIZE if found else None
        if pdf is None:
            bad = size < 2
        else:
            bad = size < SMALL_SHARE * pdf - 0.5 or (size < SMALL_PX and pdf >= SMALL_PX)
        if bad:
            count += 1
            letters += sum(1 for c in text if c.isalpha())
            if len(examples) < 5:
                examples.append("%r at %.1f px%s" % (text[:30], size, "" if pdf is None else " (PDF %.1f)" % pdf))
    return count, letters, examples


def overlapping_runs(pages):
    """Runs of different text nodes of one page that the browser draws over each other."""
    count, examples = 0, []
    for page in pages:
        runs = sorted(page.get("runs", []), key=lambda run: run[1][1])
        for i in range(len(runs)):
            for j in range(i + 1, len(runs)):
                if runs[j][1][1] >= runs[i][1][3] - TOLERANCE:
                    break
                if runs[i][0] == runs[j][0]:
                    continue
                w, h = overlap(runs[i][1], runs[j][1])
                # A font's glyph box is taller than its line: neighbour lines' boxes meet by a
                # few pixels where the PDF sets them closely too.
                least = min(runs[i][1][3] - runs[i][1][1], runs[j][1][3] - runs[j][1][1])
                if w > TOLERANCE and h > max(TOLERANCE, OVERPRINT_SHARE * least):
                    count += 1
                    if len(examples) < 5:
                        examples.append("%s %r/%r" % (page["id"], runs[i][2], runs[j][2]))
    return count, examples


def pages_off(pages, sizes):
    """Page DIVs whose margin box is not the PDF page's size within PAGE_SIZE_SHARE (its
    height may grow), upright or turned."""
    off = []
    if sizes is None:
        return off
    for n, page in enumerate(pages[:len(sizes)]):
        l, t, r, b = page["box"]
        ml, mt, mr, mb = page["margin"]
        width, height = r - l + ml + mr, b - t + mt + mb
        w, h = sizes[n]
        if not any(abs(width - a) <= PAGE_SIZE_SHARE * a and height >= b * (1 - PAGE_SIZE_SHARE)
                   for a, b in ((w, h), (h, w))):
            off.append("%s %gx%g for %dx%d" % (page["id"], width, height, w, h))
    return off


def order_score(truth_words, cand_words, piece=500):
    """textscore's order ratio; a long text is matched as difflib matches it, but with each
    stretch's longest run of equal words sought among the runs around its words that stand once
    on each side (aligned_words), which a whole manual needs to end in seconds rather than hours.
    Matching piece by piece from where the last piece's match ended jumped to a stray match at a
    window's end and lost the text it skipped."""
    import difflib
    t, c = truth_words, cand_words
    if max(len(t), len(c)) <= 2000:
        return difflib.SequenceMatcher(None, t, c, autojunk=False).ratio()
    return 2.0 * aligned_words(t, c, piece) / (len(t) + len(c))


def aligned_words(t, c, piece):
    """Words matched as difflib matches them (the longest run of equal words first, then the same
    on each side of it), with the longest run of a long stretch sought only among the runs around
    words that stand once in both sides."""
    import difflib
    matched, todo = 0, [(0, len(t), 0, len(c))]
    while todo:
        a0, a1, b0, b1 = todo.pop()
        if a0 >= a1 or b0 >= b1:
            continue
        if (a1 - a0) * (b1 - b0) <= 16 * piece * piece:
            blocks = difflib.SequenceMatcher(None, t[a0:a1], c[b0:b1], autojunk=False).get_matching_blocks()
            matched += sum(x.size for x in blocks)
            continue
        run = longest_anchored_run(t, a0, a1, c, b0, b1)
        if run is None:
            matched += piecewise_words(t[a0:a1], c[b0:b1], piece)
            continue
        i, j, size = run
        matched += size
        todo.append((a0, i, b0, j))
        todo.append((i + size, a1, j + size, b1))
    return matched


def longest_anchored_run(t, a0, a1, c, b0, b1):
    """The longest run of equal words of T[A0:A1] and C[B0:B1] holding a word that stands once
    in each: (i, j, size), or None."""
    ct, cc = collections.Counter(t[a0:a1]), collections.Counter(c[b0:b1])
    at = {c[j]: j for j in range(b0, b1) if cc[c[j]] == 1}
    best, i = None, a0
    while i < a1:
        if ct[t[i]] != 1 or t[i] not in at:
            i += 1
            continue
        j = at[t[i]]
        s, e = 0, 1
        while i - s > a0 and j - s > b0 and t[i - s - 1] == c[j - s - 1]:
            s += 1
        while i + e < a1 and j + e < b1 and t[i + e] == c[j + e]:
            e += 1
        if best is None or s + e > best[2]:
            best = (i - s, j - s, s + e)
        i += e
    return best


def piecewise_words(t, c, piece):
    """Words matched piece by piece (each piece of T against C from where the last one's match
    ended), for stretches with no word that stands once in each."""
    import difflib
    matched, j = 0, 0
    for i in range(0, len(t), piece):
        a, b = t[i:i + piece], c[j:j + piece * 3 // 2]
        blocks = [x for x in difflib.SequenceMatcher(None, a, b, autojunk=False).get_matching_blocks() if x.size]
        matched += sum(x.size for x in blocks)
        j += blocks[-1].b + blocks[-1].size if blocks else len(a)
    return matched


def paired_brackets(truth, cand, opening, closing):
    """pdftotext's words (TRUTH) with the angle brackets of TeX's math symbol fonts read as the
    other text (CAND, holding OPENING and CLOSING brackets) reads them: those fonts hold them at
    the codes of "h" and "i" under names pdftotext does not know, so it reads "<args>" as
    "hargsi" or "h args i". A word of pdftotext's that the other text has fewer of loses the
    letter a bracket stands for: a lone "h" or "i", or a leading "h" or trailing "i" where the
    other text holds the word without it."""
    read = bracket_reads(collections.Counter(truth), collections.Counter(cand), opening, closing)
    out = []
    for w in truth:
        if read.get(w):
            into = read[w].pop()
            if into is not None:
                out.append(into)
        else:
            out.append(w)
    return out


def text_scores(textscore, truth, cand):
    truth, cand = HYPHEN.sub("", truth), HYPHEN.sub("", cand)
    t, c = textscore.words(truth), textscore.words(cand)
    # The brackets that pdftotext's text lacks are those it read as letters.
    opening = len(OPENING_ANGLES.findall(cand)) - len(OPENING_ANGLES.findall(truth))
    closing = len(CLOSING_ANGLES.findall(cand)) - len(CLOSING_ANGLES.findall(truth))
    if opening > 0 or closing > 0:
        t = paired_brackets(t, c, max(0, opening), max(0, closing))
    ct, cc = collections.Counter(t), collections.Counter(c)
    common = sum((ct & cc).values())
    p = common / len(c) if c else 0.0
    r = common / len(t) if t else 0.0
    f1 = 2 * p * r / (p + r) if p + r else 0.0
    return f1, order_score(t, c)


def fixture_pdf():
    """One page: markup characters in text and in a field value, a link whose URI holds a space
    and UTF-8 text, a filled box that becomes a picture, and a small table holding "</script>"."""
    content = (b"BT /F1 12 Tf 72 720 Td (a<b & \"c\") Tj ET\n"
               b"BT /F1 12 Tf 72 690 Td (follow) Tj ET\n"
               b"0.8 0.2 0.2 rg 400 650 120 60 re f 0 g\n"
               b"BT /F1 11 Tf 80 540 Td (Quay) Tj ET BT /F1 11 Tf 230 540 Td (Cargo) Tj ET\n"
               b"BT /F1 11 Tf 80 480 Td (North) Tj ET BT /F1 11 Tf 230 480 Td (one) Tj ET\n"
               b"BT /F1 11 Tf 230 467 Td (</script> two) Tj ET\n")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] /DR << /Font << /Helv 5 0 R >> >> "
        b"/DA (/Helv 12 Tf 0 g) >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> /Annots [6 0 R 7 0 R] >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Type /Annot /Subtype /Link /Rect [70 685 120 705] /Border [0 0 0] "
        b"/A << /S /URI /URI (http://example.org/a b/caf\\303\\251) >> >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (note) /V (a<b & \"c\") /Rect [72 380 300 400] "
        b"/DA (/Helv 12 Tf 0 g) /P 3 0 R /F 4 >>",
    ]
    out, offsets = b"%PDF-1.4\n", []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    return out + b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)


def fixture_faults(chromium, tideconv, textscore, work):
    """The fixture under a base name with a space and an accent, with static and script-built
    tables: the same text and field value in the browser, the link and the picture resolve."""
    folder = os.path.join(work, "fixture")
    os.makedirs(folder, exist_ok=True)
    pdf = os.path.join(folder, "fixture.pdf")
    with open(pdf, "wb") as f:
        f.write(fixture_pdf())
    faults, tables = [], {}
    for options in ("1", "3"):
        html = os.path.join(folder, options, "r\u00e9 port.html")
        failed = convert("ours", tideconv, pdf, html, None, options)
        if failed:
            faults.append("option %s: %s" % (options, failed))
            continue
        got = browse(chromium, html, os.path.dirname(html))
        if isinstance(got, str):
            faults.append("option %s: %s" % (options, got))
            continue
        dom, measured, console = got
        text = " ".join(dom_text(textscore, dom, folder, "fixture-" + options).split())
        for want in ('a<b & "c"', "</script> two"):
            if want not in text:
                faults.append("option %s: no %r in the text" % (options, want))
        if [f["value"] for f in measured["fields"]] != ['a<b & "c"']:
            faults.append("option %s: field values %s" % (options, [f["value"] for f in measured["fields"]]))
        if "http://example.org/a%20b/caf%C3%A9" not in measured["links"]:
            faults.append("option %s: links %s" % (options, measured["links"]))
        if not measured["pictures"] or measured["broken"]:
            faults.append("option %s: %d pictures, not loaded: %s" % (options, measured["pictures"], measured["broken"]))
        if console:
            faults.append("option %s: console: %s" % (options, " | ".join(console)[:200]))
        tables[options] = dom_tables(dom)
    if len(tables) == 2 and (tables["1"] != tables["3"] or not tables["1"]):
        faults.append("tables %s, built by the script %s" % (tables["1"], tables["3"]))
    return faults


def convert(tool, exe, pdf, out, password, options=None):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    if tool == "ours":
        args = [exe, "html", pdf, out]
        if options:
            args += ["--options", options]
        if password:
            args += ["--password", password]
    elif tool == "pdftohtml":
        args = [exe, "-s", "-i", "-noframes", "-q"] + (["-upw", password] if password else []) + [pdf, out]
    elif tool == "mutool":
        args = [exe, "convert", "-F", "html", "-o", out] + (["-p", password] if password else []) + [pdf]
    else:
        args = [exe, "html", pdf, out]
    try:
        run = subprocess.run(args, capture_output=True, timeout=600, check=False)
    except subprocess.TimeoutExpired:
        return "over 600 s"
    if run.returncode != 0 or not os.path.exists(out):
        return "exit %d %s" % (run.returncode, run.stderr.decode(errors="replace").strip()[:200])
    return None


def opens(tideconv, pdf, out, password):
    """Whether the reader opens the file: its text conversion succeeds."""
    args = [tideconv, "text", pdf, out] + (["--password", password] if password else [])
    return subprocess.run(args, capture_output=True, timeout=600, check=False).returncode == 0


def main():
    ap = argparse.ArgumentParser(description="HTML 4 output in a browser, beside its peers")
    build = os.path.join(HERE, "..", "build")
    ap.add_argument("--tideconv", default=os.path.join(build, "engine", "api", "tideconv", "tideconv"))
    ap.add_argument("--glprobe", default=os.path.join(build, "tools", "glprobe", "glprobe"))
    ap.add_argument("--corpus", default=os.environ.get("TIDE_CORPUS_DIR", os.path.join(HERE, "..", "..", "shared", "corpus")))
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--no-peers", action="store_true", help="ours only")
    ap.add_argument("--keep", help="write the HTML and DOMs here and keep them")
    ap.add_argument("--debian", action="append", help="a folder of real-world PDFs (the Debian set by default), "
                    "held to the clipping check and measured (whole runs only); given several times, all of them")
    ap.add_argument("--cache", help="keep the peers' browser results here and reuse them on the next run")
    ap.add_argument("--no-debian", action="store_true", help="the corpus only")
    ap.add_argument("--no-corpus", action="store_true", help="the folders of --debian only")
    ap.add_argument("names", nargs="*")
    opts = ap.parse_args()
    corpus = opts.corpus
    if not os.path.isdir(os.path.join(corpus, "pdf")):
        print("skipped: no corpus at %s" % corpus)
        return 0
    if not os.access(opts.tideconv, os.X_OK):
        sys.exit("build %s first" % opts.tideconv)
    chromium = chromium_command()
    if chromium is None:
        print("skipped: chromium not installed, no browser measure taken")
        return 0
    exes = {"ours": opts.tideconv}
    if not opts.no_peers:
        if shutil.which("pdftohtml"):
            exes["pdftohtml"] = shutil.which("pdftohtml")
        if shutil.which("mutool"):
            exes["mutool"] = shutil.which("mutool")
        if os.access(opts.glprobe, os.X_OK):
            exes["glprobe"] = opts.glprobe
    textscore = load(os.path.join(corpus, "tools", "textscore.py"), "textscore")
    tablescore = os.path.join(corpus, "tools", "tablescore.py")
    names = opts.names or sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(corpus, "pdf", "*.pdf")))
    if opts.no_corpus and not opts.names:
        names = []
    pdfs = {name: os.path.join(corpus, "pdf", name + ".pdf") for name in names}
    folders = opts.debian or [os.path.join(os.environ.get("TIDE_DEBIAN_CORPUS_DIR", os.path.expanduser(
        "~/.cache/pdf-corpus-debian")), "pdf")]
    debian = [] if opts.names or opts.no_debian else debian_files(folders)
    for name, path in debian:
        pdfs[name] = path

    work = opts.keep or tempfile.mkdtemp(prefix="html-browser-check-")
    os.makedirs(work, exist_ok=True)
    try:
        # Every HTML to make: (name, variant) -> (tool, options); variants beyond "ours" only
        # where a truth asks for them.
        runs = {}
        for name in names:
            truth = os.path.join(corpus, "truth", name)
            for tool in exes:
                runs[(name, tool)] = (tool, None)
            if glob.glob(truth + ".p*.csv"):
                runs[(name, "ours-0x3")] = ("ours", "3")
            if os.path.exists(truth + ".lists.tsv"):
                runs[(name, "ours-0x21")] = ("ours", "21")
            for variant, options in CLIP_VARIANTS:
                runs[(name, variant)] = ("ours", options)
        for name, _ in debian:
            for tool in exes:
                runs[(name, tool)] = (tool, None)
            for variant, options in CLIP_VARIANTS:
                runs[(name, variant)] = ("ours", options)
        # The text export of ours, for the letters per script.
        for name in pdfs:
            runs[(name, "text")] = ("text", None)

        def one(key):
            name, variant = key
            tool, options = runs[key]
            pdf = pdfs[name]
            if tool == "text":
                out = os.path.join(work, "text", name + ".txt")
                os.makedirs(os.path.dirname(out), exist_ok=True)
                args = [opts.tideconv, "text", pdf, out] + (["--password", PASSWORDS[name]] if name in PASSWORDS else [])
                try:
                    subprocess.run(args, capture_output=True, timeout=600, check=False)
                except subprocess.TimeoutExpired:
                    return key, ""
                if not os.path.exists(out):
                    return key, ""
                with open(out, encoding="utf-8", errors="replace") as f:
                    return key, f.read()
            cached = None
            if opts.cache and tool != "ours":
                digest = hashlib.sha1(open(pdf, "rb").read()).hexdigest()[:16]
                cached = os.path.join(opts.cache, tool, digest + ".json")
                if os.path.exists(cached):
                    with open(cached, encoding="utf-8") as f:
                        got = json.load(f)
                    return key, tuple(got) if isinstance(got, list) else got
            out = os.path.join(work, variant, name, name + ".html")
            failed = convert(tool, exes[tool], pdf, out, PASSWORDS.get(name), options)
            if failed:
                if tool == "ours" and not opens(exes[tool], pdf, out[:-len(".html")] + ".txt", PASSWORDS.get(name)):
                    return key, (failed, "refused")
                return key, failed
            got = browse(chromium, out, os.path.join(work, variant, name))
            if cached and not isinstance(got, str):
                os.makedirs(os.path.dirname(cached), exist_ok=True)
                with open(cached, "w", encoding="utf-8") as f:
                    json.dump(list(got), f)
            return key, got

        with ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
            results = dict(pool.map(one, runs))

        passed, failures = 0, []
        totals, missing, f1s = {}, {}, {}

        def check(ok, what):
            nonlocal passed
            if ok:
                passed += 1
            else:
                failures.append(what)

        def fig(v):
            return "-" if v is None else "%.4f" % v

        def line(name, measure, figs):
            ours = figs.get("ours")
            text = "%-24s %-12s" % (name, measure)
            for tool in TOOLS:
                if tool in exes:
                    text += " %s %-7s" % (tool, fig(figs.get(tool)))
            for tool in TOOLS[1:]:
                if tool in exes:
                    theirs = figs.get(tool)
                    diff = "-" if ours is None or theirs is None else "%+.4f" % (ours - theirs)
                    text += " ours-%s %-8s" % (tool, diff)
            print(text.rstrip())

        for name in pdfs:
            truth = os.path.join(corpus, "truth", name)
            got = {v: results.get((name, v)) for v in list(TOOLS) + ["ours-0x3", "ours-0x21"] + [v for v, _ in CLIP_VARIANTS]}
            doms, refused = {}, False
            for variant, result in got.items():
                if result is None:
                    continue
                if isinstance(result, tuple) and len(result) == 2:
                    # The reader refuses the file (its text conversion fails too): nothing to measure.
                    print("%-24s %-12s %s: %s (the reader refuses the file)" % (name, "convert", variant, result[0]))
                    refused = True
                    continue
                if isinstance(result, str):
                    print("%-24s %-12s %s: %s" % (name, "convert", variant, result))
                    if variant.startswith("ours"):
                        check(False, "%s %s: %s" % (name, variant, result))
                    continue
                dom, measured, console = result
                doms[variant] = (dom, measured)
                if variant.startswith("ours"):
                    check(not console, "%s %s: console: %s" % (name, variant, " | ".join(console)[:300]))
                    check(not measured["broken"], "%s %s: pictures not loaded: %s"
                          % (name, variant, " ".join(measured["broken"][:5])))
                elif console:
                    print("%-24s %-12s %s console: %s" % (name, "console", variant, " | ".join(console)[:200]))

            if refused:
                continue
            if os.path.exists(truth + ".txt") and name not in NO_TEXT_SCORE:
                with open(truth + ".txt", encoding="utf-8") as f:
                    truth_text = f.read()
                scores = {}
                for tool in TOOLS:
                    if doms.get(tool):
                        text = dom_text(textscore, doms[tool][0], work, name + "-" + tool)
                        if name in LINE_NUMBERS:
                            text = without_line_numbers(text)
                        scores[tool] = textscore.score(truth_text, text)[2:]
                line(name, "text-f1", {t: s[0] for t, s in scores.items()})
                line(name, "text-order", {t: s[1] for t, s in scores.items()})
                if "ours" in doms:
                    f1_min, order_min = (0.99, 0.98) if name in STRICT else (0.97, 0.95)
                    if name in MARKERS_KEPT:
                        f1_min, order_min = scores.get("pdftohtml", (0.0, 0.0))
                    ours = scores.get("ours")
                    check(ours is not None and ours[0] >= f1_min and ours[1] >= order_min,
                          "%s: text f1/order %s below %.4f/%.4f" % (name, ours and "%.4f/%.4f" % ours, f1_min, order_min))
                    if ours is not None and "pdftohtml" in scores:
                        check(ours[1] >= scores["pdftohtml"][1] - 0.01, "%s: order %.4f more than 0.01 below pdftohtml's %.4f"
                              % (name, ours[1], scores["pdftohtml"][1]))
                    if name == "two-column" and ours is not None:
                        check(ours[1] >= 0.98, "two-column: order %.4f below 0.98" % ours[1])

            tables = sorted(glob.glob(truth + ".p*.csv"))
            static = {t: dom_tables(doms[t][0]) for t in TOOLS + ("ours-0x3",) if doms.get(t)}
            for truth_csv in tables:
                page = os.path.basename(truth_csv)[len(name) + 1:-len(".csv")]
                figs = {t: best_cell_exact(tablescore, truth_csv, g, work, "%s-%s-%s" % (name, t, page))
                        for t, g in static.items()}
                line(name, "table-" + page, figs)
                if "ours-0x3" in figs:
                    line(name, "table-" + page + "-0x2", {"ours": figs["ours-0x3"]})
                for variant in ("ours", "ours-0x3"):
                    if variant in figs:
                        check(figs[variant] >= TABLE_MIN, "%s %s: table %s cell_exact %.4f below %.2f"
                              % (name, variant, page, figs[variant], TABLE_MIN))
            if tables and "ours" in static and "ours-0x3" in static:
                check(static["ours"] == static["ours-0x3"],
                      "%s: tables under option 0x2 differ from the static ones (%d and %d tables)"
                      % (name, len(static["ours"]), len(static["ours-0x3"])))

            tsv = truth + ".lists.tsv"
            if os.path.exists(tsv) and "ours-0x21" in doms:
                if doms["ours-0x21"]:
                    level, marker, text, grouping = list_scores(tsv, doms["ours-0x21"][0])
                    print("%-24s %-12s ours-0x21 level %.4f marker %.4f text %.4f lists %.4f"
                          % (name, "lists", level, marker, text, grouping))
                    # Every truth item found at its level. Markers are not held: an OL carries
                    # no numbering style; a list going on over a page break is a second list.
                    check(level == 1.0, "%s: lists under option 0x21: level %.3f" % (name, level))
                else:
                    check(False, "%s: no HTML under option 0x21" % name)

            fields_tsv = truth + ".fields.tsv"
            if os.path.exists(fields_tsv):
                for tool in TOOLS:
                    if doms.get(tool):
                        faults, count = field_faults(fields_tsv, doms[tool][1]["fields"])
                        print("%-24s %-12s %s %d of %d fields right%s" % (name, "forms", tool, count - len(faults), count,
                                                                          ": " + "; ".join(faults) if faults else ""))
                        if tool == "ours":
                            check(not faults, "%s: fields: %s" % (name, "; ".join(faults)))

            if doms.get("ours"):
                measured = doms["ours"][1]
                sizes = page_sizes(pdfs[name], PASSWORDS.get(name))
                turned, grown = [], []
                faults = geometry_faults(measured, sizes, name in GEOMETRY, turned, grown)
                boxes = sum(len(p["boxes"]) for p in measured["pages"])
                print("%-24s %-12s ours %d page DIVs, %d text boxes, %d pictures, %d faults%s%s"
                      % (name, "geometry", len(measured["pages"]), boxes, measured["pictures"], len(faults),
                         ", turned: " + " ".join(turned) if turned else "",
                         ", grown: " + " ".join(grown[:8]) + (" ..." if len(grown) > 8 else "") if grown else ""))
                for fault in faults[:10]:
                    failures.append("%s: %s" % (name, fault))
                if len(faults) > 10:
                    failures.append("%s: %d more geometry faults" % (name, len(faults) - 10))
                passed += not faults
            # No text of ours cut off by an element that clips it, in each mode.
            clipped = []
            for variant in ["ours"] + [v for v, _ in CLIP_VARIANTS]:
                if doms.get(variant):
                    clip = doms[variant][1]["clip"]
                    clipped.append("%s %d of %d runs cut" % (variant, clip["cut"], clip["runs"]))
                    check(clip["cut"] == 0, "%s %s: %d text runs cut, as %s" % (
                        name, variant, clip["cut"], "; ".join("%r by %.1f px (%s)" % (t, over, by)
                                                               for over, by, t in clip["worst"][:5])))
            if clipped:
                print("%-24s %-12s %s" % (name, "clip", ", ".join(clipped)))
            # The measures of every mode of ours, and the DOM text of every program against
            # pdftotext's.
            pdf_text, heights, raw_text = pdf_words(pdfs[name], PASSWORDS.get(name))
            sizes = page_sizes(pdfs[name], PASSWORDS.get(name))
            font_sizes = pdf_font_sizes(pdfs[name], PASSWORDS.get(name))
            export = results.get((name, "text")) or ""
            export_letters = script_letters(export)
            pairs = hyphen_pairs(raw_text)
            for variant in ["ours"] + [v for v, _ in CLIP_VARIANTS]:
                if not doms.get(variant):
                    continue
                dom, measured = doms[variant]
                text = dom_text(textscore, dom, work, name + "-m-" + variant)
                letters = script_letters(text)
                short = ["%s %d/%d" % (k, letters.get(k, 0), n) for k, n in sorted(export_letters.items())
                         if letters.get(k, 0) < 0.99 * n]
                # Plain HTML writes no sizes: the reader's browser chooses them.
                sized = variant != "ours-0x30"
                small = small_runs(measured.get("fonts", []), heights, font_sizes) if sized else (0, 0, [])
                # The estimate from the words' heights alone, as earlier rounds measured it.
                by_height = small_runs(measured.get("fonts", []), heights) if sized else (0, 0, [])
                overlaps = overlapping_runs(measured["pages"])
                off = pages_off(measured["pages"], sizes) if measured["pages"] else []
                row = {"edge": measured.get("edge", {}).get("runs", 0), "cut": measured["clip"]["cut"],
                       "hyphens-inside": hyphens_left_inside(pairs, text),
                       "pages-off": len(off), "small": small[0], "small-letters": small[1],
                       "small-by-height": by_height[0],
                       "overlaps": overlaps[0], "scripts-short": len(short)}
                for key, value in row.items():
                    totals.setdefault(variant, {}).setdefault(key, 0)
                    totals[variant][key] += value
                    if value:
                        missing.setdefault((variant, key), []).append(name)
                print("%-24s %-12s %s edge %d cut %d pages-off %d small %d (%d letters) overlaps %d scripts-short %d "
                      "hyphens-inside %d%s"
                      % (name, "measures", variant, row["edge"], row["cut"], row["pages-off"], row["small"],
                         row["small-letters"], row["overlaps"], row["scripts-short"], row["hyphens-inside"],
                         "".join("; " + e for e in (short[:3] + small[2][:2] + overlaps[1][:2] + off[:2]
                                                    + ["left/above by %.0f: %r" % tuple(w) for w in
                                                       measured.get("edge", {}).get("worst", [])[:2]]))))
                scores = text_scores(textscore, pdf_text, text)
                f1s.setdefault(variant, {})[name] = scores
            for tool in TOOLS[1:]:
                if doms.get(tool):
                    text = dom_text(textscore, doms[tool][0], work, name + "-m-" + tool)
                    f1s.setdefault(tool, {})[name] = text_scores(textscore, pdf_text, text)
                    inside = hyphens_left_inside(pairs, text)
                    totals.setdefault(tool, {}).setdefault("hyphens-inside", 0)
                    totals[tool]["hyphens-inside"] += inside
            line(name, "pdftotext-f1", {t: f1s[t][name][0] for t in TOOLS if name in f1s.get(t, {})})
            line(name, "pdftotext-ord", {t: f1s[t][name][1] for t in TOOLS if name in f1s.get(t, {})})
            if name in MARKER_GAPS and doms.get("ours"):
                want = pdf_marker_gaps(pdfs[name])
                pairs = marker_gap_pairs(want, doms["ours"][1]["markers"])
                worst = max((abs(a - b) for _, a, b in pairs), default=None)
                print("%-24s %-12s ours %d of %d markers found, largest difference %s px"
                      % (name, "marker-gaps", len(pairs), len(want), "-" if worst is None else "%.1f" % worst))
                check(len(pairs) == len(want) and (worst is None or worst <= MARKER_GAP_TOLERANCE),
                      "%s: marker-to-text gaps: %s" % (name, "; ".join("%s %.1f px, not %.1f" % (m, b, a)
                                                                       for m, a, b in pairs
                                                                       if abs(a - b) > MARKER_GAP_TOLERANCE)[:300]
                                                      or "%d of %d markers found" % (len(pairs), len(want))))
            sys.stdout.flush()

        faults = fixture_faults(chromium, opts.tideconv, textscore, work)
        print("%-24s %-12s ours %s" % ("fixture", "browser", "; ".join(faults) if faults else "ok"))
        check(not faults, "fixture: " + "; ".join(faults))

        for variant, row in totals.items():
            print("total %-10s %s" % (variant, " ".join("%s %d" % kv for kv in row.items())))
        for (variant, key), names in sorted(missing.items()):
            print("misses %-10s %-14s %d files: %s" % (variant, key, len(names), " ".join(names[:40])))
        peers = [t for t in TOOLS[1:] if t in f1s]
        for tool in ["ours"] + [v for v, _ in CLIP_VARIANTS] + peers:
            if f1s.get(tool):
                got = list(f1s[tool].values())
                print("mean vs pdftotext %-10s %d files f1 %.4f order %.4f" % (
                    tool, len(got), sum(g[0] for g in got) / len(got), sum(g[1] for g in got) / len(got)))
        if peers and f1s.get("ours"):
            near = [n for n in f1s["ours"] if all(n in f1s[t] for t in peers)]
            close = [n for n in near if f1s["ours"][n][0] >= max(f1s[t][n][0] for t in peers) - 0.01
                     and f1s["ours"][n][1] >= max(f1s[t][n][1] for t in peers) - 0.01]
            print("ours within 0.01 of the best peer (f1 and order): %d of %d files; not: %s"
                  % (len(close), len(near), " ".join(n for n in near if n not in close)[:2000]))
        for what in failures:
            print("fail: " + what)
        print("%d passed, %d failed" % (passed, len(failures)))
        return 1 if failures else 0
    finally:
        if not opts.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
