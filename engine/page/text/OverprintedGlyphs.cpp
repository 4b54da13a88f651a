#include "engine/page/text/OverprintedGlyphs.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/SpatialGrid.h"

#include <algorithm>
#include <vector>

namespace {

CEDOCRect OverprintRect(const OrelRect& r)
{
    return CEDOCRect(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                     static_cast<float>(r.bottom));
}

bool BoxesOverlap(const CEDOCRect& a, const CEDOCRect& b)
{
    return std::min(a.right, b.right) > std::max(a.left, b.left) && std::min(a.top, b.top) > std::max(a.bottom, b.bottom);
}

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

OverprintResult FindOverprintedGlyphs(char16_t unit, const OrelRect& glyphBox, uint32_t textColor,
                                      ExtractionContext& context)
{
    OverprintResult result;
    // A page that stacks a great many runs in one place (forms drawn over and over) would make
    // the search quadratic: past its allowance a page detects no more overprinting.
    if (unit == 0x0020 || unit == 0 || !context.grid || context.overprintWorkLeft <= 0)
        return result;
    const CEDOCRect g = OverprintRect(glyphBox);
    // A phrase lies in every cell it touches; look at it once. The order they are looked at
    // in changes nothing: each letter is tested once and the answers are joined.
    std::vector<CEDOCPhrase*>& phrases = context.overprintCandidates;
    phrases.clear();
    int cells = 0;
    context.grid->ForEachUsedCell(g, [&](CSpatialMapZone* cell) {
        ++cells;
        // A phrase taken out of the cell's list is hidden (state != 0), so the placed boxes
        // give the same phrases.
        for (const CSpatialMapZone::PlacedPhrase& placed : cell->placed) {
            if (BoxesOverlap(placed.box, g) && placed.phrase->state == 0)
                phrases.push_back(placed.phrase);
        }
    });
    // Most glyphs meet no earlier phrase.
    if (phrases.empty())
        return result;
    if (cells > 1) {
        std::sort(phrases.begin(), phrases.end());
        phrases.erase(std::unique(phrases.begin(), phrases.end()), phrases.end());
    }
    CEDOCRect gOnPage;
    gOnPage.SetIntersection(g, context.Page()->pageRect);
    for (CEDOCPhrase* phrase : phrases) {
        for (ListPosition lp = phrase->letters.GetHeadPosition(); lp;) {
            auto* letter = static_cast<CEDOCLetter*>(phrase->letters.GetNext(lp));
            --context.overprintWorkLeft;
            if (!letter || letter->charCode != unit || letter->state != 0 || !g.OverlapsMoreThan(*letter, 0.66f))
                continue;
            letter->state = 1;
            CEDOCRect cut;
            cut.SetIntersection(*letter, *phrase);
            JoinBox(result, cut);
            if (phrase->textColor == textColor && !SameBox(*letter, glyphBox) && cut.OverlapsMoreThan(gOnPage, 0.75f))
                result.mark = 1;
        }
    }
    return result;
}
