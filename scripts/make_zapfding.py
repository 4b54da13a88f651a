#!/usr/bin/python3
"""Writes ZAPFDING.TTF: the dingbats face of fonts-urw-base35 with a Unicode character map that
maps each dingbat's substitute code (the kZapfDingbatsSubstituteEntries table) to its glyph.
Usage: make_zapfding.py SOURCE.otf GlyphTableData.inc OUTPUT"""
import re
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

source, tables, output = sys.argv[1:4]
text = open(tables).read()
block = re.search(r'kZapfDingbatsSubstituteEntries\[\] = \{(.*?)\};', text, re.S).group(1)
codes = {int(c): n for n, c in re.findall(r'\{"([^"]+)", (\d+)\}', block)}
font = TTFont(source)
glyphs = set(font.getGlyphOrder())
mapping = {code: name for code, name in codes.items() if name in glyphs and code != 0}
sub = cmap_format_4(4)
sub.platformID, sub.platEncID, sub.language = 3, 1, 0
sub.cmap = mapping
font['cmap'].tableVersion = 0
font['cmap'].tables = [sub]
font.save(output)
