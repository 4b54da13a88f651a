/*
 * Tests the table search of the RTF layout on synthetic pages whose geometry is given run by run.
 * The larger tests take runs from Grid or a seeded generator, make a CTextPage of them, run the
 * row and column analysis and then call RtfLayoutOrder, whose tables land in RtfPageState and
 * whose block order is read back through Laid::Blocks. The other tests call a single helper on
 * hand-set items and check its geometry or numbering. Coordinates are in points with y growing
 * downward, while recorded table positions and widths are in twips, 20 to the point.
 */
#include "htmlengine/writers/layout/PageLayout.h"
#include "htmlengine/writers/layout/tests/TextPageFixture.h"
#include "htmlengine/writers/rtflayout/RtfLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace glean;
using glean::testing::TextRun;

namespace {

// One column of a synthetic table, with its edges in points. The numeric flag selects the text
// "12.5" and is passed on to the run; lastRowOnly leaves the column empty above the final row.
struct Column {
    float left;
    float right;
    bool numeric = false;
    bool lastRowOnly = false;
};

// `rows` rows 14 points apart, one run per column in each, every run filling its column.
std::vector<TextRun> Grid(const std::vector<Column>& columns, int rows, float firstBottom = 100)
{
    std::vector<TextRun> runs;
    // Rows form the outer loop, so the runs arrive line by line. A chain that later reads column
    // by column therefore proves that the layout relinked it.
    for (int r = 0; r < rows; ++r)
        for (const Column& c : columns)
            if (!c.lastRowOnly || r == rows - 1)
                runs.push_back({c.numeric ? std::u16string(u"12.5") : std::u16string(u"cell text"), c.left, c.right,
                            firstBottom + 14.0f * static_cast<float>(r), 10.0, c.numeric});
    return runs;
}

// Result of one layout run. The page owns the items, so first and the pointers from Blocks are
// valid only while this object lives.
struct Laid {
    std::unique_ptr<CTextPage> page;
    std::unique_ptr<CRenderPage> record = std::make_unique<CRenderPage>();
    RtfPageState state;
    CTextItem* first = nullptr;
    // Walks secondChain through next and returns the blocks in their linked order, which the tests
    // compare by index.
    std::vector<CTextItem*> Blocks() const
    {
        std::vector<CTextItem*> blocks;
        for (CTextItem* b = page->secondChain; b; b = b->next) blocks.push_back(b);
        return blocks;
    }
};

// Builds a page from the runs and takes it through the whole sequence up to RtfLayoutOrder.
// Horizontal and vertical rulings go into the page record, which has no effect on the layout when
// withRecord is false, as a null record is passed then.
std::unique_ptr<Laid> LayOut(const std::vector<TextRun>& runs, bool withRecord = true,
                             const std::vector<Ruling>& horizontal = {}, const std::vector<Ruling>& vertical = {},
                             std::vector<std::string>* notes = nullptr)
{
    auto laid = std::make_unique<Laid>();
    for (const Ruling& r : horizontal) laid->record->horizontalRulings.Append(r);
    for (const Ruling& r : vertical) laid->record->verticalRulings.Append(r);
    // Notes are attached before the layout call, so whatever the scan reports reaches the caller's
    // vector; null leaves them uncollected.
    laid->state.notes = notes;
    laid->page = glean::testing::MakeTextPage(runs);
    LayoutOptions options;
    options.rtfDxf = true;
    CPageLayout layout(*laid->page, options);
    // The row analysis is cleared, then rows are found, then columns resolved. RtfLayoutOrder
    // comes last because it works on the outcome of these steps.
    layout.ClearRowAnalysis();
    layout.AnalyzeRows();
    layout.ResolveColumns();
    laid->state.pageHeight = 792;
    laid->first = RtfLayoutOrder(*laid->page, withRecord ? laid->record.get() : nullptr, laid->state);
    return laid;
}

// Tables of text cells: found, refused by a gap, too short, and narrow numeric columns joined.
TEST(TableDetectionTest, GridsOfCells)
{
    struct Case {
        const char* name;
        std::vector<Column> columns;
        int rows;
        // Expected left edges in twips, each 10 less than the column's own edge: 72 points is
        // 1440, recorded as 1430, and 220 points is 4400, recorded as 4390.
        std::vector<int32_t> positions; // empty: no table
        // Column widths in twips, without the 10 twip offset: 72 to 190 is 118 points, so 2360.
        std::vector<int32_t> widths;
        std::vector<Ruling> rulings = {};
        // Kind of the final block in the chain. It differs when that block is also the first of
        // its column.
        int32_t lastKind = kTableLast;
    };
    // Rulings across the whole table between each pair of rows, and rulings under the first
    // column only.
    std::vector<Ruling> across;
    std::vector<Ruling> underFirst;
    // Seven rulings fit the gaps of eight rows. Row 0 ends at 100 and row 1 begins at 104, so the
    // first ruling at 102 touches neither, and each further one lies 14 points lower.
    for (int r = 0; r < 7; ++r) {
        across.push_back({70, 492, 102.0 + 14.0 * r});
        underFirst.push_back({70, 192, 102.0 + 14.0 * r});
    }
    // The gap cases sit on both sides of the limit: 190 to 262 is 72 points, exactly 1440 twips,
    // and is accepted, while 190 to 270 is 1600 and is refused. In the numeric case two columns of
    // 40 points (800 twips) become one from 300 to 400, giving position 5990 and width 2000.
    const std::vector<Case> cases = {
        {"three wide columns, eight rows", {{72, 190}, {220, 340}, {370, 490}}, 8, {1430, 4390, 7390}, {2360, 2400, 2400}},
        {"a gap above 1,440 twips", {{72, 190}, {270, 390}, {470, 590}}, 8, {}, {}},
        {"a gap of 1,440 twips", {{72, 190}, {262, 380}, {452, 570}}, 8, {1430, 5230, 9030}, {2360, 2360, 2360}},
        {"four rows after the first are too few", {{72, 190}, {220, 340}, {370, 490}}, 4, {}, {}},
        {"five rows are enough", {{72, 190}, {220, 340}, {370, 490}}, 5, {1430, 4390, 7390}, {2360, 2400, 2400}},
        {"narrow numeric columns join by the minimum width",
         {{72, 250}, {300, 340, true}, {360, 400, true}}, 8, {1430, 5990}, {3560, 2000}},
        {"rulings between the rows part every row", {{72, 190}, {220, 340}, {370, 490}}, 8, {}, {}, across},
        {"rulings within one column are no parting", {{72, 190}, {220, 340}, {370, 490}}, 8, {1430, 4390, 7390},
         {2360, 2400, 2400}, underFirst},
        {"the last block starts its column", {{72, 190}, {220, 340}, {370, 490, false, true}}, 8, {1430, 4390, 7390},
         {2360, 2400, 2400}, {}, kTableLastColumn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto laid = LayOut(Grid(c.columns, c.rows), true, c.rulings);
        const auto blocks = laid->Blocks();
        // Checked before the blocks are compared by index: relinking must neither lose nor
        // duplicate a block.
        ASSERT_EQ(blocks.size(), Grid(c.columns, c.rows).size());
        if (c.positions.empty()) {
            EXPECT_TRUE(laid->state.tables.empty());
            for (const CTextItem* b : blocks) EXPECT_EQ(b->tableNumber, 0);
            continue;
        }
        // An assertion rather than an expectation, since the next line indexes the first table.
        ASSERT_EQ(laid->state.tables.size(), 1u);
        const TableRecord& table = laid->state.tables[0];
        EXPECT_EQ(table.columnCount, static_cast<int32_t>(c.positions.size()));
        EXPECT_EQ(table.positions, c.positions);
        EXPECT_EQ(table.widths, c.widths);
        // Relinked column by column: first of column 1 kind 1, first of each later column kind 2,
        // the last block kind 3; the back links follow.
        EXPECT_EQ(laid->first, blocks.front());
        // Starting at 0, below the first column number, makes the very first block count as a
        // column start. The kind of the block is stored at each change of column, so starts ends
        // up with one entry per column.
        int32_t column = 0;
        std::vector<int32_t> starts;
        for (size_t k = 0; k < blocks.size(); ++k) {
            EXPECT_EQ(blocks[k]->tableNumber, 1);
            EXPECT_GE(blocks[k]->columnInTable, column);
            if (blocks[k]->columnInTable != column) {
                column = blocks[k]->columnInTable;
                starts.push_back(blocks[k]->blockKind);
            }
            EXPECT_EQ(blocks[k]->prevLinked, k ? blocks[k - 1] : nullptr);
        }
        // For three columns this gives first, column, column. If the third column has a single
        // block, that block is both column start and table end, and the combined kind replaces the
        // last entry.
        std::vector<int32_t> expected(c.positions.size(), kTableColumn);
        expected[0] = kTableFirst;
        if (c.lastKind == kTableLastColumn) expected.back() = kTableLastColumn;
        EXPECT_EQ(starts, expected);
        EXPECT_EQ(blocks.back()->blockKind, c.lastKind);
    }
}

// The three-column table's chain holds the first column's eight cells, then the second's.
TEST(TableDetectionTest, ColumnsWrittenInTurn)
{
    auto laid = LayOut(Grid({{72, 190}, {220, 340}, {370, 490}}, 8));
    const auto blocks = laid->Blocks();
    ASSERT_EQ(blocks.size(), 24u);
    for (size_t k = 0; k < blocks.size(); ++k) {
        // Blocks 0 to 7 belong to column 1 and 8 to 15 to column 2. Block 9 is thus the second
        // cell of column 2, with its bottom at 114.
        EXPECT_EQ(blocks[k]->columnInTable, static_cast<int32_t>(k / 8 + 1));
        EXPECT_FLOAT_EQ(blocks[k]->bottom, 100.0f + 14.0f * static_cast<float>(k % 8));
    }
}

// Without a page record nothing is looked for, but the writers' marks are still cleared.
TEST(TableDetectionTest, NoPageRecord)
{
    auto runs = Grid({{72, 190}, {220, 340}, {370, 490}}, 8);
    auto laid = std::make_unique<Laid>();
    laid->page = glean::testing::MakeTextPage(runs);
    CPageLayout layout(*laid->page, LayoutOptions{});
    layout.ClearRowAnalysis();
    layout.AnalyzeRows();
    layout.ResolveColumns();
    // Marks every item beforehand, so the zeros expected below can only come from the layout call
    // clearing them. The counters are preset for the same reason.
    for (CTextItem* item = laid->page->firstItem; item; item = item->next) item->paragraphEnd = 1;
    laid->state.writeCounters = {5, 7};
    ASSERT_NE(RtfLayoutOrder(*laid->page, nullptr, laid->state), nullptr);
    EXPECT_TRUE(laid->state.tables.empty());
    for (const CTextItem* b : laid->Blocks()) {
        EXPECT_EQ(b->tableNumber, 0);
        EXPECT_EQ(b->paragraphEnd, 0);
        EXPECT_EQ(b->proseColumn, 0);
    }
    EXPECT_EQ(laid->state.writeCounters, (std::array<int32_t, 2>{0, 0}));

    // A page without items has no chain; the counters are reset all the same.
    auto empty = glean::testing::MakeTextPage({});
    CPageLayout(*empty, LayoutOptions{}).ClearRowAnalysis();
    laid->state.writeCounters = {5, 7};
    // A record is passed here, so the null result comes from the empty page and not from a missing
    // record.
    EXPECT_EQ(RtfLayoutOrder(*empty, laid->record.get(), laid->state), nullptr);
    EXPECT_EQ(laid->state.writeCounters, (std::array<int32_t, 2>{0, 0}));
}

// Tables already recorded stay; the page holds at most 100.
TEST(TableDetectionTest, RecordsAppendAndStopAtOneHundred)
{
    struct Case {
        size_t before;
        size_t after;
    };
    // Starting from 99 tables the new one is still recorded as the hundredth; starting from 100
    // the count stays put.
    for (const Case& c : std::vector<Case>{{0, 1}, {3, 4}, {99, 100}, {100, 100}}) {
        SCOPED_TRACE(c.before);
        auto runs = Grid({{72, 190}, {220, 340}, {370, 490}}, 8);
        auto laid = std::make_unique<Laid>();
        laid->page = glean::testing::MakeTextPage(runs);
        CPageLayout layout(*laid->page, LayoutOptions{});
        layout.ClearRowAnalysis();
        layout.AnalyzeRows();
        layout.ResolveColumns();
        // Fills the state with placeholder records of two columns. The test looks at their number,
        // not their contents.
        laid->state.tables.resize(c.before, TableRecord{2, {0, 100}, {100, 100}});
        RtfLayoutOrder(*laid->page, laid->record.get(), laid->state);
        EXPECT_EQ(laid->state.tables.size(), c.after);
        if (c.after > c.before) {
            // A block's tableNumber is the one-based place of its table in the vector, so with 3
            // earlier tables the new one is number 4.
            EXPECT_EQ(laid->Blocks().front()->tableNumber, static_cast<int32_t>(c.after));
        }
    }
}

// Description of a single text item for SideBySide, which needs no page around it. The top follows
// from bottom minus size, so bottom 120 with size 10 spans 110 to 120.
struct Block {
    float left;
    float right;
    float bottom;
    double size;
    int32_t row;
    const char16_t* text = u"word";
    std::unique_ptr<CTextItem> Make() const
    {
        auto b = std::make_unique<CTextItem>(left, bottom, right, bottom - static_cast<float>(size), 0);
        b->avgFontSize = size;
        b->rowNumber = row;
        b->textRight = right;
        b->count = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
        // Room for the characters must exist before the loop writes them. Just count units are
        // copied, without a terminator.
        b->Grow(b->count);
        for (int32_t i = 0; i < b->count; ++i) b->text[static_cast<size_t>(i)] = text[i];
        return b;
    }
};

TEST(TableDetectionTest, SideBySide)
{
    struct Case {
        const char* name;
        Block a;
        Block b;
        bool expected;
    };
    // In the first case b's bottom of 117 lies below a's top of 110 and b starts at 200, right of
    // a's edge at 150, so they are side by side. With b's bottom at 106 or its left at 100 that
    // fails. On one line, size 20 against 8 is more than double and passes, but 12 against 10 does
    // not. The last case has b to the left of a.
    const std::vector<Case> cases = {
        {"b of an earlier row reaching below a's top, to its right", Block{72, 150, 120, 10, 2}, Block{200, 300, 117, 10, 1}, true},
        {"b of an earlier row above a", Block{72, 150, 120, 10, 2}, Block{72, 150, 106, 10, 1}, false},
        {"b of an earlier row overlapping a sideways", Block{72, 150, 120, 10, 2}, Block{100, 300, 117, 10, 1}, false},
        {"b more than twice a's size, a's bottom within it", Block{72, 150, 120, 8, 1}, Block{160, 200, 122, 20, 1}, true},
        {"a more than twice b's size, b's bottom within it", Block{72, 150, 120, 20, 1}, Block{160, 200, 115, 8, 1}, true},
        {"b of an earlier row beside a, of very different size, overlapping it sideways", Block{72, 150, 120, 6, 2},
         Block{100, 300, 121, 20, 1}, false},
        {"sizes close on one line", Block{72, 150, 120, 10, 1}, Block{160, 200, 120, 12, 1}, false},
        {"raised mark before a line", Block{72, 150, 124, 10, 2}, Block{65, 71, 120, 7, 1, u"12"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SideBySide(*c.a.Make(), *c.b.Make()), c.expected);
    }
}

// Blocks of one line and different sizes that overlap move apart, unless the text begins
// with "." or "$" or the move would hit a third block.
TEST(TableDetectionTest, ShiftOverlappingBlocks)
{
    struct Case {
        const char* name;
        std::vector<TextRun> runs;
        float left;  // of the second block after the shift
        float right;
    };
    // In the first case the small block starts 2 points inside its neighbour, which ends at 150.
    // It moves by 7 to 155, 5 points clear, and keeps its width of 52. Sizes 10 and 9 differ by 1
    // point, within the 1.5 tolerance, so nothing moves.
    const std::vector<Case> cases = {
        {"starts inside its neighbour", {{u"Large", 72, 150, 100, 18}, {u"small", 148, 200, 100, 9}}, 155, 207},
        {"text begins with $", {{u"Large", 72, 150, 100, 18}, {u"$5", 148, 200, 100, 9}}, 148, 200},
        {"text begins with .", {{u"Large", 72, 150, 100, 18}, {u".5", 148, 200, 100, 9}}, 148, 200},
        {"sizes within 1.5 points", {{u"Large", 72, 150, 100, 10}, {u"small", 148, 200, 100, 9}}, 148, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = glean::testing::MakeTextPage(c.runs);
        // The function is handed a chain made of the page's own items. It is detached at the end
        // of the loop body, so the page is not destroyed with both heads pointing at the same
        // items.
        page->secondChain = page->firstItem;
        ShiftOverlappingBlocks(*page);
        const CTextItem* second = page->firstItem->next;
        EXPECT_FLOAT_EQ(second->left, c.left);
        EXPECT_FLOAT_EQ(second->textRight, c.right);
        page->secondChain = nullptr;
    }
}

TEST(TableDetectionTest, PruneVerticalRulings)
{
    auto page = glean::testing::MakeTextPage({{u"cell", 100, 200, 150}});
    auto record = std::make_unique<CRenderPage>();
    RulingTable& v = record->verticalRulings;
    v.Append({50, 400, 150});  // crosses the block: removed
    v.Append({50, 700, 300});  // the longest
    v.Append({50, 300, 380});  // 80 points (1,600 twips) from the longest: removed
    v.Append({50, 300, 450});  // kept
    v.Append({50, 300, 500});  // 50 points from the kept one before it: removed
    v.Append({50, 300, 560});  // kept
    // The minimum distance of 1944 twips is 97.2 points. It is measured from the last ruling kept,
    // not the last one seen: 560 is 60 points from the removed 500 but 110 from 450, so it stays.
    PruneVerticalRulings(page->firstItem, v, 1944);
    ASSERT_EQ(v.count, 3);
    EXPECT_EQ(v.entries[0].position, 300);
    EXPECT_EQ(v.entries[1].position, 450);
    EXPECT_EQ(v.entries[2].position, 560);
}

TEST(TableDetectionTest, MeasureBand)
{
    auto page = glean::testing::MakeTextPage({
        {u"other band", 10, 60, 80},
        {u"a", 72, 100, 100},
        {u"b", 120, 150, 100},
        {u"hidden", 0, 500, 106},
        {u"c", 70, 90, 114},
        {u"d", 130, 160, 114},
        {u"next band", 72, 160, 200},
    });
    std::vector<CTextItem*> items;
    for (CTextItem* i = page->firstItem; i; i = i->next) items.push_back(i);
    // These arrays are indexed by the order of the runs above. Band 2 covers a, b, hidden, c and
    // d, with one item of another band on either side to stop the scan.
    const int32_t bands[] = {1, 2, 2, 2, 2, 2, 3};
    const int32_t rows[] = {1, 2, 2, 3, 3, 3, 4};
    const int32_t columns[] = {1, 1, 2, 1, 1, 1500, 1};
    for (size_t k = 0; k < items.size(); ++k) {
        items[k]->bandNumber = bands[k];
        items[k]->rowNumber = rows[k];
        items[k]->columnNumber = columns[k];
    }
    // Without this mark the hidden item would stretch the band to 0 and 500; the expected edges 70
    // and 160 show that items not live are skipped.
    items[3]->live = 0;
    struct Case {
        const char* name;
        size_t start;
        bool backward;
        float left, right, top, bottom;
        int32_t lines, largest;
        float column1Left;
    };
    // Scanning forward from a and backward from d must measure the same band. Its rows 2 and 3
    // make two lines, and the left edge of column 1 is the smaller of 72 and 70.
    const std::vector<Case> cases = {
        {"forward to the next band", 1, false, 70, 160, 90, 114, 2, 1500, 70},
        {"backward to the band before", 5, true, 70, 160, 90, 114, 2, 1500, 70},
        {"one item", 6, false, 72, 160, 190, 200, 1, 1, 72},
    };
    // One object serves all cases, so MeasureBand has to reset it. The last case shows this:
    // column 2 held 120 before and must return to 100000, the value of a column without items.
    BandMeasures band;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasureBand(items[c.start], c.backward, band);
        EXPECT_FLOAT_EQ(band.left, c.left);
        EXPECT_FLOAT_EQ(band.right, c.right);
        EXPECT_FLOAT_EQ(band.top, c.top);
        EXPECT_FLOAT_EQ(band.bottom, c.bottom);
        EXPECT_EQ(band.lineCount, c.lines);
        EXPECT_EQ(band.largestColumn, c.largest);
        EXPECT_FLOAT_EQ(band.columnLeft[1], c.column1Left);
        EXPECT_FLOAT_EQ(band.columnLeft[2], c.start == 6 ? 100000.0f : 120.0f);
    }
}

TEST(TableDetectionTest, SwapColumnsByPosition)
{
    auto page = glean::testing::MakeTextPage({{u"right", 300, 350, 100}, {u"left", 72, 120, 100}, {u"below", 10, 20, 120}});
    std::vector<CTextItem*> items;
    for (CTextItem* i = page->firstItem; i; i = i->next) items.push_back(i);
    // The first two items share a row but are numbered against their positions, 300 before 72, so
    // their numbers change places. The third is alone in row 2 and keeps 3 although it lies
    // furthest left.
    const int32_t rows[] = {1, 1, 2};
    const int32_t columns[] = {1, 2, 3};
    for (size_t k = 0; k < items.size(); ++k) {
        items[k]->rowNumber = rows[k];
        items[k]->columnNumber = columns[k];
    }
    SwapColumnsByPosition(*page);
    EXPECT_EQ(items[0]->columnNumber, 2);
    EXPECT_EQ(items[1]->columnNumber, 1);
    EXPECT_EQ(items[2]->columnNumber, 3);
}

} // namespace

namespace {

// Pages of scattered runs of mixed sizes, with rulings: the scan ends, and every block stays in
// the chain exactly once with its back link.
TEST(TableDetectionTest, ScatteredPagesKeepEveryBlock)
{
    // A fixed seed and wrapping unsigned arithmetic give the same pages on every run. The low 8
    // bits are dropped because they repeat quickly in such a generator. Adding or moving a call to
    // next changes all the pages that follow.
    uint32_t seed = 12345;
    auto next = [&](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    size_t tables = 0;
    int stopped = 0;
    for (int page = 0; page < 150; ++page) {
        SCOPED_TRACE(page);
        std::vector<TextRun> runs;
        const uint32_t count = 5 + next(120);
        for (uint32_t k = 0; k < count; ++k) {
            const float left = 20.0f + static_cast<float>(next(500));
            // Every third page has narrow runs of 3 to 62 points; the others go up to 202, which
            // makes overlaps more frequent.
            const float width = 3.0f + static_cast<float>(next(page % 3 == 0 ? 60 : 200));
            const float bottom = 40.0f + static_cast<float>(next(700));
            const double size = 4.0 + next(30);
            const char16_t* texts[] = {u"a", u"word", u"-x", u"$5", u".5", u"12,345", u"two words"};
            runs.push_back({texts[next(7)], left, left + width, bottom, size, next(3) == 0});
        }
        std::vector<Ruling> rulings;
        for (uint32_t k = next(6); k > 0; --k) {
            const double a = 20.0 + next(500);
            rulings.push_back({a, a + next(400), 40.0 + next(700)});
        }
        // The layout without a record serves as the reference count, since no tables are sought
        // there. The table search must leave the same number of blocks.
        const size_t plain = LayOut(runs, false)->Blocks().size();
        std::vector<std::string> notes;
        auto laid = LayOut(runs, true, rulings, {{40, 700, 300}, {40, 300, 310}}, &notes);
        tables += laid->state.tables.size();
        // Searching backward from position 0 tests for a prefix, so this counts the notes that
        // report a scan being cut off. None is allowed over the 150 pages.
        for (const std::string& note : notes) stopped += note.rfind("scan stopped", 0) == 0 ? 1 : 0;
        const auto blocks = laid->Blocks();
        EXPECT_EQ(blocks.size(), plain);
        for (size_t k = 0; k < blocks.size(); ++k) EXPECT_EQ(blocks[k]->prevLinked, k ? blocks[k - 1] : nullptr);
        EXPECT_LE(laid->state.tables.size(), 100u);
        for (const CTextItem* b : blocks) EXPECT_LE(b->tableNumber, static_cast<int32_t>(laid->state.tables.size()));
    }
    // Guards against an empty success: the checks on chains and numbers would mean little if no
    // page had produced a table.
    EXPECT_GT(tables, 0u);
    EXPECT_EQ(stopped, 0);
}

} // namespace
