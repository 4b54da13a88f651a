/*
 * Tests how text items are assigned to the columns of a template and how the layout then builds
 * cells from them. A template is a list of left column positions plus an upper and a lower line.
 * ColumnFromTemplate() places one item and keeps counters in the document; SpreadsheetLayout()
 * uses the template for a whole page and returns a chain of blocks, one per cell.
 */
#include "htmlengine/writers/sheet/SpreadsheetLayout.h"

#include "htmlengine/writers/layout/PageLayout.h"
#include "htmlengine/writers/layout/tests/TextPageFixture.h"

#include <gtest/gtest.h>

namespace glean {
namespace {

using testing::MakeTextPage;

void Template(CDocumentBase& document, const std::vector<int32_t>& positions, int32_t upper = 50, int32_t lower = 500)
{
    // The positions must be in rising order as given, and the column count is taken from their
    // number.
    document.templateLoaded = true;
    document.yhLine[0] = upper;
    document.yhLine[1] = lower;
    document.columnCount = static_cast<int32_t>(positions.size());
    std::copy(positions.begin(), positions.end(), document.columnPositions.begin());
}

TEST(SpreadsheetLayoutTest, ColumnFromTemplate)
{
    struct Case {
        const char* name;
        float left, right;
        int32_t bottom;
        int32_t column;
        int32_t counted; // the column whose counter grows, -1 none
    };
    // With positions 0, 200 and 350, an item from 190 to 260 has 10 points before the boundary at
    // 200 and 60 beyond, so it goes to column 1. One from 150 to 210 has 50 before and 10 beyond
    // and stays in column 0. In both cases the counter that grows is that of the column where the
    // item starts.
    const Case cases[] = {
        {"starts near the next boundary, mostly beyond it", 190, 260, 100, 1, 0},
        {"the same at the upper line - 30", 190, 260, 20, 0, -1},
        {"the same at the lower line", 190, 260, 500, 0, -1},
        {"mostly in its own column", 150, 210, 100, 0, 0},
        {"inside one column", 210, 300, 100, 1, -1},
        {"left of the first position", 0, 10, 100, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document per case keeps the counters of one case out of the next.
        CDocumentBase document;
        Template(document, {0, 200, 350});
        auto page = MakeTextPage({{u"text", c.left, c.right, static_cast<float>(c.bottom)}});
        EXPECT_EQ(ColumnFromTemplate(document, *page->firstItem, c.bottom), c.column);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(document.columnCounters[static_cast<std::size_t>(i)], i == c.counted ? 1 : 0);
    }
}

TEST(SpreadsheetLayoutTest, TemplateCells)
{
    CDocumentBase document;
    Template(document, {0, 200, 350});
    auto page = MakeTextPage({{u"one", 20, 60, 100}, {u"two", 30, 80, 100}, {u"three", 210, 260, 100}, {u"four", 360, 400, 130}});
    std::vector<std::tuple<int32_t, int32_t, std::u16string>> cells;
    for (CTextItem* block = SpreadsheetLayout(*page, 3, &document); block; block = block->next)
        cells.emplace_back(block->rowNumber, block->columnNumber, block->Text());
    // Items of one template cell join, however far apart their own columns would lie.
    ASSERT_EQ(cells.size(), 3u);
    // Rows and columns of blocks count from 1, unlike the result of ColumnFromTemplate(), which
    // counts from 0.
    EXPECT_EQ(cells[0], std::make_tuple(1, 1, std::u16string(u"one two")));
    EXPECT_EQ(cells[1], std::make_tuple(1, 2, std::u16string(u"three")));
    EXPECT_EQ(cells[2], std::make_tuple(2, 3, std::u16string(u"four")));

    std::vector<int32_t> many(120);
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int32_t>(i) * 5;
    CDocumentBase wide;
    Template(wide, many);
    auto other = MakeTextPage({{u"one", 20, 60, 100}});
    // A template with 120 columns is more than the layout takes, and it answers with no blocks at
    // all instead of a partial page.
    EXPECT_EQ(SpreadsheetLayout(*other, 3, &wide), nullptr);
}

} // namespace
} // namespace glean
