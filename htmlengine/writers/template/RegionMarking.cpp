/*
 * Turns a caller's region selection into marks on text items. MarkSelectedRegions resets the marks
 * of the pages and the picture flag, then lets MarkPage compare each page's items with the regions
 * that name that page. Pages come from the textPage callback, which may return null for a page to
 * be skipped.
 */
#include "htmlengine/writers/template/RegionMarking.h"

#include <algorithm>

namespace glean {

namespace {

void MarkPage(int32_t pageNumber, CRegionSelection& selection, const std::function<CTextPage*(int32_t)>& textPage)
{
    for (const CRegionEntry& region : selection.regions) {
        if (region.page != static_cast<uint32_t>(pageNumber)) continue;
        CTextPage* page = textPage(pageNumber);
        if (!page) continue;
        if (region.wholePage) page->wholePageMark = 1;
        // Brings the limits to page points: with scale 10, xMax 3000 means 300 points. The scale
        // must not be 0.
        const double s = 1.0 / region.scale;
        for (CTextItem* item = page->firstItem; item; item = item->next) {
            if (item->needsStart) continue; // emptied: nothing to show
            // The edges are put in order first, as an item's box may be stored either way round.
            const double left = std::min(item->left, item->textRight), right = std::max(item->left, item->textRight);
            const double top = std::min(item->top, item->bottom), bottom = std::max(item->top, item->bottom);
            // An overlap is enough; the item need not lie wholly within the region.
            const bool inside = top < s * region.yMax && bottom > s * region.yMin && left < s * region.xMax &&
                                right > s * region.xMin;
            if (!inside && !region.wholePage) continue;
            item->live = 1;
            if (item->isPicture) selection.imageSelected = true;
        }
    }
}

} // namespace

void MarkSelectedRegions(int32_t page, CRegionSelection& selection, int32_t highestPage,
                         const std::function<CTextPage*(int32_t)>& textPage)
{
    // Cleared once per run and only set afterwards, so it tells whether any region on any page
    // visited marked a picture.
    selection.imageSelected = false;
    for (int32_t n = 1; n <= highestPage; ++n)
        if (CTextPage* text = textPage(n)) text->wholePageMark = 0;
    const int32_t first = page == -1 ? 1 : page;
    if (page != -1) MarkPage(page, selection, textPage);
    for (int32_t n = page == -1 ? first : first + 1; n <= highestPage; ++n) MarkPage(n, selection, textPage);
}

} // namespace glean
