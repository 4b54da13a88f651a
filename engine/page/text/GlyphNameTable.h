#pragma once
// GlyphNameTable: the fixed table of glyph names (Latin, Greek, punctuation, currency, symbols,
// ligatures, private-use small capitals and figures, and the dingbat names a1-a191) with their
// Unicode values, reached through a 1003-bucket hash of four slots each. Fixed data; throws
// nothing. Names are zero-terminated byte strings; a null name is answered like an unknown one.
#include <cstdint>

// ELF hash of the name's bytes.
uint32_t GlyphNameHash(const char* name);

// The byte value of a one-character name; otherwise the table's Unicode value, or -1.
int GlyphNameToUnicode(const char* name);
