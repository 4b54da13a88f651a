#include "engine/page/text/OverprintedGlyphs.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/SpatialGrid.h"

#include <algorithm>
#include <vector>

namespace {

// The letter box as kept (single precision) against the new glyph's box as computed.
bool SameBox(const CEDOCRect& letter, const OrelRect& glyph)
{
    return letter.left == glyph.left && letter.top == glyph.top && letter.right == glyph.right &&
           letter.bottom == glyph.bottom;
}

void JoinBox(OverprintResult& result, const CEDOCRect& box)
{
    const OrelRect r(box.left, box.top, box.right, box.bottom);
    if (!result.hasBox) {
        result.box = r;
        result.hasBox = true;
        return;
    }
    result.box.left = std::min(result.box.left, r.left);
    result.box.top = std::max(result.box.top, r.top);
    result.box.right = std::max(result.box.right, r.right);
    result.box.bottom = std::min(result.box.bottom, r.bottom);
}

}  // namespace

OverprintResult FindOverprintedGlyphsMet(char16_t unit, const CEDOCRect& g, const OrelRect& glyphBox,
                                         uint32_t textColor, float share, ExtractionContext& context)
{
    OverprintResult result;
    std::vector<CEDOCPhrase*>& phrases = context.overprintCandidates;
    context.grid->FindOverlapping(g, phrases);
    // Most glyphs meet no earlier phrase.
    if (phrases.empty())
        return result;
    CEDOCRect gOnPage;
    gOnPage.SetIntersection(g, context.Page()->pageRect);
    // The order the phrases are looked at in changes nothing: each letter is tested once and
    // the answers are joined.
    for (CEDOCPhrase* phrase : phrases) {
        // A phrase taken out of the grid's lists is hidden, yet its placed box stays.
        if (phrase->state != 0)
            continue;
        for (ListPosition lp = phrase->letters.GetHeadPosition(); lp;) {
            auto* letter = static_cast<CEDOCLetter*>(phrase->letters.GetNext(lp));
            --context.overprintWorkLeft;
            if (!letter || letter->charCode != unit || letter->state != 0 || !g.OverlapsMoreThan(*letter, share))
                continue;
            letter->state = 1;
            context.lettersHidden = true;
            CEDOCRect cut;
            cut.SetIntersection(*letter, *phrase);
            JoinBox(result, cut);
            if (phrase->textColor == textColor && !SameBox(*letter, glyphBox) && cut.OverlapsMoreThan(gOnPage, 0.75f))
                result.mark = 1;
        }
    }
    return result;
}
