#pragma once
// EmitPhrase: turns one gathered run of glyphs into a phrase of the page with its letters and
// its font: drops runs that are empty, hidden (render mode 7), mostly off the page or not to be
// told from their background; picks the colours, the direction and the font's style flags;
// shares equal fonts of the page; registers the phrase in the page's grid. The page takes the
// phrase and the font. Throws only std::bad_alloc.
#include "engine/page/text/RunDirection.h"

class OrelRect;
struct PendingGlyph;
struct PendingRun;
struct TextRun;
class ExtractionContext;

// What every phrase of one text run shares, worked out with the first phrase that needs it:
// the run's matrix and font do not change while its phrases are emitted. One memo serves one
// run only.
struct PhraseRunMemo {
    bool known = false;
    RunDirection direction;
    int fontKind = 0;
    int nameTraits = 0;
    int baseFlags = 0;  // the font's style flags that no phrase's text, row or mark changes
    float avgCharWidth = 0, maxCharWidth = 0, descent = 0, italicAngle = 0;
};

// Boxes of the run are in page space already, turned on a turned page. `runMemo` belongs to
// `textRun`: one made empty for it is kept from one of its phrases to the next.
void EmitPhrase(const PendingRun& run, const TextRun& textRun, ExtractionContext& context, PhraseRunMemo& runMemo);

// EmitPhrase for a run of one space of glyph `glyph`, font box `fontBox`, charset row `charsetRow`
// and size `size`; `onPage` tells whether the glyph lies mostly on the page.
void EmitSpacePhrase(const PendingGlyph& glyph, const OrelRect& fontBox, int charsetRow, double size, bool onPage,
                     const TextRun& textRun, ExtractionContext& context, PhraseRunMemo& runMemo);
