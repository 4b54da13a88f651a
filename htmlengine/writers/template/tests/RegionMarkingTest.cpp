/*
 * Checks which text items a region selection makes live, using small pages built by hand. Pages
 * creates a page when its first item is added and serves as the page lookup for
 * MarkSelectedRegions; the tests then read the marks straight from the items.
 */
#include "htmlengine/writers/template/RegionMarking.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace glean;

namespace {

// Items of page `n`, box (left, top) .. (right, bottom) in points, all hidden.
struct Pages {
    std::map<int32_t, std::unique_ptr<CTextPage>> pages;

    CTextItem* Add(int32_t n, float left, float top, float right, float bottom, bool picture = false,
                   bool emptied = false)
    {
        auto& page = pages[n];
        // A page is made on first use; numbers never added look up as null.
        if (!page) page = std::make_unique<CTextPage>(nullptr, 0, std::array<double, 5>{1, 1, 1, 1, 1}, nullptr);
        auto* item = new CTextItem(left, bottom, right, top, 0);
        // Set explicitly because the marking compares textRight, not the constructor's argument.
        item->textRight = right;
        item->needsStart = emptied;
        item->live = 0;
        item->isPicture = picture;
        // New items go to the front of the list; their order does not matter to these tests.
        item->next = page->firstItem;
        page->firstItem = item;
        return item;
    }
    // The function refers to this object, which must outlive it.
    std::function<CTextPage*(int32_t)> Lookup()
    {
        return [this](int32_t n) { return pages.count(n) ? pages[n].get() : nullptr; };
    }
};

} // namespace

// The region divides down to x 50 to 300 and y 50 to 200 on page 1. The box starting at x 300 and
// the one ending at y 50 only touch it; the one from 250 to 350 crosses the right edge and counts.
TEST(RegionMarking, ItemsInsideAreMarked)
{
    Pages pages;
    CTextItem* inside = pages.Add(1, 100, 100, 200, 120);
    CTextItem* touching = pages.Add(1, 300, 100, 400, 120); // left edge on the region's right edge
    CTextItem* above = pages.Add(1, 100, 40, 200, 50);      // bottom edge on the region's top edge
    CTextItem* overlapping = pages.Add(1, 250, 100, 350, 120);
    CTextItem* otherPage = pages.Add(2, 100, 100, 200, 120);
    CRegionSelection selection;
    // Limits in tenths of a point.
    selection.regions.push_back({false, 1, 2000, 500, 500, 3000, 10});
    MarkSelectedRegions(-1, selection, 2, pages.Lookup());
    EXPECT_EQ(inside->live, 1);
    EXPECT_EQ(touching->live, 0);
    EXPECT_EQ(above->live, 0);
    EXPECT_EQ(overlapping->live, 1);
    EXPECT_EQ(otherPage->live, 0);
    EXPECT_FALSE(selection.imageSelected);
    EXPECT_EQ(pages.pages[1]->wholePageMark, 0);
}

// Zero limits show that a whole-page entry ignores its box. Marking starts at page 2, so the entry
// for page 1 has no effect.
TEST(RegionMarking, WholePageEntries)
{
    Pages pages;
    CTextItem* text = pages.Add(2, 0, 0, 10, 10);
    CTextItem* picture = pages.Add(2, 500, 700, 600, 800, true);
    CTextItem* emptied = pages.Add(2, 5, 5, 8, 8, false, true);
    CTextItem* earlier = pages.Add(1, 0, 0, 10, 10);
    pages.pages[1]->wholePageMark = 1;
    CRegionSelection selection;
    selection.regions.push_back({true, 1, 0, 0, 0, 0, 1});
    selection.regions.push_back({true, 2, 0, 0, 0, 0, 1});
    MarkSelectedRegions(2, selection, 2, pages.Lookup());
    EXPECT_EQ(text->live, 1);
    EXPECT_EQ(picture->live, 1);
    EXPECT_EQ(emptied->live, 0);
    EXPECT_TRUE(selection.imageSelected);
    EXPECT_EQ(pages.pages[2]->wholePageMark, 1);
    // Pages before the one asked for are only unmarked.
    EXPECT_EQ(earlier->live, 0);
    EXPECT_EQ(pages.pages[1]->wholePageMark, 0);
}
