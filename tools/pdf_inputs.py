"""The PDFs named on a measuring tool's command line: files as given, folders searched for *.pdf."""

import os


def pdf_files(paths):
    found = []
    for p in paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                found += [os.path.join(root, n) for n in names if n.lower().endswith(".pdf")]
        else:
            found.append(p)
    return sorted(found)
