#include "htmlengine/reader/text/OccupancyGrid.h"
#include "htmlengine/reader/text/PageText.h"

#include <gtest/gtest.h>

#include <string>

namespace glean {
namespace {

// Stamps lines of glyphs 6 wide every 12 points down the page in the given x ranges, with an
// empty line between the lines (as the grid sees them: stamps are 4 cells high).
void StampColumns(COccupancyGrid& grid, std::initializer_list<std::pair<int, int>> columns, int lines)
{
    for (int line = 0; line < lines; ++line)
        for (auto [from, to] : columns)
            for (int x = from; x + 6 <= to; x += 6)
                grid.Mark(x, 20 + line * 12, 5, 2, 'a');
}

TEST(OccupancyGrid, MarkKeepsInsideThePage)
{
    struct Case {
        int x;
        bool stamped;
    } cases[] = {{95, true}, {96, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        COccupancyGrid grid(100, 100);
        grid.Mark(c.x, 10, 5, 2, 'a');
        EXPECT_EQ(c.x >= 0 && grid.Cell(c.x, 10) == COccupancyGrid::kText, c.stamped);
    }
    COccupancyGrid space(100, 100);
    space.Mark(10, 10, 5, 2, ' ');
    EXPECT_EQ(space.Cell(16, 13), COccupancyGrid::kSpace);
    COccupancyGrid empty(0, -5);
    empty.Mark(0, 0, 1, 1, 'a');
    empty.Analyse();
    EXPECT_FALSE(empty.HasGutterBefore(0, 0));
}

TEST(OccupancyGrid, GuttersOnlyBetweenColumns)
{
    struct Case {
        const char* name;
        bool twoColumns;
        bool rightColumnGutter;
    } cases[] = {{"one column", false, false}, {"two columns", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COccupancyGrid grid(300, 400);
        if (c.twoColumns)
            StampColumns(grid, {{20, 140}, {160, 280}}, 30);
        else
            StampColumns(grid, {{20, 280}}, 30);
        grid.Analyse();
        EXPECT_EQ(grid.HasGutterBefore(160, 20 + 12 * 10), c.rightColumnGutter);
        EXPECT_FALSE(grid.HasGutterBefore(26, 20 + 12 * 10));
    }
}

TEST(OccupancyGrid, SpacesDownALongChannelMakeWayForAGutter)
{
    // Two columns whose gap holds spaces on the first `spaceLines` lines. Stacked down more
    // than half the page, the spaces are white and the gap a gutter; on a few lines they are
    // text, and the gutter starts below them.
    struct Case {
        int spaceLines;
        bool gutterAtLine5;
    } cases[] = {{30, true}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spaceLines);
        COccupancyGrid grid(300, 400);
        for (int line = 0; line < c.spaceLines; ++line)
            for (int x : {140, 146, 152, 154})
                grid.Mark(x, 20 + line * 12, 5, 2, ' ');
        StampColumns(grid, {{20, 140}, {160, 280}}, 30);
        grid.Analyse();
        EXPECT_EQ(grid.HasGutterBefore(160, 20 + 12 * 5), c.gutterAtLine5);
        EXPECT_TRUE(grid.HasGutterBefore(160, 20 + 12 * 20));
    }
}

TEST(OccupancyGrid, FinishPageTextKeepsColumnsApart)
{
    // Two columns 8 points apart: close enough for one line of words, but a gutter runs down
    // the page between them. A single line with the same gap reads as one item.
    struct Case {
        int lines;
        int items;
    } cases[] = {{30, 60}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        CTextPage page(nullptr, 0, {1, 1, 1, 1, 1}, nullptr);
        GlyphBoxList glyphs;
        for (int line = 0; line < c.lines; ++line) {
            const float y = 20.0f + static_cast<float>(line) * 12.0f;
            for (float x : {100.0f, 106.0f, 112.0f, 118.0f, 124.0f, 130.0f})
                glyphs.Add({u'a', x, 6, y, 8, 1, 0, 0xFF000000, 0, nullptr});
            for (float x : {144.0f, 150.0f, 156.0f})
                glyphs.Add({u'b', x, 6, y, 8, 1, 0, 0xFF000000, 0, nullptr});
        }
        FinishPageText(page, glyphs, 300, 400);
        EXPECT_EQ(page.built, 1);
        EXPECT_EQ(page.classification, 1);
        EXPECT_TRUE(glyphs.boxes.empty());
        int items = 0;
        page.ForEachLiveItem([&](const CTextItem&) { ++items; });
        EXPECT_EQ(items, c.items);
    }
}

} // namespace
} // namespace glean
