#!/usr/bin/python3
"""Holds the JPEG, fax and JBIG2 images of the corpus to the peers once they are drawn:

  render  every page of filters.pdf through `glprobe render --dpi 64` against `pdftoppm -r 64`
          (tools/picture-diff.py), below 5.
  images  `glprobe image` of the DCT and fax images against what pdfimages extracts, largest
          sample difference: fax bitmaps exactly, JPEG within 3 (the decoders' tolerance after
          the YCbCr conversion). pdfimages -png smooths subsampled chroma while our decoder
          repeats samples, so colour JPEGs are held to `djpeg -nosmooth` of the bytes
          `pdfimages -j` extracts; the CMYK image to `pdfimages -tiff` (Decode applied)
          converted as our colour conversion does (r = 1 - min(1, c + k)).
  html    page pictures of `glprobe html`: the fax, JPEG and JPEG 2000 files against the page
          drawn to the picture's size (pdftoppm; mutool for the CMYK page, as pdftoppm converts
          CMYK with a colour profile of its own), below 6. The JBIG2 files against the reference bitmap as
          a page picture draws it, below 1.5: reduced as images past 1111 pixels are reduced
          (every n / (n / 10 + 1000)th row and column), then averaged over the area each pixel
          covers with the page drawn at the picture's own scale (the longer side 1000 pixels
          before the picture's size is truncated, so a 595 x 842 page fills 706.65 x 1000 of a
          706 x 999 picture). Printed beside it and not held: the reference plainly scaled to
          the picture's size against our picture, pdftoppm's and mutool's page.
  debian  every Debian file holding JPEG images converted with `glprobe html` (give the
          sanitizer build's glprobe): no sanitizer report, result 1.

Prints one line per figure and exits 1 when one misses its limit.
usage: check_glean_codec_pictures.py GLPROBE CORPUS_DIR {render|images|html|debian [DEBIAN_DIR]}...
"""
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
DIFF = os.path.join(HERE, '..', 'tools', 'picture-diff.py')


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, **kw).stdout


def picture_diff(first, second):
    return float(run(['/usr/bin/python3', DIFF, first, second]).decode().strip())


def report(label, value, limit, failures):
    ok = value < limit
    print('%s: %.2f (limit %g)%s' % (label, value, limit, '' if ok else ' FAILED'))
    if not ok:
        failures.append(label)


def check_render(glprobe, corpus, tmp, failures):
    pdf = os.path.join(corpus, 'pdf', 'filters.pdf')
    pages = int([l for l in run(['pdfinfo', pdf]).decode().splitlines() if l.startswith('Pages:')][0].split()[1])
    for page in range(1, pages + 1):
        ours, peer = os.path.join(tmp, 'ours.png'), os.path.join(tmp, 'peer')
        run([glprobe, 'render', '--page', str(page), '--dpi', '64', pdf, ours])
        run(['pdftoppm', '-r', '64', '-f', str(page), '-l', str(page), '-png', '-singlefile', pdf, peer])
        report('render filters.pdf page %d vs pdftoppm' % page, picture_diff(peer + '.png', ours), 5, failures)


def largest_difference(a, b):
    if a.size != b.size:
        return 256
    return max(high for _, high in ImageChops.difference(a.convert('RGB'), b.convert('RGB')).getextrema())


def naive_cmyk_to_rgb(image):
    c, m, y, k = image.split()
    def channel(ink):
        return ImageChops.invert(ImageChops.add(ink, k))
    return Image.merge('RGB', (channel(c), channel(m), channel(y)))


# (file, page, peer kind, limit): peer kinds as in the docstring.
IMAGE_CASES = [
    ('scan-ccitt-g3.pdf', 1, 'png', 1), ('scan-ccitt-g3.pdf', 2, 'png', 1), ('scan-ccitt-g4.pdf', 1, 'png', 1),
    ('image-dct.pdf', 1, 'jpeg', 4), ('image-dct.pdf', 2, 'jpeg', 4), ('image-dct.pdf', 3, 'png', 3),
    ('image-dct.pdf', 4, 'cmyk', 4), ('filters.pdf', 7, 'jpeg', 4),
]


