#include "htmlengine/writers/layout/PageLayout.h"

#include "htmlengine/writers/layout/tests/TextPageFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glean;

namespace {

using glean::testing::TextRun;

// A text page whose chain holds `runs` in order, as the builder leaves finished items.
class Page {
public:
    explicit Page(const std::vector<TextRun>& runs) : owned(glean::testing::MakeTextPage(runs, &items)), page(*owned) {}
    CTextItem* Layout()
    {
        CPageLayout layout(page, LayoutOptions{});
        return layout.Run();
    }
    std::vector<CTextItem*> Blocks() const
    {
        std::vector<CTextItem*> blocks;
        for (CTextItem* b = page.secondChain; b; b = b->next) blocks.push_back(b);
        return blocks;
    }
    std::vector<CTextItem*> items;
    std::unique_ptr<CTextPage> owned;
    CTextPage& page;
};

// Rows merge when their bottoms are nearer than 3 points; a row is full when one run makes it
// or its runs cover more than 97 % of it, and stays full when its runs are not sparse.
TEST(PageLayoutTest, RowsAndFullRows)
{
    struct Case {
        const char* name;
        std::vector<TextRun> runs;
        int32_t rows;
        size_t checked; // the item whose row kind is checked
        uint8_t full;
    };
    const std::vector<TextRun> fullAbove = {{u"abc", 0, 100, 80}};
    const std::vector<TextRun> fullBelow = {{u"abc", 0, 100, 120}};
    auto between = [&](std::vector<TextRun> middle) {
        std::vector<TextRun> runs = fullAbove;
        runs.insert(runs.end(), middle.begin(), middle.end());
        runs.insert(runs.end(), fullBelow.begin(), fullBelow.end());
        return runs;
    };
    const std::vector<Case> cases = {
        {"bottoms 2 apart merge", {{u"ab", 0, 49, 100}, {u"cd", 51, 100, 102}}, 1, 0, 0},
        {"bottoms 3 apart stay apart", {{u"ab", 0, 100, 100}, {u"cd", 0, 100, 103}}, 2, 0, 1},
        {"one run is a full row", {{u"abc", 0, 100, 100}}, 1, 0, 1},
        {"98 percent covered, among full rows: full", between({{u"ab", 0, 49, 100}, {u"cd", 51, 100, 100}}), 3, 1, 1},
        {"98 percent covered alone: two half-width runs are sparse", {{u"ab", 0, 49, 100}, {u"cd", 51, 100, 100}}, 1, 0, 0},
        {"96 percent covered: a column row", {{u"ab", 0, 32, 100}, {u"cd", 34, 66, 100}, {u"ef", 68, 100, 100}}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(c.runs);
        CPageLayout layout(page.page, LayoutOptions{});
        layout.ClearRowAnalysis();
        layout.AnalyzeRows();
        EXPECT_EQ(layout.Analysis().rows.Count(), c.rows);
        EXPECT_EQ(page.items[c.checked]->fullRow, c.full);
    }
}

// Rows with several runs between column rows: a lone full row stays full only when a full row
// follows the column row that closes it.
TEST(PageLayoutTest, ShortFullRunBetweenColumnRows)
{
    auto columnRow = [](float bottom) {
        return std::vector<TextRun>{{u"a", 72, 100, bottom}, {u"b", 300, 330, bottom}};
    };
    struct Case {
        const char* name;
        bool fullAfter;
        uint8_t expected;
    };
    for (const Case& c : {Case{"column row after", false, 0}, Case{"full row after", true, 1}}) {
        SCOPED_TRACE(c.name);
        std::vector<TextRun> runs = columnRow(100);
        // 95 percent covered: full by its single run, dense enough to stay in the run count.
        runs.push_back({u"full line", 72, 500, 114});
        for (const TextRun& r : columnRow(128)) runs.push_back(r);
        if (c.fullAfter)
            runs.push_back({u"closing full line", 72, 500, 142});
        else
            for (const TextRun& r : columnRow(142)) runs.push_back(r);
        Page page(runs);
        CPageLayout layout(page.page, LayoutOptions{});
        layout.ClearRowAnalysis();
        layout.AnalyzeRows();
        EXPECT_EQ(page.items[2]->fullRow, c.expected);
    }
}

// A caption or paragraph line between two tables of different columns ends the first table's
// band, so neither table takes the other's columns; a line between rows of one table stays in
// the table's band, as does one that reaches over no two runs of its neighbours.
TEST(PageLayoutTest, LineBetweenTwoTables)
{
    // Four-column rows at `lefts`, 19 points apart from `bottom` on.
    auto tableRows = [](std::vector<TextRun>& runs, const std::vector<float>& lefts, float bottom, int rows) {
        for (int r = 0; r < rows; ++r)
            for (float left : lefts) runs.push_back({u"cell", left, left + 30, bottom + 19.0f * static_cast<float>(r)});
    };
    const std::vector<float> first = {62, 177, 255, 318};
    const std::vector<float> second = {65, 120, 155, 195};
    struct Case {
        const char* name;
        std::vector<float> below; // the columns of the rows below the line
        float lineLeft, lineRight;
        uint8_t lineFull;
        bool oneBand; // the rows above and below the line share a band
    };
    const std::vector<Case> cases = {
        {"paragraph between two tables", second, 57, 415, 1, false},
        {"paragraph within one table", first, 57, 415, 0, true},
        {"short line between two tables", second, 57, 95, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TextRun> runs;
        tableRows(runs, first, 90, 4);
        const std::size_t line = runs.size();
        runs.push_back({u"A paragraph line", c.lineLeft, c.lineRight, 180});
        tableRows(runs, c.below, 210, 4);
        Page page(runs);
        ASSERT_NE(page.Layout(), nullptr);
        EXPECT_EQ(page.items[line]->fullRow, c.lineFull);
        EXPECT_EQ(page.items[0]->bandNumber == page.items.back()->bandNumber, c.oneBand);
        if (!c.oneBand) {
            // Each table has its own four columns.
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(page.items[i]->columnNumber, static_cast<int32_t>(i + 1));
                EXPECT_EQ(page.items[line + 1 + i]->columnNumber, static_cast<int32_t>(i + 1));
            }
        }
    }
}

// Two columns of prose with a gutter between them: every block lies in one column, left
// column 1 and right column 2, one block per line and column.
TEST(PageLayoutTest, TwoColumnsKeepTheirGutter)
{
    std::vector<TextRun> runs;
    for (int line = 0; line < 20; ++line) {
        const float bottom = 100.0f + 14.0f * static_cast<float>(line);
        runs.push_back({u"left column text", 72, 290, bottom});
        runs.push_back({u"right column text", 320, 540, bottom});
    }
    Page page(runs);
    ASSERT_NE(page.Layout(), nullptr);
    const auto blocks = page.Blocks();
    ASSERT_EQ(blocks.size(), 40u);
    for (const CTextItem* block : blocks) {
        SCOPED_TRACE(block->left);
        const bool leftColumn = block->left < 300;
        EXPECT_EQ(block->columnNumber, leftColumn ? 1 : 2);
        EXPECT_LE(block->textRight, leftColumn ? 290.0f : 540.0f);
        EXPECT_GE(block->left, leftColumn ? 72.0f : 320.0f);
    }
    EXPECT_EQ(blocks[39]->rowNumber, 20);
}

TEST(PageLayoutTest, ParagraphAlignment)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> lines; // left, right
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"first-line indent, last line short: justified", {{90, 540}, {72, 540}, {72, 300}}, kAlignJustified},
        {"centres agree: centred", {{200, 400}, {180, 420}, {220, 380}}, kAlignCentre},
        {"right edges agree: right", {{100, 500}, {150, 500}, {120, 500}}, kAlignRight},
        {"left edges agree: left", {{72, 500}, {72, 450}, {72, 480}}, kAlignLeft},
        {"two lines: left", {{200, 400}, {180, 420}}, kAlignLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TextRun> runs;
        float bottom = 100;
        for (auto [l, r] : c.lines) {
            runs.push_back({u"some words of text", l, r, bottom});
            bottom += 14;
        }
        Page page(runs);
        page.Layout();
        for (const CTextItem* block : page.Blocks()) {
            EXPECT_EQ(block->fullRow, 1);
            EXPECT_EQ(block->paragraphAlignment, c.expected);
        }
    }
}

