#!/usr/bin/env python3
"""One-fault case files through `glprobe text` and `glprobe html`: each must give its expected text.

usage: check_glean_cases.py GLPROBE CASES_DIR (a share of the cases with TIDE_TEST_SLICE, see
test-slice.sh)

Each row of CASES names a file of the cases folder, the texts both commands must show (compared
without white space, so that a line split differently still counts) and the texts neither may
show. `glprobe html` must answer "result: 1"; its text is the HTML's without tags. A file whose
links are listed must give those URIs through `glprobe links`. Missing files are skipped.
"""
import html
import os
import re
import subprocess
import sys
import tempfile

# file, texts shown, texts not shown, link URIs of page 1
CASES = [
    ("xref-stream-word-trailer-in-content.pdf", ["The trailer park report"], [], []),
    ("xref-objstm-then-classic-update.pdf", ["Old text of revision one", "Added by a classic update"], [], []),
    ("xref-stream-then-classic-update.pdf", ["Classic update on top of a stream file"], [], []),
    ("xref-classic-then-stream-update.pdf", ["New text of revision two"], ["Old text of revision one"], []),
    ("bad-dictionary-key-in-link.pdf", ["Good page one", "Good page two"], [], []),
    ("bad-undefined-font-name.pdf", ["Good text"], [], []),
    ("bad-form-uses-page-font.pdf", ["Page text", "Text inside the form"], [], []),
    ("bad-form-resources-partial.pdf", ["Page", "FX1", "FX2"], [], []),
    ("filter-ascii85-tabs.pdf", ["ASCII85 with tabs works"], [], []),
    ("link-indirect-action.pdf", ["Direct link here", "Indirect link here"], [],
     ["https://example.org/direct", "https://example.org/indirect"]),
    ("glean-no-text-courier.pdf", ["0020013 6", "0006", "0020015 8", "grayscale image"], [], []),
    ("glean-no-text-calibri-broken-xref.pdf", ["1" * 512], [], []),
    ("slow-direct-colour-space.pdf", [], [], []),
    ("slow-one-page-minute.pdf", [], [], []),
    ("bad-tounicode-stream.pdf", ["Hello"], [], []),
    ("font-uni-glyph-names.pdf", ["Б😀ABÉFG"], [], []),
    ("hide-clipped-fill.pdf", ["Heading text drawn first", "Body paragraph drawn first as well", "Shaded cell"], [], []),
    ("hide-form-background.pdf", ["Text inside a form over its own background"], [], []),
    ("hide-soft-masked-watermark.pdf", ["Body text that a watermark image is drawn over", "Text outside the watermark"],
     [], []),
    ("hide-translucent-highlight.pdf", ["Highlighted words under a translucent marker", "A plain line below it"], [], []),
    ("text-accent-after-letter.pdf", ["café au lait café au lait café au lait"], [], []),
    ("text-horizontal-scaling-50.pdf", ["Condensed invoice heading text"], [], []),
    ("text-horizontal-scaling-120.pdf", ["Condensed invoice heading text"], [], []),
    ("text-skew-1.5.pdf", ["Record record beacon margin survey river quay folio archive harbour season canal",
                           "winter timber parcel village bridge current weather signal steady tariff valley"], [], []),
    ("text-skew-minus-1.5.pdf", ["Record record beacon margin survey river quay folio archive harbour season canal",
                                 "winter timber parcel village bridge current weather signal steady tariff valley"],
     [], []),
    ("layout-note-under-table.pdf", ["All clerks report to the harbour master"], [], []),
    ("layout-caption-above-chart.pdf", ["Figure 1. Cargo handled per year"], [], []),
    ("layout-heading-above-chart.pdf", ["Results by Quay"], [], []),
    ("rtf-narrow-three-columns.pdf", ["A heading paragraph that runs across the page width above the table here."],
     [], []),
    ("crash-widget-appearance-font.pdf", ["PDF Form Example"], [], []),
    ("rtf-sideways-line.pdf", ["E = mc2", "Body line after"], [], []),
    ("glean-no-text-truetype-subsets.pdf", [], [], []),
]

# Text set at an angle has no text box: the HTML shows it in the page picture only, and
# `glprobe text` must still give it.
ANGLED = {
    "rtf-sideways-line.pdf": ["Sideways words here"],
    "glean-no-text-truetype-subsets.pdf": ["Lorem ipsum dolor sit amet", "non luctus elementum",
                                           "eu orci aliquet cursus."],
}


def squeeze(text):
    return re.sub(r"\s+", "", text)


def html_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        page = f.read()
    page = re.sub(r"<(script|style)[^>]*>.*?</\1>", " ", page, flags=re.S | re.I)
    return html.unescape(re.sub(r"<[^>]+>", " ", page))


def main():
    glprobe, cases = sys.argv[1], sys.argv[2]
    failures = 0
    # The cases of this test's share (TIDE_TEST_SLICE), all of them without one.
    slicer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test-slice.sh")
    share = set(subprocess.run(["sh", slicer, *(os.path.join(cases, c[0]) for c in CASES)],
                               capture_output=True, text=True, check=True).stdout.splitlines())
    with tempfile.TemporaryDirectory() as out:
        for name, shown, hidden, links in CASES:
            path = os.path.join(cases, name)
            if not os.path.exists(path):
                print(f"skipped: {name}")
                continue
            if path not in share:
                continue
            texts = {}
            run = subprocess.run([glprobe, "text", path], capture_output=True, timeout=120)
            texts["text"] = run.stdout.decode("utf-8", "replace") if run.returncode == 0 else None
            target = os.path.join(out, "case.html")
            run = subprocess.run([glprobe, "html", path, target], capture_output=True, timeout=120)
            ok = run.returncode == 0 and run.stdout.decode().strip() == "result: 1" and os.path.exists(target)
            texts["html"] = html_text(target) if ok else None
            for kind, text in texts.items():
                if text is None:
                    print(f"failed: {name}: glprobe {kind} did not convert")
                    failures += 1
                    continue
                for want in shown:
                    if squeeze(want) not in squeeze(text):
                        print(f"failed: {name}: glprobe {kind} lacks {want!r}")
                        failures += 1
                for want in ANGLED.get(name, []) if kind == "text" else []:
                    if squeeze(want) not in squeeze(text):
                        print(f"failed: {name}: glprobe text lacks {want!r} set at an angle")
                        failures += 1
                for unwanted in hidden:
                    if squeeze(unwanted) in squeeze(text):
                        print(f"failed: {name}: glprobe {kind} shows {unwanted!r}")
                        failures += 1
            if links:
                run = subprocess.run([glprobe, "links", "--page", "1", path], capture_output=True, timeout=120)
                uris = [line.split("\t")[-1] for line in run.stdout.decode().splitlines() if line]
                if uris != links:
                    print(f"failed: {name}: links {uris} instead of {links}")
                    failures += 1
            for entry in os.listdir(out):
                full = os.path.join(out, entry)
                if os.path.isdir(full):
                    subprocess.run(["rm", "-rf", full])
                else:
                    os.remove(full)
    print("cases: " + ("ok" if failures == 0 else f"{failures} failures"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
