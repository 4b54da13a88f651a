#!/usr/bin/env python3
"""Checks the group structure of RTF files: braces balance, the depth never drops below zero
before the end, and the document is one group with nothing but line ends after it. Escaped
braces and backslashes and the hexadecimal data of pictures are skipped.

    usage: tools/rtf-braces.py FILE.rtf...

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


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    failed = False
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            data = f.read()
        problem = check(data)
        if not data.startswith(b"{\\rtf1"):
            problem = problem or "does not begin with {\\rtf1"
        print(f"{path}: {problem or 'ok'}")
        failed = failed or problem is not None
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