// Numbers in a table band: right-aligned amounts under each other are class 3, left-aligned
// ones class 1.
TEST(PageLayoutTest, NumericEdgeClasses)
{
    struct Case {
        const char* name;
        bool alignRight;
        int32_t expected;
    };
    for (const Case& c : {Case{"right edges agree", true, kEdgeRight}, Case{"left edges agree", false, kEdgeLeft}}) {
        SCOPED_TRACE(c.name);
        std::vector<TextRun> runs;
        const float widths[] = {20, 35, 50, 28, 42};
        for (int line = 0; line < 5; ++line) {
            const float bottom = 100.0f + 14.0f * static_cast<float>(line);
            const float w = widths[line];
            runs.push_back({u"Item", 72, 120, bottom});
            runs.push_back({u"1,234", c.alignRight ? 400 - w : 300, c.alignRight ? 400 : 300 + w, bottom, 10, true});
        }
        Page page(runs);
        page.Layout();
        for (size_t i = 1; i < page.items.size(); i += 2) EXPECT_EQ(page.items[i]->edgeClass, c.expected);
    }
}

// Right edges of numbers that wander by 6 points make one edge under the writers' tolerance
// of 10; the RTF and DXF layout merges entries without a size only 3 (4 for short ones) apart.
TEST(PageLayoutTest, NumericEdgesUnderTheRtfTolerance)
{
    std::vector<TextRun> runs;
    const float widths[] = {20, 35, 50, 28, 42, 31};
    for (int line = 0; line < 6; ++line) {
        const float bottom = 100.0f + 14.0f * static_cast<float>(line);
        const float right = line % 2 ? 406 : 400;
        runs.push_back({u"Item", 72, 120, bottom});
        runs.push_back({u"1,234", right - widths[line], right, bottom, 10, true});
    }
    for (const bool rtf : {false, true}) {
        SCOPED_TRACE(rtf);
        std::vector<CTextItem*> items;
        std::unique_ptr<CTextPage> page = glean::testing::MakeTextPage(runs, &items);
        LayoutOptions options;
        options.rtfDxf = rtf;
        CPageLayout(*page, options).Run();
        for (size_t i = 1; i < items.size(); i += 2) EXPECT_EQ(items[i]->edgeClass, rtf ? kEdgeCentre : kEdgeRight);
    }
}

