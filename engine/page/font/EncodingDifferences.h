#pragma once
// Glyph names of a simple font whose Encoding has Differences, and the document's producer
// platform that chooses the base table. Glyph names that the encoding tables do not hold are
// kept only when the caller's glyph-name look-up (the text decoder's table) knows them; without
// one, only the five encoding tables vouch for a name. Throws what the handle interface throws,
// except GetProducerPlatform, which answers 0 on any failure.
#include "engine/page/font/Type1BuiltinEncoding.h"
#include "engine/reader/CosHandles.h"

#include <string>

struct FontTextInfo;

// Unicode value of a glyph name, or -1 when it is unknown.
using GlyphNameToUnicodeFunction = int (*)(const char* name);

// Producer platforms: 0 none, 1 Windows, 2 Macintosh or PowerPC, 3 Solaris.
int GetProducerPlatform(CosDocRef document);

// Fills the summary's 256 glyph names from the base table (the one BaseEncoding names, else the
// `builtin` encoding of the embedded program where it names a glyph, else one chosen by the
// producer platform) and the Differences array. Numbered
// names (G41, MT65) give the base table's name at their number only in an array that names its
// glyphs so throughout (platform::ReadsGlyphNamesByNumber).
void ApplyEncodingDifferences(FontTextInfo& info, CosObjRef fontDict, GlyphNameToUnicodeFunction glyphNameToUnicode,
                              const Type1GlyphNames* builtin = nullptr);

// 0, 10 or 16: the radix of glyph names made of a prefix and a number (G41, MT65, C12). Names
// the encoding tables or `glyphNameToUnicode` know are not numbers.
int DetectGlyphNumberRadix(CosObjRef differences, GlyphNameToUnicodeFunction glyphNameToUnicode = nullptr);
// -1, 0 (too few digits to tell), 10 or 16.
int ClassifyGlyphNumber(const std::string& digits);
int ParseGlyphNumber(const std::string& name, std::size_t start, int radix);