def check_images(glprobe, corpus, tmp, failures):
    for name, page, kind, limit in IMAGE_CASES:
        pdf = os.path.join(corpus, 'pdf', name)
        ours = os.path.join(tmp, 'ours.png')
        run([glprobe, 'image', '--page', str(page), '--index', '1', pdf, ours])
        prefix = os.path.join(tmp, 'ref-%d' % page)
        option = {'png': '-png', 'jpeg': '-j', 'cmyk': '-tiff'}[kind]
        run(['pdfimages', option, '-f', str(page), '-l', str(page), pdf, prefix])
        extracted = sorted(f for f in os.listdir(tmp) if f.startswith('ref-%d-' % page))[0]
        extracted = os.path.join(tmp, extracted)
        if kind == 'jpeg':
            peer = Image.open(run_to_file(['djpeg', '-nosmooth', '-pnm', extracted], os.path.join(tmp, 'peer.ppm')))
        elif kind == 'cmyk':
            peer = naive_cmyk_to_rgb(Image.open(extracted))
        else:
            peer = Image.open(extracted)
        difference = largest_difference(Image.open(ours), peer)
        report('image %s page %d vs pdfimages %s (largest sample difference)' % (name, page, option), difference,
               limit, failures)
        for f in os.listdir(tmp):
            os.remove(os.path.join(tmp, f))


def run_to_file(args, path):
    with open(path, 'wb') as out:
        subprocess.run(args, check=True, stdout=out, stderr=subprocess.DEVNULL)
    return path


def page_pictures(glprobe, pdf, tmp):
    html = os.path.join(tmp, 'doc.html')
    folder = os.path.join(tmp, 'doc_files')
    # The pictures of the file converted before must not be taken for this one's.
    shutil.rmtree(folder, ignore_errors=True)
    result = run([glprobe, 'html', pdf, html]).decode().strip()
    if result != 'result: 1':
        raise RuntimeError('%s: %s' % (pdf, result))
    return [os.path.join(folder, f) for f in sorted(os.listdir(folder)) if f.endswith('.jpg')]


