#!/usr/bin/env python3
"""Compares glprobe image output with pdfimages -png, pixel for pixel on red, green and blue
(16-bit samples on their high byte). Usage: compare_glean_images.py GLPROBE FILE PAGE:INDEX..."""
import os, struct, subprocess, sys, tempfile, zlib


def read_png(path):
    data = open(path, 'rb').read()
    pos, chunks, idat = 8, {}, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IDAT':
            idat += body
        else:
            chunks.setdefault(kind, body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', chunks[b'IHDR'])
    assert interlace == 0
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bpp = max(1, channels * depth // 8)
    stride = (width * channels * depth + 7) // 8
    raw, rows, prev = zlib.decompress(idat), [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    palette = chunks.get(b'PLTE')
    pixels = []
    for line in rows:
        for x in range(width):
            if depth < 8:
                v = (line[x * depth // 8] >> (8 - depth - (x * depth) % 8)) & ((1 << depth) - 1)
                samples = [v * 255 // ((1 << depth) - 1)] if colour == 0 else [v]
            else:
                step = depth // 8
                samples = [line[(x * channels + k) * step] for k in range(channels)]
            if colour == 3:
                pixels.append(tuple(palette[samples[0] * 3:samples[0] * 3 + 3]))
            elif channels <= 2:
                pixels.append((samples[0],) * 3)
            else:
                pixels.append(tuple(samples[:3]))
    return width, height, pixels


def main():
    glprobe, pdf, cases = sys.argv[1], sys.argv[2], sys.argv[3:]
    status = 0
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(['pdfimages', '-png', pdf, os.path.join(tmp, 'ref')], check=True)
        refs = sorted(f for f in os.listdir(tmp) if f.startswith('ref'))
        for number, case in enumerate(cases):
            page, index = case.split(':')
            ours = os.path.join(tmp, 'ours.png')
            subprocess.run([glprobe, 'image', '--page', page, '--index', index, pdf, ours], check=True,
                           stdout=subprocess.DEVNULL)
            ref = os.path.join(tmp, refs[int(case.split(':')[2]) if case.count(':') == 2 else number])
            a, b = read_png(ours), read_png(ref)
            if a != b:
                diff = sum(1 for p, q in zip(a[2], b[2]) if p != q)
                print('%s %s: differs (%dx%d vs %dx%d, %d pixels)' % (pdf, case, a[0], a[1], b[0], b[1], diff))
                status = 1
    print('%d images compared' % len(cases))
    return status


sys.exit(main())
