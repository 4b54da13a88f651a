#!/usr/bin/python3
"""Writes the glyph-name tables as (name, code) pairs grouped by first character: the lists of
glyph names to Unicode that both engines read (the published glyph list, the ZapfDingbats list,
the math variants and the further names) to platform/text/GlyphListData.inc, and gleanhtml's
Symbol list and encoding tables to htmlengine/reader/fonts/GlyphTableData.inc. Glyph lists come from fontTools' copy of the
published glyph lists; encodings from tideconvlib's encoding tables, adjusted to the PDF
encodings; the MacExpert encoding vector from the one Ghostscript installs (pass its
gs_mex_e.ps as the first argument to override where it is looked for). Run from the repository
root; the output is committed."""
import glob
import re
import sys
import fontTools.agl as agl
from fontTools.encodings.MacRoman import MacRoman

src = open('engine/page/font/EncodingGlyphNames.cpp').read()

def engine_table(name):
    body = re.search(r'%s\[256\] = \{(.*?)\};' % name, src, re.S).group(1)
    names = re.findall(r'"([^"]*)"', body)
    assert len(names) == 256, name
    return names

def by_code(names, drop=()):
    return [(n, c) for c, n in enumerate(names) if n != '.notdef' and c not in drop]

std = by_code(engine_table('kStandardEncodingNames'))
mac = engine_table('kMacRomanEncodingNames')
mac[202] = 'nbspace'
win = engine_table('kWinAnsiEncodingNames')
win[128] = 'Euro'
win[160] = 'nbspace'
win[173] = 'softhyphen'
win = by_code(win, drop=(127, 129, 141, 143, 144, 157))
sym = by_code(engine_table('kSymbolEncodingNames'))
zapf_names = engine_table('kZapfDingbatsEncodingNames')
# The font's own encoding also names codes 128 to 141 (the bracket ornaments).
for code, name in enumerate('a89 a90 a93 a94 a91 a92 a205 a85 a206 a86 a87 a88 a95 a96'.split(), 128):
    zapf_names[code] = name
zapf = by_code(zapf_names)

def mac_expert():
    paths = sys.argv[1:] or sorted(glob.glob('/usr/share/ghostscript/*/Resource/Init/gs_mex_e.ps'))
    text = open(paths[-1]).read()
    body = text.split('/MacExpertEncoding', 1)[1].split('packedarray', 1)[0]
    names = re.findall(r'^\s*(/.*)$', body, re.M)
    names = [n for line in names for n in re.findall(r'/([^\s/]+)', line)]
    assert len(names) == 256, len(names)
    return by_code(names)

expert = mac_expert()
assert len(expert) == 165, len(expert)

subst = dict(a101=192, a102=194, a103=200, a104=202, a106=203, a107=206, a108=207, a109=8249, a110=8482,
             a111=174, a112=169, a120=8250, a121=217, a122=219, a124=8240, a125=8220, a126=8221, a128=199,
             a129=231, a130=209, a131=241, a132=161, a133=191, a134=164, a135=163, a136=165, a137=167,
             a138=402, a139=162, a140=226, a141=234, a142=244, a143=251, a144=225, a145=233, a146=243,
             a147=250, a148=224, a149=232, a150=242, a151=249, a152=228, a153=235, a154=246, a155=252,
             a156=197, a157=238, a158=216, a159=198, a160=229, a161=237, a162=8594, a163=248, a164=230,
             a165=236, a166=220, a167=201, a168=239, a169=223, a170=212, a171=193, a172=195, a173=227,
             a174=8962, a175=205, a176=204, a177=211, a178=210, a179=213, a180=352, a181=218, a182=255,
             a183=182, a184=8224, a185=8212, a186=9632, a187=186, a188=171, a189=8226, a190=187, a192=214,
             a193=245, a194=8211, a195=170, a196=196, a197=8225, a198=173, a199=353, a200=376, a201=339)
zapf_subst = [(n, subst.get(n, c)) for n, c in zapf]

glyphs = []
for line in agl._aglText.splitlines():
    if not line or line.startswith('#'):
        continue
    name, values = line.split(';')
    glyphs.append((name, int(values.split()[0], 16)))
# The published list names these twice; fontTools' copy keeps one value of each.
twice = dict(Delta=0x0394, Omega=0x03A9, fraction=0x2215, hyphen=0x00AD, macron=0x02C9, mu=0x03BC,
             periodcentered=0x2219, Scedilla=0xF6C1, scedilla=0xF6C2, space=0x00A0, Tcedilla=0x021A,
             tcedilla=0x021B)
glyphs += [(n, v) for n, v in twice.items() if (n, v) not in glyphs]
# A name listed twice gives its lower value first ("Delta" U+0394, "space" U+0020).
order = {}
for i, (name, _) in enumerate(glyphs):
    order.setdefault(name, i)
glyphs.sort(key=lambda p: (order[p[0]], p[1]))

