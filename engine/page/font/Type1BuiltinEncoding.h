#pragma once
// The encoding vector written into an embedded Type 1 font program (FontFile): the glyph names
// its "dup <code> /<name> put" lines give, read from the clear-text part before eexec. A
// symbolic font without Differences draws its codes through this vector, so without it a TeX
// math font's period (code 58) reads as a colon. Throws nothing: a missing, undecodable or
// standard-encoded program gives no names.
#include "engine/reader/CosHandles.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

using Type1GlyphNames = std::array<std::string, 256>;  // empty: the code names no glyph

// The vector of a font program's clear text; none when it names StandardEncoding or has none.
std::optional<Type1GlyphNames> ParseType1BuiltinEncoding(std::string_view cleartext);

// The vector of the FontFile stream of a font descriptor, else of its Type1C FontFile3 stream.
std::optional<Type1GlyphNames> ReadType1BuiltinEncoding(CosObjRef fontDescriptor);
