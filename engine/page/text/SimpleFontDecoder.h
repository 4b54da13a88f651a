#pragma once
// Decoding of strings shown in simple fonts (Type 1, MMType1, TrueType, Type 3): the UTF-16 text
// of the bytes and the horizontal width of every resulting unit, chosen from the font's summary
// (nonsymbolic, Euro or symbolic rules), its ToUnicode data and the producer platform. Expects a
// summary built for `font`; throws only std::bad_alloc. Each call appends to its outputs, one
// metric record per text unit, so the two stay the same length.
#include "engine/page/text/GlyphMetrics.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FontTextInfo;
class OrelFont;

// Appends the text of `count` bytes (one byte per code) to `text` and one record per unit to
// `metrics`; only the records' widths are set. twoByteCodes only reaches the ToUnicode look-up;
// without useToUnicode the codes read as in a font that has no ToUnicode data.
void DecodeSimpleFontText(const uint8_t* bytes, std::size_t count, std::u16string& text, const FontTextInfo& info,
                          std::vector<GlyphMetrics>& metrics, const OrelFont& font, bool twoByteCodes,
                          bool useToUnicode = true);

// What DecodeSimpleFontText with the ToUnicode map asked gives `count` bytes, in place of the
// outputs' contents, when the font has read every one of the codes before; false, the outputs
// untouched, otherwise. Most strings are a few codes long: this skips the decoder's setup.
bool DecodeKnownSimpleFontText(const uint8_t* bytes, std::size_t count, std::u16string& text,
                               const FontTextInfo& info, std::vector<GlyphMetrics>& metrics);

// The StandardEncoding code of the glyph at `code` in `encoding` (0 MacRomanEncoding,
// 2 WinAnsiEncoding, other values StandardEncoding; 3 answers `code` itself); 256 when
// StandardEncoding lacks the glyph.
int StandardCodeOfGlyph(int code, int encoding);
