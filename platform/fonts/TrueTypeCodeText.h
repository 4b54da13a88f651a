#pragma once
// What a symbolic TrueType program itself says each one-byte code of a simple font stands for,
// for both engines, where the font's ToUnicode map says nothing: the code's glyph through the
// program's symbol map (platform 3 encoding 0: the code, or the code in U+F000, U+F100 or
// U+F200) or else its Macintosh map (1, 0), then the character the program's Unicode map gives
// that glyph (read backwards; the lowest such character outside the private use area first),
// or else the text of the glyph's name in the program's post table. Reads the program's bytes
// alone (no font library); a damaged or foreign program gives what its sound tables allow.
// Throws only std::bad_alloc.
#include "platform/text/GlyphNameText.h"

#include <array>
#include <string>
#include <string_view>

namespace platform {

// Empty where the program says nothing for a code.
using CodeTexts = std::array<std::u16string, 256>;

CodeTexts TrueTypeCodeTexts(std::string_view program, GlyphListLookup glyphList);

} // namespace platform
