#pragma once
// Glyph names to Unicode for text decoding: the platform's glyph lists (the published list with
// the afii and other numbered names, the dingbat names a1-a206, math parts and further names),
// with a one-character name standing for its own byte. Throws nothing. Names are
// zero-terminated byte strings; a null name is answered like an unknown one.
#include <cstdint>

// ELF hash of the name's bytes.
uint32_t GlyphNameHash(const char* name);

// The byte value of a one-character name; otherwise the table's Unicode value, or -1.
int GlyphNameToUnicode(const char* name);
// The same for a font that is no dingbats font, where "a65" is no dingbat but an unknown name.
int TextGlyphNameToUnicode(const char* name);
