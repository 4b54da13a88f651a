/*
 * Checks the passes that tidy a laid-out table: needless rows and columns are merged away, content
 * is fitted into its row, overlong rows are limited and font sizes are matched to row heights.
 * Most tests build a small table from column edges and row heights, run one pass, then compare the
 * table's invariants, a printed picture and the remaining edges. In the picture | parts the cells,
 * ^ marks a cell covered from above and < one covered from the left. Rows start at y 700 and run
 * downwards, so a row's top is larger than its bottom.
 */
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/BTableGrid.h"
#include "engine/layout/tables/TableNormalise.h"
#include "engine/layout/tables/TableRules.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "platform/fonts/SansLineMetrics.h"

#include <gtest/gtest.h>

#include <functional>

using namespace layout_test;

namespace {

constexpr int kGrey = 0x808080;

bool Always(BRow*, BRow*, void*)
{
    return true;
}

bool Never(BRow*, BRow*, void*)
{
    return false;
}

// As the word-processor writer asks: rows less than a point high, a rule under them aside.
bool ThinRow(BRow* row, BRow* next, void*)
{
    float height = row->GetHeight();
    // A rule counts as one point of the row's height: a row of 1.8 points is thin (0.8) with a
    // rule under it, but not without one.
    if (HasRuleBetweenRows(row, next, false, 0.0f))
        height -= 1.0f;
    return height < 1.0f;
}

TEST(TableNormalisation, ContinuationRowsMerge)
{
    struct Case {
        const char* name;
        std::vector<float> heights;
        std::function<void(TableBuilder&)> set;
        // Asked whether a row may go. A yes is not enough on its own: text or differing shading
        // still keeps a row that Always would give away.
        BTable::RowMergeTest test;
        const char* after;
        // Heights 20, 10 and 20 start as edges 700, 680, 670 and 650. Halving the empty middle row
        // puts the shared edge at 675, while joining it to a merged area above hands over all ten
        // points and leaves 670.
        std::vector<float> edges; // the rows' tops, then the last bottom
    } cases[] = {
        {"a single row only gets its content fitted", {20}, [](TableBuilder& b) { b.Text(0, 0, "a"); }, Always, "a||",
         {700, 680}},
        {"an empty single row stays as it is", {20}, [](TableBuilder&) {}, Always, "||", {700, 680}},
        {"text beyond cells that close both directions keeps its row", {20, 10, 20},
         [](TableBuilder& b) {
             // Column 0 ties the middle row to the row above and column 1 ties it to the row
             // below. The x in column 2 belongs to neither merge, so the row has to stay.
             b.Texts({{"a", "b", ""}, {"", "", "x"}, {"c", "", ""}}).Merge(0, 0, 2, 1).Merge(1, 1, 2, 1);
         },
         Always, "a|b|\n^||x\nc|^|", {700, 680, 670, 650}},
        {"an empty row goes half to each neighbour", {20, 10, 20},
         [](TableBuilder& b) { b.Texts({{"a", "b"}, {}, {"c", "d"}}); }, Always, "a|b|\nc|d|", {700, 675, 650}},
        {"a row holding text stays", {20, 10, 20},
         [](TableBuilder& b) { b.Texts({{"a", "b"}, {"", "x"}, {"c", "d"}}); }, Always, "a|b|\n|x|\nc|d|",
         {700, 680, 670, 650}},
        {"a test answering no keeps every row", {20, 10, 20},
         [](TableBuilder& b) { b.Texts({{"a", "b"}, {}, {"c", "d"}}); }, Never, "a|b|\n||\nc|d|", {700, 680, 670, 650}},
        {"an empty row between shadings that differ shrinks to a point", {20, 10, 20},
         [](TableBuilder& b) {
             // Grey between white neighbours has to remain visible, so the row is not dropped: it
             // keeps one point, 680 to 679, and its other nine go to the row below.
             b.Texts({{"a", "b"}, {}, {"c", "d"}}).Shade(1, 0, kGrey).Shade(1, 1, kGrey).Shade(1, 2, kGrey);
         },
         Always, "a|b|\n||\nc|d|", {700, 680, 679, 650}},
        {"a continuation row joins the merged area above", {20, 10, 20},
         [](TableBuilder& b) { b.Texts({{"a", "b"}, {}, {"c", "d"}}).Merge(0, 1, 2, 1).Borders(1, 0, BCell::kBottomBorder); },
         Always, "a|b|\nc|d|", {700, 670, 650}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 100, 200, 300}, c.heights);
        c.set(b);
        b.Table().MergeContinuationRows(c.test, nullptr, false);
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(PrintTable(b.Table()), c.after);
        std::vector<float> edges;
        for (int r = 0; r < b.Table().GetRowCount(); ++r)
            edges.push_back(b.Row(r)->GetTop());
        edges.push_back(b.Row(b.Table().GetRowCount() - 1)->GetBottom());
        EXPECT_EQ(edges, c.edges);
    }
}

