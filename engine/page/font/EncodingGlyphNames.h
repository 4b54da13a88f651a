#pragma once
// The glyph-name tables of the five named encodings (256 names each, ".notdef" where a code has
// no glyph) and the look-ups the encoding code runs on them. Fixed tables; throws nothing.

extern const char* const kStandardEncodingNames[256];
extern const char* const kMacRomanEncodingNames[256];
extern const char* const kWinAnsiEncodingNames[256];
extern const char* const kSymbolEncodingNames[256];
extern const char* const kZapfDingbatsEncodingNames[256];

// Tables by encoding code: 0 MacRomanEncoding, 2 WinAnsiEncoding, 3 StandardEncoding; null for
// any other code.
const char* const* EncodingGlyphNames(int encoding);

// Table numbers of FindGlyphTable and IndexOfGlyphName.
enum GlyphTable {
    kGlyphTableStandard = 0,
    kGlyphTableWinAnsi = 1,
    kGlyphTableMacRoman = 2,
    kGlyphTableSymbol = 3,
    kGlyphTableZapfDingbats = 4,
};
// The names of a table; null for a number outside 0-4.
const char* const* GlyphTableNames(int table);
// The first table (in the order above) that holds `name`; -1 when none does.
int FindGlyphTable(const char* name);
// The first code with `name` in `table`; -1 when there is none.
int IndexOfGlyphName(int table, const char* name);
