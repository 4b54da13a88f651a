#!/usr/bin/python3
"""Compares glprobe links of every page with the link annotations whose action is a URI that
qpdf --json shows. Usage: check_glean_links.py GLPROBE FILE"""
import json
import subprocess
import sys

glprobe, path = sys.argv[1:3]
doc = json.loads(subprocess.run(['qpdf', '--json', path], capture_output=True, text=True).stdout)
objects = json.loads(subprocess.run(['qpdf', '--json', '--json-key=qpdf', path], capture_output=True,
                                    text=True).stdout)['qpdf'][1]

def value(ref):
    entry = objects.get('obj:' + ref) if isinstance(ref, str) else None
    return entry.get('value') if isinstance(entry, dict) else ref

failed = False
links = 0
for number, page in enumerate(doc['pages'], 1):
    expected = []
    for ref in value(value(page['object']).get('/Annots', [])) or []:
        annot = value(ref)
        action = annot.get('/A')
        if annot.get('/Subtype') == '/Link' and isinstance(action, dict) and '/URI' in action:
            uri = action['/URI'][2:]
            expected.append((len(expected), [round(float(v), 2) for v in annot['/Rect'][:4]], uri))
    out = subprocess.run([glprobe, 'links', '--page', str(number), path], capture_output=True, text=True).stdout
    ours = []
    for line in out.splitlines():
        n, rect, uri = line.split('\t')
        ours.append((int(n), [round(float(v), 2) for v in rect.split()], uri))
    links += len(ours)
    if ours != expected:
        print('page', number, 'ours', ours, 'qpdf', expected)
        failed = True
print(links, 'links compared')
sys.exit(1 if failed else 0)