// The test answers no to every merge, so only the fitting acts. A box taller than its row is cut
// to the row, while one that would fit is moved whole: 670 to 674 becomes 675 to 679 and keeps its
// height of 4.
TEST(TableNormalisation, MergedContentIsFittedIntoItsArea)
{
    ModelFactory f;
    TableBuilder b(f, {0, 100}, {20, 5});
    CEDOCPhrase* tall = f.Phrase(u"x", 2, 690, 30); // 690 .. 720, above the row
    b.Add(0, 0, tall);
    CEDOCPhrase* low = f.Phrase(u"y", 2, 670, 4); // 670 .. 674, below its row
    b.Add(1, 0, low);
    b.Table().MergeContinuationRows(Never, nullptr, false);
    EXPECT_FLOAT_EQ(tall->top, 700);
    EXPECT_FLOAT_EQ(tall->bottom, 680); // squeezed to the row
    EXPECT_FLOAT_EQ(low->bottom, 675);
    EXPECT_FLOAT_EQ(low->top, 679);
}

// Rows that an earlier pass left running upwards give their text no room: it keeps its box,
// never one turned inside out that a writer would read as a line of its own.
TEST(TableNormalisation, ContentOfARowRunningUpwardsKeepsItsBox)
{
    ModelFactory f;
    TableBuilder b(f, {0, 100}, {20, 5});
    CEDOCPhrase* script = f.Phrase(u"y", 2, 670, 4); // 670 .. 674
    b.Add(1, 0, script);
    // A top of 680 under a bottom of 690 makes the height -10, so there is no range to fit the
    // text into.
    b.Row(1)->SetTop(680);
    b.Row(1)->SetBottom(690);
    b.Table().MergeContinuationRows(Never, nullptr, false);
    EXPECT_FLOAT_EQ(script->bottom, 670);
    EXPECT_FLOAT_EQ(script->top, 674);
}

// A light row between two darker ones is marked fixed and survives even a test that agrees to
// every merge. The check needs a row on both sides, so a null upper neighbour gives false.
TEST(TableNormalisation, ShadedBandsBetweenDarkerRowsAreFixed)
{
    ModelFactory f;
    TableBuilder b(f, {0, 100}, {2, 1, 2});
    b.Shade(0, 0, kGrey).Shade(1, 0, 0xEEEEEE).Shade(2, 0, kGrey);
    EXPECT_TRUE(BTable::IsShadedBandRow(b.Row(0), b.Row(1), b.Row(2)));
    EXPECT_FALSE(BTable::IsShadedBandRow(nullptr, b.Row(1), b.Row(2)));
    b.Table().MergeContinuationRows(Always, nullptr, false);
    EXPECT_EQ(b.Table().GetRowCount(), 3);
    EXPECT_EQ(b.Row(1)->isFixed, 1);
}

