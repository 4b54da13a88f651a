/*
 * Tests how column positions are learned from pages and stored in a template document. The helper
 * steps are checked one by one: merging the spans of rows, finding a header row, collecting
 * columns below it and turning the gaps between spans into boundaries. The last test runs the
 * whole path through CExcelWriter, which in learning mode fills the document's columns and leaves
 * the sheet empty. Positions are the left edges of columns, and the first one is 0 in each learned
 * result here.
 */
#include "htmlengine/writers/sheet/TemplateLearning.h"

#include "htmlengine/writers/layout/tests/TextPageFixture.h"
#include "htmlengine/writers/sheet/ExcelWriter.h"

#include <gtest/gtest.h>

namespace glean {
namespace {

using testing::MakeTextPage;
using testing::TextRun;

std::vector<int32_t> Positions(const CDocumentBase& document)
{
    // A negative column count is read as no columns, since it would otherwise give an end before
    // the beginning.
    return std::vector<int32_t>(document.columnPositions.begin(), document.columnPositions.begin() + std::max(document.columnCount, 0));
}

std::string Spans(const ColumnSpans& spans)
{
    std::string out;
    // Coordinates are cut to whole numbers, so differences below one point do not show in the
    // comparison.
    for (const ColumnSpan& s : spans) out += "[" + std::to_string(static_cast<int>(s.left)) + "," + std::to_string(static_cast<int>(s.right)) + "]";
    return out;
}

TEST(TemplateLearningTest, RowIntervalMerges)
{
    struct Case {
        ColumnSpans before;
        ColumnSpans row;
        std::string merged;
    };
    // In the first case one earlier span covers two items of the new row, so it is split: the
    // first part ends with the item at 20 and the second runs from 30 to the old end at 50. Spans
    // that overlap one to one grow into their union, and separate ones are kept side by side.
    const Case cases[] = {
        {{{10, 50}}, {{10, 20}, {30, 40}}, "[10,20][30,50]"},
        {{{10, 30}}, {{20, 40}}, "[10,40]"},
        {{{10, 20}}, {{30, 40}}, "[10,20][30,40]"},
        {{}, {{5, 9}, {30, 40}}, "[5,9][30,40]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.merged);
        ColumnSpans merged;
        ASSERT_TRUE(MergeRowIntervals(c.before, c.row, merged));
        EXPECT_EQ(Spans(merged), c.merged);
    }
    ColumnSpans wide(160, ColumnSpan{1, 2});
    // Spans of 5 with gaps of 5 between them cannot be merged into fewer, so all 160 remain and
    // the merge reports failure.
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = {10.0 * static_cast<double>(i), 10.0 * static_cast<double>(i) + 5};
    ColumnSpans merged;
    EXPECT_FALSE(MergeRowIntervals({}, wide, merged));
}

TEST(TemplateLearningTest, MergeColumnPositions)
{
    CDocumentBase document;
    document.columnCount = 5;
    const int32_t positions[] = {0, 100, 100, 101, 250};
    std::copy(std::begin(positions), std::end(positions), document.columnPositions.begin());
    // Positions no more than 1 apart count as the same column: the second 100 and the 101 are
    // dropped and the first 100 is kept.
    MergeColumnPositions(document, 1);
    EXPECT_EQ(Positions(document), (std::vector<int32_t>{0, 100, 250}));
}

TEST(TemplateLearningTest, BoundaryOnALongRulingInTheGap)
{
    struct Case {
        double extent;
        int32_t boundary;
    };
    // The gap runs from 50 to 150 and its middle is 100. A ruling of length 300 at 120 draws the
    // boundary to itself; one of length 150 is too short and the middle is used.
    for (const Case& c : {Case{300, 120}, Case{150, 100}}) {
        SCOPED_TRACE(c.extent);
        CRenderPage page;
        // This ruling and the one at 400 are long enough but lie outside the gap, so they must not
        // attract the boundary.
        page.verticalRulings.Append({0, 700, 5});
        page.verticalRulings.Append({100, 100 + c.extent, 120});
        page.verticalRulings.Append({0, 700, 400});
        CDocumentBase document;
        SetLearnedPositions(document, {{10, 50}, {150, 200}}, &page);
        EXPECT_EQ(Positions(document), (std::vector<int32_t>{0, c.boundary}));
    }
}

// A header row over two rows of three columns; `extra` rows follow.
std::unique_ptr<CTextPage> TablePage(std::vector<CTextItem*>& items, const std::vector<TextRun>& extra = {})
{
    std::vector<TextRun> runs = {{u"Name", 50, 80, 100},  {u"Place", 150, 180, 100}, {u"Amount", 250, 290, 100},
                                 {u"Alder", 50, 78, 115}, {u"North", 150, 176, 115}, {u"12.50", 262, 290, 115},
                                 {u"Birch", 50, 76, 130}, {u"South", 150, 176, 130}, {u"7.25", 268, 290, 130}};
    runs.insert(runs.end(), extra.begin(), extra.end());
    auto page = MakeTextPage(runs, &items);
    // Rows are numbered by threes, the extra runs included, so a caller that adds a row of another
    // length sets its numbers afterwards.
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->rowNumber = static_cast<int32_t>(i / 3) + 1;
        items[i]->rowKey = static_cast<int32_t>(items[i]->bottom);
    }
    return page;
}

TEST(TemplateLearningTest, HeaderRowDetection)
{
    std::vector<CTextItem*> items;
    auto page = TablePage(items);
    HeaderColumns header;
    ASSERT_TRUE(DetectHeaderColumns(page->firstItem, nullptr, {}, header));
    EXPECT_EQ(header.headerRow, 1);
    EXPECT_EQ(header.kind, 1);
    // The spans are those of the header's own words. The amounts below start further right, at 262
    // and 268, and do not narrow the third one.
    EXPECT_EQ(Spans(header.spans), "[50,80][150,180][250,290]");

    // The last row never ends, so its four runs never make it the header.
    std::vector<CTextItem*> more;
    auto wider = TablePage(more, {{u"a", 50, 60, 145}, {u"b", 100, 110, 145}, {u"c", 150, 160, 145}, {u"d", 250, 260, 145}});
    // By threes the fourth extra run would have become row 5; all four belong to row 4.
    for (std::size_t i = 9; i < more.size(); ++i) {
        more[i]->rowNumber = 4;
        more[i]->rowKey = 145;
    }
    // The header object is used a second time, so the call must replace the earlier result and not
    // add to it.
    ASSERT_TRUE(DetectHeaderColumns(wider->firstItem, nullptr, {}, header));
    EXPECT_EQ(header.spans.size(), 3u);
    EXPECT_LT(header.headerRow, 4);
}

TEST(TemplateLearningTest, RegionColumnsFromTheHeaderDown)
{
    std::vector<CTextItem*> items;
    auto page = TablePage(items, {{u"Total", 50, 80, 145}});
    items.back()->rowNumber = 4;
    items.back()->rowKey = 145;
    // The region takes in all four rows. Total stands under the first column alone and must not
    // change the other two.
    const RowRegion region{1, 1, 4};
    ColumnSpans columns = CollectRegionColumns(page->firstItem, region);
    EXPECT_EQ(Spans(columns), "[50,80][150,180][250,290]");
    // The same vector is passed for both column arguments. Nothing in the region calls for a
    // split, so three columns remain.
    ASSERT_TRUE(SubdivideColumns(columns, columns, region, page->firstItem));
    EXPECT_EQ(columns.size(), 3u);
}

// Runs a learning conversion over the pages; answers the document's template.
void Learn(CDocumentBase& document, std::vector<std::unique_ptr<CTextPage>>& pages, int32_t useOcr = 3)
{
    // The template is marked as loaded but given no columns, and the writer then reports that it
    // is learning.
    document.templateLoaded = true;
    // The callbacks refer to the caller's vector, which outlives the writer made here.
    SheetPages source{[&](int32_t n) { return n >= 1 && n <= static_cast<int32_t>(pages.size()); },
                      [&](int32_t n) { return pages[static_cast<std::size_t>(n - 1)].get(); }};
    CConversionOptions options;
    options.useOcr = useOcr;
    CExcelWriter writer(std::move(source), nullptr, options, &document);
    EXPECT_TRUE(writer.Learning());
    writer.Fill();
    // A learning run yields only the template, so no sheet row may appear.
    EXPECT_TRUE(writer.Sheet().Rows().empty());
}

TEST(TemplateLearningTest, LearningRuns)
{
    {
        SCOPED_TRACE("no header row: the default columns");
        std::vector<std::unique_ptr<CTextPage>> pages;
        pages.push_back(MakeTextPage({{u"Only one line of text", 50, 200, 100}}));
        CDocumentBase document;
        Learn(document, pages);
        EXPECT_EQ(Positions(document), (std::vector<int32_t>{0, 300}));
        EXPECT_EQ(document.columnTypes[1], "D");
    }
    {
        SCOPED_TRACE("UseOCR 2: two halves of the page");
        // Declared before the pages because one of them keeps its address. Its width of 500 is
        // what puts the boundary at 250.
        CRenderPage renderPage;
        renderPage.width = 500;
        std::vector<std::unique_ptr<CTextPage>> pages;
        pages.push_back(MakeTextPage({{u"x", 50, 60, 100}}));
        pages.back()->page = &renderPage;
        CDocumentBase document;
        Learn(document, pages, 2);
        EXPECT_EQ(Positions(document), (std::vector<int32_t>{0, 250}));
    }
    {
        SCOPED_TRACE("a table: boundaries in the gaps");
        std::vector<std::unique_ptr<CTextPage>> pages;
        std::vector<TextRun> runs;
        const char16_t* words[] = {u"Name", u"Place", u"Amount", u"Alder", u"North", u"12.50",
                                   u"Birch", u"South", u"7.25",  u"Cedar", u"East", u"3.00"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                runs.push_back({words[row * 3 + column], 50.0f + 100 * column, 80.0f + 100 * column, 100.0f + 15 * row});
        pages.push_back(MakeTextPage(runs));
        CDocumentBase document;
        Learn(document, pages);
        const std::vector<int32_t> positions = Positions(document);
        ASSERT_EQ(positions.size(), 3u);
        EXPECT_EQ(positions[0], 0);
        // A boundary has to lie strictly inside the gap to the left of its column: between 80 and
        // 150 for the second position, between 180 and 250 for the third. The exact place is left
        // open.
        for (std::size_t i = 1; i < positions.size(); ++i) {
            EXPECT_GT(positions[i], 80 + 100 * static_cast<int32_t>(i - 1));
            EXPECT_LT(positions[i], 50 + 100 * static_cast<int32_t>(i));
        }
    }
}

} // namespace
} // namespace glean
