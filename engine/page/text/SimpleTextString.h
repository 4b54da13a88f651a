#pragma once
// Decoding of one string shown in a simple font (any font but Type 0) for text showing: its
// UTF-16 text, one code per text unit and one metric record per text unit. A font with ToUnicode
// and no Differences decodes through ToUnicode, the codes it lacks through the font's encoding;
// any other goes through the simple-font decoder. Expects the summary of `font`; throws only std::bad_alloc.
#include "engine/page/text/GlyphMetrics.h"

#include <cstdint>
#include <string>
#include <vector>

struct FontTextInfo;
class OrelFont;

struct DecodedString {
    std::u16string text;
    std::vector<uint16_t> codes;
    std::vector<GlyphMetrics> metrics;  // as many as text units
};

// `fromHex`: the string was written in hexadecimal, so ToUnicode reads two-byte codes (never
// for TrueType fonts, and not when that gives only zero units).
DecodedString DecodeSimpleTextString(const std::string& bytes, bool fromHex, const FontTextInfo& info,
                                     const OrelFont& font);
// The same into `out`, whose earlier contents go but whose buffers are kept.
void DecodeSimpleTextString(const std::string& bytes, bool fromHex, const FontTextInfo& info, const OrelFont& font,
                            DecodedString& out);