// The block passes on hand-made blocks (the analysis kept with the page gives the largest
// numbers).
class BlockPasses : public ::testing::Test {
protected:
    struct B {
        float left;
        float right;
        int32_t row;
        int32_t column;
        int32_t band = 0;
        uint8_t fullRow = 0;
    };
    void Make(const std::vector<B>& specs, int32_t largestRow, int32_t largestColumn)
    {
        auto analysis = std::make_unique<CRowAnalysis>();
        analysis->largestRow = largestRow;
        analysis->largestColumn = largestColumn;
        page.layout = std::move(analysis);
        CTextItem* last = nullptr;
        for (const B& s : specs) {
            auto* b = new CTextItem(s.left, 100, s.right, 90, 0);
            b->needsStart = 0;
            b->textRight = b->columnRight = s.right;
            b->rowNumber = s.row;
            b->columnNumber = s.column;
            b->bandNumber = s.band;
            b->fullRow = s.fullRow;
            b->prevLinked = last;
            (last ? last->next : page.secondChain) = b;
            last = b;
            blocks.push_back(b);
        }
    }
    CTextPage page{nullptr, 0, {1.0, 1.0, 1.0, 1.0, 1.0}, nullptr};
    std::vector<CTextItem*> blocks;
};

TEST_F(BlockPasses, RowsWithoutBlocksDisappear)
{
    Make({{0, 10, 1, 1}, {0, 10, 2, 1}, {0, 10, 4, 1}}, 4, 1);
    CPageLayout(page, LayoutOptions{}).CompactRows();
    EXPECT_EQ(blocks[2]->rowNumber, 3);
    EXPECT_EQ(blocks[1]->rowNumber, 2);
}