def reduced(image):
    """The image reduced as a page picture reduces one past 1111 pixels a side (box of 1)."""
    def step(n):
        return max(n / (n // 10 + 1000), 1.0)
    width, height = image.size
    qx, qy = step(width), step(height)
    xs, ys = int(qx * 1024), int(qy * 1024)
    out_w, out_h = int(width / qx), int(height / qy)
    columns = [(c * xs) >> 10 for c in range(out_w)]
    source = image.load()
    out = Image.new(image.mode, (out_w, out_h))
    target = out.load()
    for r in range(out_h):
        sy = (r * ys) >> 10
        for c, sx in enumerate(columns):
            target[c, r] = source[sx, sy]
    return out


def page_points(pdf):
    line = [l for l in run(['pdfinfo', pdf]).decode().splitlines() if l.startswith('Page size:')][0]
    width, height = line.split()[2], line.split()[4]
    return int(float(width)), int(float(height))


def as_page_picture_draws(image, pdf, size):
    """A bitmap that covers the whole page, averaged over the area each picture pixel covers.
    The page is drawn at the picture's scale (longer side 1000 pixels at 64 dots per inch),
    which the truncated picture size cuts by up to a pixel on the right and at the bottom."""
    points_w, points_h = page_points(pdf)
    e2, e1 = points_w * 20 * (1 / 22.5), points_h * 20 * (1 / 22.5)
    scale = min(1000 / e1, 1000 / e2)
    shown = (size[0] / (scale * e2), size[1] / (scale * e1))
    # Each source pixel repeated 8 times, so the box filter weighs partly covered pixels by area.
    fine = image.resize((image.size[0] * 8, image.size[1] * 8), Image.NEAREST)
    return fine.resize(size, Image.BOX, box=(0, 0, fine.size[0] * shown[0], fine.size[1] * shown[1]))


def check_html(glprobe, corpus, tmp, failures):
    for name in ('scan-ccitt-g4.pdf', 'image-dct.pdf', 'image-jpx.pdf'):
        pdf = os.path.join(corpus, 'pdf', name)
        for page, picture in enumerate(page_pictures(glprobe, pdf, tmp), 1):
            ours = run_to_file(['djpeg', '-pnm', picture], os.path.join(tmp, 'ours.ppm'))
            width, height = Image.open(ours).size
            peer = os.path.join(tmp, 'peer.png')
            if name == 'image-dct.pdf' and page == 4:
                tool = 'mutool'
                run(['mutool', 'draw', '-q', '-w', str(width), '-h', str(height), '-o', peer, pdf, str(page)])
            else:
                tool = 'pdftoppm'
                run(['pdftoppm', '-f', str(page), '-l', str(page), '-scale-to-x', str(width), '-scale-to-y',
                     str(height), '-png', '-singlefile', pdf, peer[:-4]])
            report('html %s page %d vs %s' % (name, page, tool), picture_diff(peer, ours), 6, failures)
            if tool == 'mutool':
                run(['pdftoppm', '-f', str(page), '-l', str(page), '-scale-to-x', str(width), '-scale-to-y',
                     str(height), '-png', '-singlefile', pdf, peer[:-4]])
                print('html %s page %d vs pdftoppm (not held to a limit): %.2f' % (name, page, picture_diff(peer, ours)))
    reference = os.path.join(corpus, 'truth', 'image-jbig2.reference.png')
    reduced_truth = reduced(Image.open(reference).convert('L'))
    for name in ('image-jbig2-generic.pdf', 'image-jbig2-mmr.pdf'):
        pdf = os.path.join(corpus, 'pdf', name)
        picture = page_pictures(glprobe, pdf, tmp)[0]
        ours = run_to_file(['djpeg', '-pnm', picture], os.path.join(tmp, 'ours.ppm'))
        size = Image.open(ours).size
        drawn = os.path.join(tmp, 'drawn.png')
        as_page_picture_draws(reduced_truth, pdf, size).save(drawn)
        report('html %s vs the reference reduced and drawn as a page picture' % name, picture_diff(ours, drawn), 1.5,
               failures)
        peer = os.path.join(tmp, 'peer')
        run(['pdftoppm', '-f', '1', '-l', '1', '-scale-to-x', str(size[0]), '-scale-to-y', str(size[1]), '-png',
             '-singlefile', pdf, peer])
        peers = [('pdftoppm', picture_diff(peer + '.png', reference))]
        run(['mutool', 'draw', '-q', '-w', str(size[0]), '-h', str(size[1]), '-o', peer + '.png', pdf, '1'])
        peers.append(('mutool', picture_diff(peer + '.png', reference)))
        print('html %s vs the reference scaled to the picture\'s size (not held to a limit): %.2f; %s' %
              (name, picture_diff(ours, reference), ', '.join('%s %.2f' % p for p in peers)))


def check_debian(glprobe, debian, tmp, failures):
    files = []
    for root, _, names in os.walk(debian):
        for n in sorted(names):
            if n.endswith('.pdf'):
                path = os.path.join(root, n)
                listing = subprocess.run(['pdfimages', '-list', path], stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL).stdout.decode().splitlines()[2:]
                count = sum(1 for l in listing if len(l.split()) > 8 and l.split()[8] == 'jpeg')
                if count:
                    files.append((path, count))
    env = dict(os.environ, ASAN_OPTIONS='detect_leaks=1', UBSAN_OPTIONS='print_stacktrace=1:halt_on_error=1')
    for path, count in sorted(files):
        html = os.path.join(tmp, 'doc.html')
        done = subprocess.run([glprobe, 'html', path, html], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        err = done.stderr.decode(errors='replace')
        sanitizer = 'Sanitizer' in err or 'runtime error' in err
        ok = done.returncode == 0 and done.stdout.decode().strip() == 'result: 1' and not sanitizer
        print('debian %s (%d JPEG images): exit %d%s%s' % (os.path.relpath(path, debian), count, done.returncode,
                                                         ', sanitizer report' if sanitizer else '',
                                                         '' if ok else ' FAILED'))
        if not ok:
            print(err[:4000])
            failures.append(path)
        subprocess.run(['rm', '-rf', html, os.path.join(tmp, 'doc_files')])
    if not files:
        print('debian: no file with JPEG images under %s' % debian)


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    glprobe, corpus, commands = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    failures = []
    i = 0
    while i < len(commands):
        command = commands[i]
        with tempfile.TemporaryDirectory() as tmp:
            if command == 'render':
                check_render(glprobe, corpus, tmp, failures)
            elif command == 'images':
                check_images(glprobe, corpus, tmp, failures)
            elif command == 'html':
                check_html(glprobe, corpus, tmp, failures)
            elif command == 'debian':
                debian = os.path.expanduser('~/.cache/pdf-corpus-debian/pdf')
                if i + 1 < len(commands) and commands[i + 1] not in ('render', 'images', 'html', 'debian'):
                    i += 1
                    debian = commands[i]
                check_debian(glprobe, debian, tmp, failures)
            else:
                print('unknown check: ' + command, file=sys.stderr)
                return 2
        i += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
