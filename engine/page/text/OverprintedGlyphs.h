#pragma once
// FindOverprintedGlyphs: a glyph printed again over an equal glyph (simulated bold). Earlier
// letters of the same unit that the new glyph mostly covers are hidden, and their boxes widen
// the new run; the mark says the new glyph repeats one in the same colour. Reads the page's
// grid of phrases (none: nothing is found). Throws only std::bad_alloc.
#include "engine/page/geometry/OrelRect.h"

#include <cstdint>

class ExtractionContext;

struct OverprintResult {
    int mark = 0;
    bool hasBox = false;
    OrelRect box;  // the hidden letters' boxes cut to their phrases
};

// `glyphBox`: the new glyph's box on the page; `textColor`: its run's colour.
OverprintResult FindOverprintedGlyphs(char16_t unit, const OrelRect& glyphBox, uint32_t textColor,
                                      ExtractionContext& context);
