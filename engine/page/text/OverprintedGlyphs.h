#pragma once
// FindOverprintedGlyphs: a glyph printed again over an equal glyph (simulated bold). Earlier
// letters of the same unit that the new glyph mostly covers are hidden, and their boxes widen
// the new run; the mark says the new glyph repeats one in the same colour. Reads the page's
// grid of phrases (none: nothing is found). Throws only std::bad_alloc.
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/geometry/OrelRect.h"
#include "engine/page/model/CEDOCRect.h"
#include "engine/page/model/SpatialGrid.h"

#include <cstdint>

struct OverprintResult {
    OverprintResult() {}

    int mark = 0;
    bool hasBox = false;
    // The hidden letters' boxes cut to their phrases; set and read only with hasBox. Left
    // unset before: every glyph shown makes a result, and most find nothing.
    union {
        OrelRect box;
    };
};

// The search once the glyph may meet an earlier phrase; `g`: its box in single precision.
OverprintResult FindOverprintedGlyphsMet(char16_t unit, const CEDOCRect& g, const OrelRect& glyphBox,
                                         uint32_t textColor, float share, ExtractionContext& context);

// The share of an earlier letter's box a new glyph must cover to print it again.
constexpr float kOverprintShare = 0.66f;
// The same for a glyph that takes no room (a nonspacing mark), whose box has a guessed width:
// the marks over the letters of one word can lie that close, a reprint lies closer.
constexpr float kOverprintShareTakingNoRoom = 0.9f;

// `glyphBox`: the new glyph's box on the page; `textColor`: its run's colour. Every glyph shown
// asks, and most are answered at once: that part is kept where callers can inline it.
inline OverprintResult FindOverprintedGlyphs(char16_t unit, const OrelRect& glyphBox, uint32_t textColor,
                                             ExtractionContext& context, float share = kOverprintShare)
{
    // A page that stacks a great many runs in one place (forms drawn over and over) would make
    // the search quadratic: past its allowance a page detects no more overprinting.
    if (unit == 0x0020 || unit == 0 || !context.grid || context.overprintWorkLeft <= 0)
        return OverprintResult();
    const CEDOCRect g(static_cast<float>(glyphBox.left), static_cast<float>(glyphBox.top),
                      static_cast<float>(glyphBox.right), static_cast<float>(glyphBox.bottom));
    if (!context.grid->MayOverlapPlaced(g))
        return OverprintResult();
    return FindOverprintedGlyphsMet(unit, g, glyphBox, textColor, share, context);
}
