#!/usr/bin/env python3
"""Check the DXF drawings of one conversion, read as group-code pairs.

usage: check-dxf.py [--version V] [--text OUT.txt] PAGE1.dxf PAGE2.dxf ...

Files are given in page order. Checks, each failure printed and counted:
- every line ends in CR LF; the pairs are complete; sections open and close in turn;
  EOF is the last pair;
- handles (groups 5 and 105) are unique within each file, and $HANDSEED, read as
  hexadecimal like every handle, lies above all of them;
- the entities' handles are unique over all files, and each file's first entity follows
  the previous file's last one (the writer counts them in decimal);
- versions 2 and 4 (the default is 2): the header is AC1018 and each file holds exactly
  one HATCH on layer B; other versions: AC1015, no HATCH on layer B and no group 62 or
  420 among the entities.
With --text, the MTEXT texts (the font group dropped, escapes and \\U+ decoded) are
written to OUT.txt one per line, in file order. Prints a summary line; exit status 1
when anything failed.
"""
import re
import sys


def pairs_of(path, problems):
    data = open(path, "rb").read()
    text = data.decode("cp1252", errors="replace")
    if re.search(r"(?<!\r)\n", text) or re.search(r"\r(?!\n)", text):
        problems.append(f"{path}: a line does not end in CR LF")
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    if len(lines) % 2:
        problems.append(f"{path}: an odd number of lines")
    pairs = []
    for i in range(0, len(lines) - 1, 2):
        try:
            pairs.append((int(lines[i]), lines[i + 1]))
        except ValueError:
            problems.append(f"{path}: line {i + 1} is no group code: {lines[i]!r}")
            break
    return pairs


def mtext_plain(value):
    m = re.match(r"^\{\\f[^;]*;(.*)\}$", value)
    if m:
        value = m.group(1)
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "\\" and value.startswith("\\U+", i) and re.match(r"[0-9A-Fa-f]{4}", value[i + 3:i + 7]):
            out.append(chr(int(value[i + 3:i + 7], 16)))
            i += 7
        elif c == "\\" and i + 1 < len(value):
            out.append(value[i + 1])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def main(argv):
    version, text_out, files = 2, None, []
    args = iter(argv)
    for a in args:
        if a == "--version":
            version = int(next(args))
        elif a == "--text":
            text_out = next(args)
        else:
            files.append(a)
    if not files:
        print(__doc__)
        return 2
    true_colour = version in (2, 4)
    problems, texts = [], []
    previous_last, seen_entity_handles = None, set()
    counts = {"files": len(files), "entities": 0, "mtext": 0, "lwpolyline": 0, "hatch": 0}
    for path in files:
        pairs = pairs_of(path, problems)
        if not pairs or pairs[-1] != (0, "EOF"):
            problems.append(f"{path}: EOF is not the last pair")
        section, names = None, []
        handles, entity_handles, seed = [], [], None
        background, colour_groups = 0, 0
        release = None
        entity = None
        for i, (code, value) in enumerate(pairs):
            if code == 0 and value == "SECTION":
                if section is not None:
                    problems.append(f"{path}: section inside {section}")
                section = pairs[i + 1][1] if i + 1 < len(pairs) and pairs[i + 1][0] == 2 else "?"
                names.append(section)
                continue
            if code == 0 and value == "ENDSEC":
                if section is None:
                    problems.append(f"{path}: ENDSEC without a section")
                section = None
                continue
            if code == 9 and value == "$HANDSEED" and i + 1 < len(pairs):
                seed = pairs[i + 1][1].strip()
            if code == 9 and value == "$ACADVER" and i + 1 < len(pairs):
                release = pairs[i + 1][1].strip()
            if section == "ENTITIES":
                if code == 0:
                    entity = {"type": value, "layer": None}
                    counts["entities"] += 1
                    key = value.lower()
                    if key in counts:
                        counts[key] += 1
                elif entity is not None:
                    if code == 5:
                        entity_handles.append(value.strip())
                    elif code == 8:
                        entity["layer"] = value
                        if entity["type"] == "HATCH" and value == "B":
                            background += 1
                    elif code in (62, 420):
                        colour_groups += 1
                    elif code == 1 and entity["type"] == "MTEXT":
                        texts.append(mtext_plain(value))
            if code in (5, 105) and section != "HEADER":
                handles.append(value.strip())
        if section is not None:
            problems.append(f"{path}: section {section} not closed")
        if len(set(handles)) != len(handles):
            problems.append(f"{path}: handles repeat within the file")
        if seed is None:
            problems.append(f"{path}: no $HANDSEED")
        else:
            top = max((int(h, 16) for h in handles), default=0)
            if int(seed, 16) <= top:
                problems.append(f"{path}: $HANDSEED {seed} is not above handle {top:X}")
        for h in entity_handles:
            if h in seen_entity_handles:
                problems.append(f"{path}: entity handle {h} used before")
            seen_entity_handles.add(h)
        if entity_handles:
            if previous_last is not None and int(entity_handles[0]) != previous_last + 1:
                problems.append(f"{path}: first handle {entity_handles[0]} does not follow {previous_last}")
            previous_last = int(entity_handles[-1])
        expected_release = "AC1018" if true_colour else "AC1015"
        if release != expected_release:
            problems.append(f"{path}: header {release}, expected {expected_release}")
        if true_colour and background != 1:
            problems.append(f"{path}: {background} background hatches on layer B")
        if not true_colour and (background or colour_groups):
            problems.append(f"{path}: {background} background hatches, {colour_groups} colour groups")
    if text_out:
        with open(text_out, "w", encoding="utf-8") as out:
            for t in texts:
                out.write(t + "\n")
    for p in problems:
        print(p)
    print(" ".join(f"{k} {v}" for k, v in counts.items()) + f" problems {len(problems)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
