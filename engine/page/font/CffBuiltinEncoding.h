#pragma once
// The encoding of an embedded compact font program (FontFile3 of subtype Type1C): the glyph
// name of each code, from the program's own encoding and charset. A symbolic font without an
// Encoding entry draws its codes through it. Throws nothing: a damaged, CID-keyed or
// standard-encoded program gives no names.
#include "engine/page/font/Type1BuiltinEncoding.h"

#include <optional>
#include <string_view>

std::optional<Type1GlyphNames> ParseCffBuiltinEncoding(std::string_view program);
