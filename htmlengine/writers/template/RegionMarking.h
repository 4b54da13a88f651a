#pragma once
// Marks the text items that lie in selected regions of their pages visible; the spreadsheet
// run asks for it after drawing a page when a caller gave it a selection.
#include "htmlengine/reader/text/TextPage.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace glean {

struct CRegionEntry {
    bool wholePage = false;
    uint32_t page = 0;
    // The region's limits; divided by `scale` they are page points (y downward).
    double yMax = 0, yMin = 0, xMin = 0, xMax = 0;
    double scale = 1;
};

struct CRegionSelection {
    std::vector<CRegionEntry> regions;
    bool imageSelected = false; // set when a marked item is a picture
};

// Clears every page's whole-page mark, then marks page `page` and the later ones (from page 1
// when `page` is -1) up to `highestPage`. Only marks, never unmarks; an item touching a
// region's edge is not in it.
void MarkSelectedRegions(int32_t page, CRegionSelection& selection, int32_t highestPage,
                         const std::function<CTextPage*(int32_t)>& textPage);

} // namespace glean
