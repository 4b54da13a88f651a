#!/usr/bin/python3
"""Checks glprobe fonts --codes on page 2 of fonts.pdf: every embedded font's code texts hold
the characters of its line in the corpus truth. Usage: check_glean_font_codes.py GLPROBE CORPUS"""
import subprocess
import sys

glprobe, corpus = sys.argv[1:3]
out = subprocess.run([glprobe, 'fonts', '--page', '2', '--codes', corpus + '/pdf/fonts.pdf'],
                     capture_output=True, text=True, check=True).stdout
fonts, current = {}, None
for line in out.splitlines():
    if line.startswith('  '):
        if current is not None:
            fonts[current] += line.split('\t', 1)[1] if '\t' in line else ''
    else:
        fields = line.split('\t')
        current = fields[2] if len(fields) > 5 and fields[5] == 'yes' else None
        if current is not None:
            fonts[current] = ''
truth = {}
for line in open(corpus + '/truth/fonts.txt', encoding='utf-8'):
    if ':' in line:
        name, text = line.split(':', 1)
        truth[name.replace('Type 1 ', '').replace('TrueType ', '').replace(' ', '')] = text.strip()
failed = False
checked = 0
for base, text in fonts.items():
    key = next((k for k in truth if k == base.split('+')[-1]), None)
    if key is None:
        print('no truth line for', base)
        failed = True
        continue
    missing = {c for c in truth[key] if c != ' ' and c not in text}
    checked += 1
    if missing:
        print(base, 'lacks', ''.join(sorted(missing)))
        failed = True
print(checked, 'embedded fonts checked')
sys.exit(1 if failed or checked == 0 else 0)