TEST(TableNormalisation, EmptyColumnsMerge)
{
    struct Case {
        const char* name;
        std::vector<float> edges;
        std::function<void(TableBuilder&)> set;
        const char* after;
        // The empty column from 100 to 140 is halved at 120, but when it continues a merge from
        // the left it goes to that side whole and the edge is 140.
        std::vector<float> edgesAfter;
        int rows = 2;
    } cases[] = {
        {"a thin column with equal costs goes right", {0, 100, 100.9f, 200},
         [](TableBuilder& b) { b.Texts({{"a", "", "b"}, {"c", "", "d"}}); }, "a|b\nc|d", {0, 100, 200}},
        {"a thin column goes to the cheaper side", {0, 100, 100.9f, 200},
         [](TableBuilder& b) {
             // Grey on the right makes merging that way cost something, while the white left side
             // matches, so the left column grows to 100.9.
             b.Texts({{"a", "", "b"}, {"c", "", "d"}}).Shade(0, 2, kGrey).Shade(1, 2, kGrey);
         },
         "a|b\nc|d", {0, 100.9f, 200}},
        {"an empty wide column splits between both neighbours", {0, 100, 140, 200},
         [](TableBuilder& b) { b.Texts({{"a", "", "b"}, {"c", "", "d"}}); }, "a|b\nc|d", {0, 120, 200}},
        {"a column holding text stays", {0, 100, 140, 200},
         [](TableBuilder& b) { b.Texts({{"a", "x", "b"}, {"c", "", "d"}}); }, "a|x|b\nc||d", {0, 100, 140, 200}},
        {"text beyond cells that close both sides keeps a thin column", {0, 100, 100.9f, 200},
         [](TableBuilder& b) {
             // The thin column is tied to the left in row 0 and to the right in row 1, with x
             // outside both merges in row 2. The <d expected below shows that d stays in its
             // covered cell.
             b.Texts({{"a", "", "b"}, {"c", "", "d"}, {"", "x", ""}}).Merge(0, 0, 1, 2).Merge(1, 1, 1, 2);
         },
         "a|<|b\nc||<d\n|x|", {0, 100, 100.9f, 200}, 3},
        {"a column behind a rule stays", {0, 100, 140, 200},
         [](TableBuilder& b) {
             // Borders on one cell are enough to keep the whole column, although row 1 has none
             // there.
             b.Texts({{"a", "", "b"}, {"c", "", "d"}}).Borders(0, 1, BCell::kLeftBorder | BCell::kRightBorder);
         },
         "a||b\nc||d", {0, 100, 140, 200}},
        {"a column continuing a merge joins it", {0, 100, 140, 200},
         [](TableBuilder& b) { b.Texts({{"a", "", "b"}, {"c", "", "d"}}).Merge(0, 0, 1, 2); }, "a|b\nc|d",
         {0, 140, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, c.edges, std::vector<float>(c.rows, 20));
        c.set(b);
        b.Table().MergeColumns();
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(PrintTable(b.Table()), c.after);
        std::vector<float> edges;
        for (int k = 0; k < b.Table().GetColumnCount(); ++k)
            edges.push_back(b.Column(k)->GetLeft());
        edges.push_back(b.Column(b.Table().GetColumnCount() - 1)->GetRight());
        EXPECT_EQ(edges, c.edgesAfter);
    }
}

// The limit lies between the two counts: 55 cells stay separate, while 56 collapse into a single
// merged cell.
TEST(TableNormalisation, OverlongRowsAreLimited)
{
    for (const int count : {55, 56}) {
        SCOPED_TRACE(count);
        ModelFactory f;
        std::vector<float> edges;
        for (int i = 0; i <= count; ++i)
            edges.push_back(static_cast<float>(i * 10));
        TableBuilder b(f, edges, {20, 20});
        b.Text(0, 3, "x");
        b.Table().LimitCellsPerRow();
        EXPECT_EQ(CheckTable(b.Table(), ContentRule::AtRoots), "");
        int roots = 0;
        for (int k = 0; k < count; ++k)
            roots += b.Cell(0, k)->mergedLeft == nullptr;
        EXPECT_EQ(roots, count == 56 ? 1 : 55);
        // The x was put into column 3, so an object in cell 0 proves that the merge carried the
        // content to its root.
        EXPECT_EQ(b.Cell(0, 0)->GetObjectCount(false), count == 56 ? 1 : 0);
    }
}

TEST(TableNormalisation, SixRowsBetweenGreyBarsStaySix)
{
    ModelFactory f;
    TableBuilder b(f, {0, 100, 200}, std::vector<float>(6, 20));
    for (int r = 0; r < 6; ++r)
        b.Text(r, 0, "row").Text(r, 1, std::to_string(r));
    CEDOCObList paths;
    for (int r = 1; r < 6; ++r) {
        // Each bar lies on a row boundary: for r = 1, y is 680 and the bar fills 680.5 to 679.5.
        const float y = 700 - 20.0f * r;
        CEDOCPath* bar = f.Box({0, y + 0.5f, 200, y - 0.5f}, true);
        bar->fillColor = kGrey;
        // The factory must give the bar up before the list takes it, because the build below
        // empties that list.
        f.Release(bar);
        paths.AddTail(bar);
    }
    BTable& table = b.Table();
    // The area reaches 20 points beyond the table on every side, so the merges that follow also
    // have to clear away what the margins add to the grid.
    BTableGrid(&table).BuildFromRulings(paths, {-20, 720, 220, 560});
    EXPECT_EQ(CheckTable(table), "");
    EXPECT_EQ(paths.GetCount(), 0);
    EXPECT_GT(table.GetRowCount(), 6);
    table.MergeContinuationRows(ThinRow, nullptr, false);
    EXPECT_EQ(CheckTable(table), "");
    // Six text rows and five bar rows. The bars must still be rows at this point, because
    // MatchCells later turns each into the bottom border of the row above it.
    EXPECT_EQ(table.GetRowCount(), 11);
    table.MergeColumns();
    EXPECT_EQ(CheckTable(table), "");
    BTableGrid(&table).MatchCells(true);
    EXPECT_EQ(CheckTable(table), "");
    EXPECT_EQ(PrintTable(table), "row|0\nrow|1\nrow|2\nrow|3\nrow|4\nrow|5");
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(b.Cell(r, 0)->borders, BCell::kBottomBorder);
        EXPECT_EQ(b.Cell(r, 1)->bottomBorderColour, kGrey);
    }
}

