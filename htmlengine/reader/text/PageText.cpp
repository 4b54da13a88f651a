/*
 * Goes over the glyph list twice, since a gutter can only be told once the whole page is stamped:
 * the first pass fills the grid, the second files each box along with the grid's answer for its
 * position.
 */
#include "htmlengine/reader/text/PageText.h"

#include "htmlengine/reader/text/OccupancyGrid.h"

#include <cmath>

namespace glean {

void FinishPageText(CTextPage& textPage, GlyphBoxList& glyphs, int32_t width, int32_t height)
{
    if (textPage.built)
        return;
    COccupancyGrid grid(width, height);
    // The 1e6 limits keep the casts to int32_t within range; a cast from an infinite or huge float
    // would be undefined.
    for (const GlyphBox& box : glyphs.boxes)
        if (box.rotation == 0 && std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
            std::fabs(box.x) < 1e6f && std::fabs(box.y) < 1e6f && std::fabs(box.width) < 1e6f)
            grid.Mark(static_cast<int32_t>(box.x), static_cast<int32_t>(box.y),
                      static_cast<int32_t>(box.width + 0.5f), 2, box.ch);
    grid.Analyse();
    textPage.underscoreRunMerged = 0;
    textPage.lastChar = 0;
    for (const GlyphBox& box : glyphs.boxes) {
        if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) || !std::isfinite(box.height))
            continue;
        // A box too far out for the cast is still filed, just without a gutter.
        const bool gutter = box.rotation == 0 && std::fabs(box.x) < 1e6f && std::fabs(box.y) < 1e6f &&
                            grid.HasGutterBefore(static_cast<int32_t>(box.x), static_cast<int32_t>(box.y));
        textPage.AddGlyph(box.ch, box.x, box.y, box.width, box.height, box.color, box.font, false, nullptr, nullptr, 0,
                          0, false, gutter, false, box.recordNumber, nullptr, -1, box.rotation);
    }
    glyphs.boxes.clear();
    textPage.FinishItems();
    textPage.built = 1;
    textPage.Classify();
}

} // namespace glean
