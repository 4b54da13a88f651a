#include "engine/page/text/TextRun.h"

#include <algorithm>

namespace {

void Join(OrelRect& target, bool& has, const OrelRect& box)
{
    if (!has) {
        target = box;
        has = true;
        return;
    }
    target.left = std::min(target.left, box.left);
    target.top = std::max(target.top, box.top);
    target.right = std::max(target.right, box.right);
    target.bottom = std::min(target.bottom, box.bottom);
}

}  // namespace

void PendingRun::AddBoxes(const OrelRect& glyph, const OrelRect& font)
{
    bool hasFont = hasBoxes;
    Join(glyphBox, hasBoxes, glyph);
    Join(fontBox, hasFont, font);
}

void PendingRun::AddOverprintBox(const OrelRect& box)
{
    Join(overprintBox, hasOverprintBox, box);
}

void PendingRun::Clear()
{
    text.clear();
    letterBoxes.clear();
    corners.clear();
    hasBoxes = false;
    hasOverprintBox = false;
    glyphBox = OrelRect();
    fontBox = OrelRect();
    overprintBox = OrelRect();
    charsetRow = -1;
    overprintMark = 0;
}
