"""How pdftotext reads what other programs show otherwise, for the checks that set its words
beside theirs: both sides are to be read alike."""

import re

# A hyphen between letters, or at a line's end before letters. pdftotext joins a word hyphenated at
# the end of a line ("kala-" / "fiory" gives "kalafiory") but keeps a hyphen inside a line, so where
# another program breaks the line elsewhere, or keeps a compound's hyphen at the end of a line, the
# same letters would count as two words lost and two extra. Both sides drop the hyphen alike,
# compounds too.
HYPHEN = re.compile(r"(?<=\w)[-\u2010\u00ad][ \t]*\n?[ \t]*(?=\w)")
OPENING_ANGLES = re.compile("[\u27e8\u2329\u3008]")
CLOSING_ANGLES = re.compile("[\u27e9\u232a\u3009]")


def bracket_reads(a, b, opening, closing):
    """TeX's math symbol fonts hold their angle brackets at the codes of "h" and "i" under names
    pdftotext does not know, so it reads "<args>" as "hargsi" or "h args i" where the other text
    has the brackets. A word of pdftotext's (counts A) that the other text (counts B, holding
    OPENING and CLOSING brackets) has fewer of loses the letter a bracket stands for: a lone "h"
    or "i", or a leading "h" or trailing "i" where the other text holds the word without it.
    A is changed to the counts so read; returns each word read so with what it was read as, in
    turn (None for a word that was only a bracket)."""
    read = {}
    for w in sorted(a):
        while a[w] > b[w]:
            lead = w[:1] == "h" and opening > 0
            tail = w[-1:] == "i" and closing > 0
            if w == "h" and opening > 0:
                opening, into = opening - 1, None
            elif w == "i" and closing > 0:
                closing, into = closing - 1, None
            elif lead and tail and len(w) > 2 and a[w[1:-1]] < b[w[1:-1]]:
                opening, closing, into = opening - 1, closing - 1, w[1:-1]
            elif lead and a[w[1:]] < b[w[1:]]:
                opening, into = opening - 1, w[1:]
            elif tail and a[w[:-1]] < b[w[:-1]]:
                closing, into = closing - 1, w[:-1]
            else:
                break
            a[w] -= 1
            if into is not None:
                a[into] += 1
            read.setdefault(w, []).append(into)
    return read
