#pragma once
// TextRun: the working record of one text-showing call: the line box, the CTM and a copy of the
// text state (it goes back to the interpreter at the end), the font and
// its summary, the effective size, each string decoded with its adjustment, whether the font is
// known to draw spaces, and the source values every letter carries. PendingRun: the glyphs of
// one run being gathered, about to become a phrase. Plain data; the summary and the font are
// borrowed from the page's extraction.
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/content/TextState.h"
#include "engine/page/geometry/OrelPoint.h"
#include "engine/page/geometry/OrelRect.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/text/SimpleTextString.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FontTextInfo;
class OrelFont;

class CEDOCRect;

// Whether the page rectangle covers more than half of the box. A box without area (a font
// that states no ascent and no box) counts by its centre, so its glyphs are not lost.
bool MostlyOnPage(const CEDOCRect& pageRect, const OrelRect& box);

struct TextRun {
    OrelRect lineBox;
    OrelMatrix ctm;  // the graphics state's, all that placing the run reads of it
    TextState text;
    OrelFont* font = nullptr;
    const FontTextInfo* info = nullptr;
    double effectiveSize = 0;
    std::vector<DecodedString> strings;
    std::vector<double> adjustments;  // one per string
    bool spacesKnown = false;
    uint32_t textColor = 0;
    uint32_t source[8] = {};
};

// A glyph of a pending run: its box on the page and its corners, in single precision as a
// letter keeps them.
struct PendingGlyph {
    PendingGlyph() = default;
    // Made in its place from the corners in double precision, without a cleared record first.
    PendingGlyph(const OrelRect& glyphBox, const OrelPoint (&points)[4])
        : PendingGlyph(Narrow(glyphBox), points)
    {
    }
    // For a box already narrowed, as the glyph loop has it.
    PendingGlyph(const CEDOCRect& glyphBox, const OrelPoint (&points)[4])
        : box(glyphBox),
          corners{Narrow(points[0]), Narrow(points[1]), Narrow(points[2]), Narrow(points[3])}
    {
    }
    static CEDOCPoint Narrow(const OrelPoint& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
    static CEDOCRect Narrow(const OrelRect& r)
    {
        return CEDOCRect(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                         static_cast<float>(r.bottom));
    }

    CEDOCRect box;  // its sides as mapped, not put in order
    std::array<CEDOCPoint, 4> corners;
};

struct PendingRun {
    // Not a string: a unit is appended for every glyph shown, and a vector's append inlines.
    std::vector<char16_t> text;
    std::vector<PendingGlyph> glyphs;  // one per unit of `text`
    OrelRect glyphBox;  // B: the union of the glyph boxes
    OrelRect fontBox;   // F: the union of the font boxes
    bool hasBoxes = false;
    OrelRect overprintBox;
    bool hasOverprintBox = false;
    int glyphClass = 1;
    int charsetRow = -1;  // none until the first glyph
    int overprintMark = 0;
    double size = 0;
    // Every unit its placer has met is below U+0100, so none is a compatibility form. Kept
    // through Clear: the placer knows it for the whole text run.
    bool narrowUnits = false;

    bool HasLetters() const { return !text.empty(); }
    // Adds a glyph's box and font box to B and F. Every glyph shown adds its boxes: kept where
    // callers can inline it.
    void AddBoxes(const OrelRect& glyph, const OrelRect& font)
    {
        if (!hasBoxes) {
            glyphBox = glyph;
            fontBox = font;
            hasBoxes = true;
            return;
        }
        Extend(glyphBox, glyph);
        Extend(fontBox, font);
    }
    // Grows target to take in box, both taken as they stand.
    static void Extend(OrelRect& target, const OrelRect& box)
    {
        target.left = std::min(target.left, box.left);
        target.top = std::max(target.top, box.top);
        target.right = std::max(target.right, box.right);
        target.bottom = std::min(target.bottom, box.bottom);
    }
    void AddOverprintBox(const OrelRect& box);
    // Forgets the glyphs, keeping the size. Every run flushed is cleared: kept where the placer
    // inlines it. The boxes are left as they are, unread until their flags are set again.
    void Clear()
    {
        text.clear();
        glyphs.clear();
        hasBoxes = false;
        hasOverprintBox = false;
        charsetRow = -1;
        overprintMark = 0;
    }
};