// True only for exactly one single line between the rows, whichever of the two holds it. Two
// lines, a double line, no line and null rows all give false.
TEST(TableNormalisation, RowBordersCompare)
{
    struct Case {
        const char* name;
        int upper, lower; // border flags of the first cells
        bool single;
    } cases[] = {
        {"a bottom border", BCell::kBottomBorder, 0, true},
        {"a top border", 0, BCell::kTopBorder, true},
        {"two lines", BCell::kBottomBorder, BCell::kTopBorder, false},
        {"a double line", BCell::kBottomBorder | BCell::kDoubleBottomBorder, 0, false},
        {"nothing", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 100}, {20, 20});
        b.Borders(0, 0, c.upper).Borders(1, 0, c.lower);
        EXPECT_EQ(CompareRowBorders(b.Row(0), b.Row(1)), c.single);
    }
    EXPECT_FALSE(CompareRowBorders(nullptr, nullptr));
}

TEST(TableNormalisation, FontSizesFitRowHeights)
{
    // A line 1.15 em high: size s half-points needs 0.575 s points.
    SetLineHeightMeasure([](int em) { return em * 1.15; });
    struct Case {
        float height;
        // 14 / 0.575 is 24.3, which gives 24. 5.75 is exactly what size 10 needs, yet the answer
        // is 9: the line has to stay below the height. Where not even size 1 fits, the result is
        // 0.
        int size;
    } cases[] = {{0, 0}, {14, 24}, {6, 10}, {5.75f, 9}, {0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(FitFontSizeToHeight(c.height), c.size);
    }
    ModelFactory f;
    TableBuilder b(f, {0, 100}, {7, 20});
    // 7 / 0.575 is 12.2, hence 12; with the rule taking a point, 6 / 0.575 is 10.4, hence 10.
    EXPECT_EQ(b.Row(0)->FitFontSize(b.Row(1)), 12);
    b.Borders(0, 0, BCell::kBottomBorder); // the rule takes a point
    EXPECT_EQ(b.Row(0)->FitFontSize(b.Row(1)), 10);
    // The measure outlives the test, so it has to be reset here, or the next test would not see
    // the platform's own line height.
    SetLineHeightMeasure(nullptr);
}

TEST(TableNormalisation, PlatformLineHeightOfTheSansFace)
{
    platform::SansLineMetrics metrics;
    if (!platform::MeasureSansLine(16, metrics))
        GTEST_SKIP() << "no sans face installed";
    // 16 pixels are 12 points at 96 dpi, and a line of about 13.8 points is 18.4 pixels, inside
    // these bounds.
    EXPECT_GE(metrics.height, 17);
    EXPECT_LE(metrics.height, 20);
    EXPECT_GE(metrics.externalLeading, 0);
    // 12 points is about 13.8 points of line at 96 dpi.
    EXPECT_EQ(FitFontSizeToHeight(14.5f), 24);
    EXPECT_LT(FitFontSizeToHeight(12), 24);
}

} // namespace