TEST_F(BlockPasses, OverlappingColumnsThatShareNoRowJoin)
{
    struct Case {
        const char* name;
        int32_t thirdRow; // the row of column 3's block
        int32_t expectedThird;
        int32_t expectedFourth;
    };
    const std::vector<Case> cases = {
        {"no row holds both: one column", 3, 2, 3},
        {"a row holds both: kept apart", 2, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blocks.clear();
        page.Release();
        Make({{10, 80, 1, 1}, {100, 200, 2, 2}, {190, 260, c.thirdRow, 3}, {300, 400, 2, 4}}, 3, 4);
        CPageLayout layout(page, LayoutOptions{});
        layout.MergeBandColumns();
        EXPECT_EQ(blocks[2]->columnNumber, c.expectedThird);
        EXPECT_EQ(blocks[3]->columnNumber, c.expectedFourth);
        EXPECT_EQ(layout.Analysis().scanKind, 1);
    }
}

TEST_F(BlockPasses, ColumnsRenumberedPerBand)
{
    Make({{10, 80, 1, 2}, {300, 400, 1, 5}, {10, 80, 2, 3, 1}}, 2, 5);
    static_cast<CRowAnalysis&>(*page.layout).largestBand = 1;
    CPageLayout(page, LayoutOptions{}).CompactColumns();
    EXPECT_EQ(blocks[0]->columnNumber, 1);
    EXPECT_EQ(blocks[1]->columnNumber, 2);
    EXPECT_EQ(blocks[2]->columnNumber, 1);
}

// Items of one cell in right-to-left chain order give one block that starts with the left
// item's text; pictures come first.
TEST(PageLayoutBlocks, CellItemsJoinLeftToRight)
{
    Page page({{u"cd", 130, 150, 100}, {u"ab", 100, 120, 100}});
    auto analysis = std::make_unique<CRowAnalysis>();
    analysis->largestRow = 1;
    analysis->largestColumn = 1;
    page.page.layout = std::move(analysis);
    for (CTextItem* item : page.items) item->rowNumber = item->columnNumber = 1;
    CTextItem* picture = new CTextItem(10, 300, 60, 250, 0);
    picture->needsStart = 0;
    picture->isPicture = 1;
    page.items[1]->next = picture;
    picture->prevLinked = page.items[1];
    CPageLayout layout(page.page, LayoutOptions{});
    CTextItem* first = layout.BuildBlocks();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->isPicture, 1);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->Text(), u"ab cd");
    EXPECT_FLOAT_EQ(first->next->left, 100);
    EXPECT_FLOAT_EQ(first->next->textRight, 150);
    EXPECT_EQ(first->next->next, nullptr);
}

// In table rows a currency sign printed apart from its amount joins the amount's cell, and its
// column goes; a sign before a word, and every sign in the other layouts, keep their own.
TEST(PageLayoutBlocks, CurrencySignWithItsAmount)
{
    struct Case {
        const char* name;
        bool tableRows;
        std::u16string afterSign; // the text right of the first "$"
        bool numeric;
        std::vector<std::u16string> firstLine; // the blocks of the line with the signs
    };
    const std::vector<Case> cases = {
        {"table rows", true, u"47,390", true, {u"Cash", u"$ 47,390", u"$ 74,472"}},
        {"positioned text", false, u"47,390", true, {u"Cash", u"$", u"47,390", u"$", u"74,472"}},
        {"a sign before a word", true, u"none", false, {u"Cash", u"$", u"none", u"$ 74,472"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TextRun> runs = {{u"2014", 309, 340, 80, 10, true}, {u"2013", 400, 430, 80, 10, true},
                                     {u"Cash", 68, 100, 96},
                                     {u"$", 261, 267, 96},
                                     {c.afterSign, 309, 340, 96, 10, c.numeric},
                                     {u"$", 352, 357, 96},
                                     {u"74,472", 400, 430, 96, 10, true}};
        for (int r = 0; r < 4; ++r) {
            const float bottom = 112.0f + 16.0f * static_cast<float>(r);
            runs.push_back({u"Item", 68, 100, bottom});
            runs.push_back({u"9,137", 315, 340, bottom, 10, true});
            runs.push_back({u"1,204", 405, 430, bottom, 10, true});
        }
        Page page(runs);
        LayoutOptions options;
        options.currencyWithAmount = c.tableRows;
        ASSERT_NE(CPageLayout(page.page, options).Run(), nullptr);
        std::vector<std::u16string> line;
        int32_t amountColumn = 0;
        for (const CTextItem* block : page.Blocks()) {
            if (block->rowNumber == 2) line.push_back(block->Text());
            if (block->rowNumber == 3 && block->Text() == u"9,137") amountColumn = block->columnNumber;
        }
        EXPECT_EQ(line, c.firstLine);
        // Without the sign columns the amounts below stand in column 2.
        EXPECT_EQ(amountColumn, c.tableRows && c.numeric ? 2 : 3);
    }
}

TEST(PageLayoutBlocks, EmptyPageHasNoBlocks)
{
    Page page({});
    EXPECT_EQ(page.Layout(), nullptr);
}

} // namespace
