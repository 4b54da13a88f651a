#pragma once
// The lists of glyph names with the Unicode values they stand for, one copy for both engines:
// the published glyph list, the ZapfDingbats list (a1 to a206), the parts of stretchy math
// symbols and the further names that fonts in the field use. Each list is a run of (name,
// value) pairs grouped by the name's first character, a group closed by a separator and the
// list by an end mark, for readers that walk a group. Fixed data; throws nothing.
#include <cstdint>
#include <span>

namespace platform {

struct GlyphListEntry {
    const char* name; // null: a separator (code 1) or the end (code 0)
    uint16_t code;
};

std::span<const GlyphListEntry> PublishedGlyphList();
std::span<const GlyphListEntry> DingbatGlyphList();
std::span<const GlyphListEntry> MathVariantGlyphList();
std::span<const GlyphListEntry> FurtherGlyphNames();

// The value of a NUL-terminated glyph name: the first list that knows it answers, in the order
// dingbats, published list, math variants, further names, and within a list the name's first
// entry (the published list names a few glyphs twice: "Delta" U+0394 before U+2206). -1 for
// an unknown name, ".notdef" and null.
int GlyphListUnicode(const char* name);
// The same without the dingbats list: what a name means in a font that is not a dingbats font,
// where "a65" is no dingbat but a name that nobody knows.
int TextGlyphListUnicode(const char* name);

} // namespace platform
