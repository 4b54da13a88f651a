#pragma once
// The glyphs of the 14 standard fonts and their advance widths by glyph name, as a viewer shows
// a document's non-embedded standard font: the text fonts have the standard Latin set, Symbol
// and ZapfDingbats their own glyphs. Fixed tables; safe from any thread; throws nothing.
#include <optional>
#include <string_view>

namespace platform {

// Whether `font` is one of the 14 names exactly (case-sensitive).
bool HasStandardGlyphWidths(std::string_view font);

// The width of `glyph` in the standard font `font`, in thousandths of text space; none when
// the font lacks the glyph or is not a standard font.
std::optional<int> StandardGlyphWidth(std::string_view font, std::string_view glyph);

} // namespace platform
