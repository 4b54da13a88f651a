#!/usr/bin/env python3
"""Checks the group structure of RTF files: braces balance, the depth never drops below zero
before the end, and the document is one group with nothing but line ends after it. Escaped
braces and backslashes and the hexadecimal data of pictures are skipped. With --words it also
checks the control words: none cut (a backslash ending the file, a word of more than 32
letters, a parameter of more than 10 digits, "\'" without two hex digits), every \bkmkstart
with a \bkmkend of the same name, and every \f and \cf index in the font and colour tables.

    usage: tools/rtf-braces.py [--words] FILE.rtf...

Prints one line per file ("ok" or what is wrong) and exits 1 when any file fails.
"""
import re
import sys

HEX = re.compile(rb"[0-9a-fA-F\r\n]+")


def check(data):
    depth = 0
    i = 0
    n = len(data)
    closed_at = None
    while i < n:
        c = data[i]
        if c == 0x5C:  # backslash: an escaped character or a control word
            if i + 1 < n and data[i + 1] in b"{}\\":
                i += 2
                continue
            m = re.match(rb"\\([a-zA-Z]+)(-?\d+)? ?", data[i:i + 64])
            if m:
                i += len(m.group(0))
                if m.group(1) in (b"pict", b"bin"):
                    # Skip the picture's remaining control words, then its hex data.
                    while i < n and data[i] == 0x5C:
                        m2 = re.match(rb"\\[a-zA-Z]+(-?\d+)? ?", data[i:i + 64])
                        if not m2:
                            break
                        i += len(m2.group(0))
                    h = HEX.match(data, i)
                    if h:
                        i = h.end()
                continue
            i += 2
            continue
        if c == 0x7B:
            if closed_at is not None:
                return f"text after the document's closing brace at byte {closed_at}"
            depth += 1
        elif c == 0x7D:
            depth -= 1
            if depth < 0:
                return f"unbalanced closing brace at byte {i}"
            if depth == 0:
                closed_at = i
        elif closed_at is not None and c not in b"\r\n\x00":
            return f"text after the document's closing brace at byte {closed_at}"
        i += 1
    if depth != 0:
        return f"{depth} groups left open"
    if closed_at is None:
        return "no group"
    return None


WORD = re.compile(rb"\\([a-zA-Z]*)(-?[0-9]*)")


def table_group(data, word):
    """The text of the group opened by "{\\word", or None."""
    start = data.find(b"{\\" + word)
    if start < 0:
        return None
    depth = 0
    i = start
    while i < len(data):
        c = data[i]
        if c == 0x5C:
            i += 2
            continue
        if c == 0x7B:
            depth += 1
        elif c == 0x7D:
            depth -= 1
            if depth == 0:
                return data[start:i + 1]
        i += 1
    return None


def check_words(data):
    fonttbl = table_group(data, b"fonttbl")
    fonts = {int(m.group(1)) for m in re.finditer(rb"\\f(\d+)", fonttbl)} if fonttbl else set()
    colortbl = table_group(data, b"colortbl")
    colours = colortbl.count(b";") if colortbl else 0
    body = data
    for table in (fonttbl, colortbl):
        if table:
            body = body.replace(table, b"", 1)
    starts, ends = [], []
    i = 0
    n = len(body)
    while i < n:
        if body[i] != 0x5C:
            i += 1
            continue
        if i + 1 >= n:
            return f"control word cut at the end (byte {i})"
        nxt = body[i + 1]
        if nxt == 0x27:  # \'xx
            if not re.match(rb"[0-9a-fA-F]{2}", body[i + 2:i + 4]):
                return f"\\' without two hex digits at byte {i}"
            i += 4
            continue
        if not (0x61 <= nxt <= 0x7A or 0x41 <= nxt <= 0x5A):
            i += 2
            continue
        m = WORD.match(body, i)
        letters, number = m.group(1), m.group(2)
        if len(letters) > 32 or len(number.lstrip(b"-")) > 10:
            return f"control word cut or run together at byte {i}: {body[i:i + 40]!r}"
        end = m.end()
        if letters in (b"bkmkstart", b"bkmkend"):
            name = re.match(rb" ?([^}]*)", body[end:end + 300]).group(1).strip()
            (starts if letters == b"bkmkstart" else ends).append(name)
        elif letters == b"f" and number and int(number) not in fonts:
            return f"\\f{int(number)} not in the font table (byte {i})"
        elif letters == b"cf" and number and not 0 <= int(number) < max(colours, 1):
            return f"\\cf{int(number)} not in the colour table of {colours} (byte {i})"
        elif letters in (b"pict", b"bin"):
            h = HEX.match(body, end)
            while h is None and end < n and body[end] == 0x5C:
                m2 = WORD.match(body, end)
                end = m2.end() if m2 and m2.end() > end else end + 1
                if end < n and body[end] == 0x20:
                    end += 1
                h = HEX.match(body, end)
            if h:
                end = h.end()
        i = end
    if sorted(starts) != sorted(ends):
        return f"bookmarks without their other end: {sorted(set(starts) ^ set(ends))[:5]}"
    return None


def main():
    args = sys.argv[1:]
    words = "--words" in args
    args = [a for a in args if a != "--words"]
    if not args:
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    failed = False
    for path in args:
        with open(path, "rb") as f:
            data = f.read()
        problem = check(data)
        if not problem and words:
            problem = check_words(data)
        if not data.startswith(b"{\\rtf1"):
            problem = problem or "does not begin with {\\rtf1"
        print(f"{path}: {problem or 'ok'}")
        failed = failed or problem is not None
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
