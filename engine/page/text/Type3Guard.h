#pragma once
// The guard against fonts of one glyph used to draw pictures letter by letter: a Type 3 font
// with a single glyph shows text only while its strings stay isolated one-byte glyphs. The
// guard flag belongs to the page being extracted (the caller keeps it), so one page's output
// never depends on what earlier pages did. Throws nothing.
#include <cstddef>

struct Type3GuardResult {
    bool show = false;
    bool hideLastPhrase = false;  // the previous isolated glyph was part of a picture after all
};

// `type3Kind`: the font summary's kind (0 shows nothing, 1 a single glyph, 2 shows); it
// becomes 0 once the font is found drawing a picture. `byteCount`: bytes of the shown strings.
Type3GuardResult CheckType3Guard(int& type3Kind, std::size_t byteCount, bool& guard);
