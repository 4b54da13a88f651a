#pragma once
// The text a glyph name stands for, where a font has no other word for a code: the engine's
// glyph list first, then the names that carry their own code points ("uni0411",
// "uni00410042", "u1F600"), each tried with any suffix after the first "." dropped
// ("u1D44E.st", "summation.v1"). Each engine passes its look-up of the one glyph list
// (GlyphList.h), with its own rules around it. Throws nothing.
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The engine's glyph list: the UTF-16 value of a NUL-terminated name, or a negative number when
// the list does not know it.
using GlyphListLookup = int (*)(const char* name);

// UTF-16 of the name; empty when nothing knows it (".notdef" and "" among them).
std::u16string GlyphNameText(std::string_view name, GlyphListLookup glyphList);

// The code points of a "uniXXXX[XXXX...]" or "uXXXX".."uXXXXXX" name (no suffix allowed);
// empty when the name is not one of those forms or names a surrogate or a value past U+10FFFF.
std::u32string CodePointsOfGlyphName(std::string_view name);

// A test of a glyph name by an engine's own rule.
using GlyphNameTest = bool (*)(std::string_view name);

// Whether the numbered names among a font's Differences `names` (those `isNumbered`, the
// engine's own form such as "G41" or "MT065", accepts) are read as the numbers they carry. A
// font that names its glyphs by number does so for most of them, so they are read only where
// they are at least as many as the names that mean something (those `GlyphNameText` knows, or
// `alsoKnown` when given); elsewhere such a name is just a name nobody knows. A name that means
// something is never read as a number, whatever this answers.
bool ReadsGlyphNamesByNumber(std::span<const std::string> names, GlyphListLookup glyphList, GlyphNameTest isNumbered,
                             GlyphNameTest alsoKnown = nullptr);

} // namespace platform
