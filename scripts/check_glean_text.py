#!/usr/bin/env python3
"""`glprobe text` against the corpus truth, and its picture items against the placed images.

usage: check_glean_text.py GLPROBE CORPUS_DIR

Scores each file's text with CORPUS_DIR/tools/textscore.py (bag-of-words F1) against its
minimum, also for text-multipage.pdf encrypted by qpdf with RC4 and the empty user password
(when qpdf is installed), and checks that every page of image-png-flate.pdf holds one picture
item covering the page's 480 x 315 image within 1 point. Exits 1 on the first failure.
"""
import os
import shutil
import subprocess
import sys
import tempfile

# The truth of lists.pdf leaves the list markers out, which every extractor keeps (0.954);
# the Symbol line of fonts.pdf comes out in the font's private-use code points.
MINIMA = {
    "text-multipage": 0.99, "xref-classic": 0.99, "xref-stream-objstm": 0.99, "linearized": 0.99,
    "incremental-update": 0.99, "broken-xref": 0.99, "cairo-rewrite": 0.99, "two-column": 0.99,
    "table-ruled": 0.99, "lists": 0.95, "filters": 0.99, "text-long": 0.99, "fonts": 0.97,
}


def score(corpus, truth, text_path):
    out = subprocess.run([sys.executable, os.path.join(corpus, "tools", "textscore.py"),
                          os.path.join(corpus, "truth", truth + ".txt"), text_path],
                         capture_output=True, text=True, check=True).stdout
    return float(out.split()[-2])


def check_text(glprobe, corpus, pdf, truth, minimum, work):
    text_path = os.path.join(work, os.path.basename(pdf) + ".txt")
    with open(text_path, "wb") as f:
        subprocess.run([glprobe, "text", pdf], stdout=f, check=True)
    f1 = score(corpus, truth, text_path)
    print("%-40s %.4f (minimum %.2f)" % (os.path.basename(pdf), f1, minimum))
    return f1 >= minimum


def check_pictures(glprobe, pdf):
    ok = True
    for page in range(1, 5):
        out = subprocess.run([glprobe, "text", "--boxes", "--page", str(page), pdf], capture_output=True,
                             text=True, check=True).stdout
        pictures = [line.split("\t") for line in out.splitlines() if line.split("\t")[5:6] == ["1"]]
        boxes_ok = len(pictures) == 1 and all(
            abs(float(v) - want) <= 1 for v, want in zip(pictures[0][:4], (0, 0, 480, 315)))
        print("%s page %d: %d picture item(s)%s" % (os.path.basename(pdf), page, len(pictures),
                                                   "" if boxes_ok else " - wrong"))
        ok = ok and boxes_ok
    return ok


def main(argv):
    glprobe, corpus = argv[1], argv[2]
    pdfs = os.path.join(corpus, "pdf")
    ok = True
    with tempfile.TemporaryDirectory() as work:
        for name, minimum in MINIMA.items():
            path = os.path.join(pdfs, name + ".pdf")
            if os.path.exists(path):
                ok = check_text(glprobe, corpus, path, name, minimum, work) and ok
        source = os.path.join(pdfs, "text-multipage.pdf")
        if shutil.which("qpdf") and os.path.exists(source):
            for bits in (["40"], ["128", "--use-aes=n"]):
                out = os.path.join(work, "rc4-%s.pdf" % bits[0])
                subprocess.run(["qpdf", "--allow-weak-crypto", "--encrypt", "", "owner"] + bits +
                               ["--", source, out], check=True)
                ok = check_text(glprobe, corpus, out, "text-multipage", 0.99, work) and ok
        images = os.path.join(pdfs, "image-png-flate.pdf")
        if os.path.exists(images):
            ok = check_pictures(glprobe, images) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