zapf_list = [(n, ord(agl._AGL_ZAPF_DINGBATS[int(n[1:])])) if n != 'space' else (n, 0x20) for n, _ in zapf]
sym_list = [(n, 0xF000 + c) for n, c in sym]
further = [('Bscript', 0x212C), ('Cdblstruck', 0x2102), ('Dbar', 0x0110), ('Digamma', 0x03DC),
           ('angbracketleft', 0x3008), ('angbracketright', 0x3009), ('arrowvertex', 0x2195),
           ('hyphenchar', 0x002D), ('integraldisplay', 0x222B), ('ainisolated', 0xFEC9),
           ('alefwithhamzaabove', 0x0623), ('zerojoin', 0x200D), ('Gmir', 0xF04F)]

math = [('arrowvertexdbl', 0xE000), ('arrowvertx', 0xE001), ('bullet', 0x2022), ('fraction', 0x2044),
        ('radical.tp', 0xE002), ('radical.vertex', 0xE003), ('vextenddouble', 0xE047), ('vextendsingle', 0xE048)]
plain = ('0028 0029 005B 005D 005E 007B 007D 02DC 2191 2193 21D1 21D3 220F 2210 2211 2216 221A 2227 2228 '
         '2229 222A 222B 222E 228E 2294 2295 2297 2299 2308 2309 230A 230B').split()
plain += ['%04X' % v for v in range(0x239B, 0x23AE)] + ['23B7', '27E8', '27E9']
math += [('uni' + d, int(d, 16)) for d in plain]
pua = [0xE004]
def variants(digits, suffixes):
    for d in digits.split():
        for s in suffixes:
            math.append(('uni%s.%s' % (d, s), pua[0]))
            pua[0] += 1
alt3 = ('alt1', 'alt2', 'alt3')
variants('0028 0029 005B 005D', alt3)
variants('005E', ('alt1', 'alt2'))
variants('007B 007D', alt3)
variants('02DC', ('alt1', 'alt2'))
variants('220F 2210 2211', ('alt',))
variants('2215 2216 221A', alt3)
variants('2227 2228 2229 222A 222B 222E 228E 2294 2295 2297 2299', ('alt',))
variants('2308 2309 230A 230B', alt3)
variants('23A7 23A9 23AB 23AD', ('turned',))
variants('27E8 27E9', alt3)

# The Mac OS Roman character set: its printable codes by glyph name (no control codes), with the
# Euro where older tables kept the currency sign, and the no-break space left to the encodings.
macos = [(MacRoman[c], c) for c in list(range(32, 127)) + list(range(128, 256)) if c != 202]
macos[[c for _, c in macos].index(219)] = ('Euro', 219)

def grouped(pairs):
    groups = {}
    for n, c in pairs:
        groups.setdefault(n[0], []).append((n, c))
    out = ['{".notdef", 0}']
    for first in sorted(groups):
        out += ['{"%s", %d}' % (n, c) for n, c in groups[first]]
        out.append('{nullptr, 1}')
    out.append('{nullptr, 0}')
    return out

tables = [('kGlyphListEntries', glyphs), ('kZapfDingbatsListEntries', zapf_list), ('kSymbolListEntries', sym_list),
          ('kFurtherNamesEntries', further), ('kMathVariantsEntries', math), ('kStandardEncodingEntries', std),
          ('kMacRomanEncodingEntries', by_code(mac)), ('kWinAnsiEncodingEntries', win),
          ('kMacExpertEncodingEntries', expert), ('kZapfDingbatsEncodingEntries', zapf),
          ('kZapfDingbatsSubstituteEntries', zapf_subst), ('kSymbolEncodingEntries', sym),
          ('kMacOsRomanEntries', macos)]
# Names per table with ".notdef", as the tables are documented; the further names are not yet
# complete (their published source is not at hand), so their count is only reported.
expected = dict(kGlyphListEntries=None, kZapfDingbatsListEntries=203, kSymbolListEntries=190,
                kFurtherNamesEntries=None, kMathVariantsEntries=130, kStandardEncodingEntries=150,
                kMacRomanEncodingEntries=209, kWinAnsiEncodingEntries=219, kMacExpertEncodingEntries=166,
                kZapfDingbatsEncodingEntries=203, kZapfDingbatsSubstituteEntries=203, kSymbolEncodingEntries=190,
                kMacOsRomanEntries=223)
for name, pairs in tables:
    count = len(pairs) + 1
    if expected[name] is None:
        print('%s: %d names' % (name, count), file=sys.stderr)
    else:
        assert count == expected[name], (name, count, expected[name])
shared = ('kGlyphListEntries', 'kZapfDingbatsListEntries', 'kFurtherNamesEntries', 'kMathVariantsEntries')
for path, struct, wanted in (('platform/text/GlyphListData.inc', 'GlyphListEntry', lambda n: n in shared),
                             ('htmlengine/reader/fonts/GlyphTableData.inc', 'GlyphNameEntry', lambda n: n not in shared)):
    with open(path, 'w') as f:
        f.write('// Generated by scripts/gen_glean_glyph_tables.py; do not edit.\n')
        for name, pairs in tables:
            if not wanted(name):
                continue
            entries = grouped(pairs)
            f.write('constexpr %s %s[] = {\n' % (struct, name))
            for i in range(0, len(entries), 6):
                f.write('    ' + ', '.join(entries[i:i + 6]) + ',\n')
            f.write('};\n')
