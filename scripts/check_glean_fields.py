#!/usr/bin/python3
"""Compares glprobe fields of form-acroform.pdf with the corpus truth: names, kind codes and
values of the top-level fields, and the text-field flag. Usage: check_glean_fields.py GLPROBE CORPUS"""
import subprocess
import sys

glprobe, corpus = sys.argv[1:3]
kinds = {'text': 22, 'text-multiline': 21, 'combo': 32, 'listbox': 33, 'checkbox': 13, 'radio': 12}
out = subprocess.run([glprobe, 'fields', corpus + '/pdf/form-acroform.pdf'], capture_output=True, text=True,
                     check=True).stdout.splitlines()
ours = sorted((f[0], int(f[1]), f[3]) for f in (line.split('\t') for line in out[:-1] if not line.startswith(' ')))
truth = []
for line in open(corpus + '/truth/form-acroform.fields.tsv', encoding='utf-8').read().splitlines()[1:]:
    name, kind, value = (line.split('\t') + [''])[:3]
    truth.append((name, kinds[kind], value))
ok = ours == sorted(truth) and out[-1] == 'text fields: yes'
if not ok:
    print('ours', ours, out[-1])
    print('truth', sorted(truth))
print(len(ours), 'fields compared')
sys.exit(0 if ok else 1)
