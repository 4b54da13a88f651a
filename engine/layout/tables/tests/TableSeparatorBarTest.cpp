/*
 * Checks how thin shaded rows and columns, which are really drawn separator lines, are turned into
 * cell borders by the grid's MatchCells. A bar's row or column disappears, its space goes to a
 * neighbour and its colour becomes the border colour, unless that would clash with existing
 * borders or cut through text. Two further tests cover what such merging builds on: the cost of
 * joining differently shaded neighbours, and splitting a merged cell so that its content lands on
 * the proper side.
 */
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/BTableGrid.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace layout_test;

namespace {

constexpr int kBarGrey = 0x808080;
constexpr int kBarRed = 0x0000FF;

TEST(TableSeparatorBars, ThinShadedRowsBecomeBorders)
{
    struct Case {
        const char* name;
        std::vector<float> heights;
        std::function<void(TableBuilder&)> set;
        // Handed to MatchCells: true puts the bar on the row above as a bottom border, false on
        // the row below as a top border.
        bool preferAbove;
        int rowsAfter;
        int row, bordersAfter; // a cell of column 0 and its border flags
        // Null where the bar stays a row; the picture is then not compared, only the row count and
        // the borders.
        const char* after;
    } cases[] = {
        {"a bar between rows joins the row above", {20, 2, 20},
         [](TableBuilder& b) { b.Shade(1, 0, kBarGrey).Shade(1, 1, kBarGrey); }, true, 2, 0, BCell::kBottomBorder,
         "a|b\nc|d"},
        {"a bar on top joins the row below", {2, 20, 20},
         [](TableBuilder& b) { b.Shade(0, 0, kBarGrey).Shade(0, 1, kBarGrey); }, false, 2, 0, BCell::kTopBorder, "a|b\nc|d"},
        {"a last bar beside other borders stays", {20, 20, 2},
         [](TableBuilder& b) {
             // The row above already has a red line under its first cell, so the grey bar cannot
             // become that border without losing one of the two colours.
             b.Shade(2, 0, kBarGrey).Shade(2, 1, kBarGrey).Borders(1, 0, BCell::kBottomBorder);
             b.Cell(1, 0)->bottomBorderColour = kBarRed;
         },
         true, 3, 1, BCell::kBottomBorder, nullptr},
        {"a 4-point shaded row is no separator", {20, 4, 20},
         [](TableBuilder& b) { b.Shade(1, 0, kBarGrey).Shade(1, 1, kBarGrey); }, true, 3, 0, 0, nullptr},
        {"a bar changing colour under text cut by the merge stays", {20, 20, 2},
         [](TableBuilder& b) {
             // Two colours need two borders, so the merged cell above would have to be cut at x
             // 100, right through the long heading. With the short x further down nothing is in
             // the way, and the merge is cut.
             b.Shade(2, 0, kBarGrey).Shade(2, 1, kBarRed).Merge(1, 0, 1, 2);
             b.Cell(1, 0)->objects.RemoveAll();
             b.Cell(1, 1)->objects.RemoveAll();
             b.Text(1, 0, "a long-running-heading");
         },
         true, 3, 1, 0, nullptr},
        {"a bar beside a label spanning it keeps the label's span", {20, 2, 20},
         [](TableBuilder& b) {
             // Only column 1 is shaded, as the label covers column 0 in all three rows. The label
             // must therefore get no border, and it still spans both remaining rows.
             b.Shade(1, 1, kBarGrey).Merge(0, 0, 3, 1);
             b.Cell(2, 0)->objects.RemoveAll();
         },
         true, 2, 0, 0, "a|b\n^|d"},
        {"a bar changing colour under a merge without text cuts it", {20, 20, 2},
         [](TableBuilder& b) {
             b.Shade(2, 0, kBarGrey).Shade(2, 1, kBarRed).Merge(1, 0, 1, 2);
             b.Cell(1, 0)->objects.RemoveAll();
             b.Text(1, 0, "x");
         },
         true, 2, 1, BCell::kBottomBorder, "a|b\nx|d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 100, 200}, c.heights);
        int filled = 0;
        for (int r = 0; r < static_cast<int>(c.heights.size()); ++r)
            if (c.heights[r] > 10) {
                b.Text(r, 0, std::string(1, static_cast<char>('a' + 2 * filled)));
                b.Text(r, 1, std::string(1, static_cast<char>('b' + 2 * filled)));
                ++filled;
            }
        c.set(b);
        BTableGrid grid(&b.Table());
        grid.MatchCells(c.preferAbove);
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(b.Table().GetRowCount(), c.rowsAfter);
        // Side borders are masked out; only the lines above and below the cell matter here.
        EXPECT_EQ(b.Cell(c.row, 0)->borders & (BCell::kTopBorder | BCell::kBottomBorder), c.bordersAfter);
        if (c.after) {
            EXPECT_EQ(PrintTable(b.Table()), c.after);
        }
    }
}

TEST(TableSeparatorBars, BarTakesTheRowsSpaceAndColour)
{
    ModelFactory f;
    TableBuilder b(f, {0, 100, 200}, {20, 2, 20});
    b.Texts({{"a", "b"}, {}, {"c", "d"}}).Shade(1, 0, kBarGrey).Shade(1, 1, kBarGrey);
    BTableGrid grid(&b.Table());
    grid.MatchCells(true);
    ASSERT_EQ(b.Table().GetRowCount(), 2);
    // The bar filled 680 to 678, and the row above takes those two points along with the colour.
    EXPECT_FLOAT_EQ(b.Row(0)->GetBottom(), 678);
    EXPECT_FLOAT_EQ(b.Row(1)->GetTop(), 678);
    EXPECT_EQ(b.Cell(0, 1)->bottomBorderColour, kBarGrey);
}

TEST(TableSeparatorBars, ThinShadedColumnBecomesARightBorder)
{
    ModelFactory f;
    TableBuilder b(f, {0, 100, 101, 200}, {20, 20});
    b.Texts({{"a", "", "b"}, {"c", "", "d"}}).Shade(0, 1, kBarGrey).Shade(1, 1, kBarGrey);
    BTableGrid grid(&b.Table());
    grid.MatchCells(true);
    EXPECT_EQ(CheckTable(b.Table()), "");
    EXPECT_EQ(PrintTable(b.Table()), "a|b\nc|d");
    // The left column takes over the bar's one point, from 100 to 101, just as a row above does
    // with a bar below it.
    EXPECT_FLOAT_EQ(b.Column(0)->GetRight(), 101);
    EXPECT_EQ(b.Cell(1, 0)->borders, BCell::kRightBorder);
    EXPECT_EQ(b.Cell(1, 0)->rightBorderColour, kBarGrey);
}

TEST(TableSeparatorBars, MergeCostsMeasureTheRepaintedArea)
{
    struct Case {
        const char* name;
        std::function<void(TableBuilder&)> set;
        // Rows that differ cost 20 whether one column differs or both, so the cost does not grow
        // with the number of differing cells. Columns that match each other in every row cost 0,
        // even when the rows differ.
        float rowCost, columnCost; // rows 0 and 1; columns 0 and 1
    } cases[] = {
        {"equal shading everywhere",
         [](TableBuilder& b) { b.Shade(0, 0, kBarGrey).Shade(0, 1, kBarGrey).Shade(1, 0, kBarGrey).Shade(1, 1, kBarGrey); }, 0, 0},
        {"a grey row under a white one", [](TableBuilder& b) { b.Shade(1, 0, kBarGrey).Shade(1, 1, kBarGrey); }, 20, 0},
        {"one grey cell", [](TableBuilder& b) { b.Shade(1, 1, kBarGrey); }, 20, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 100, 200}, {20, 10});
        c.set(b);
        BTableGrid grid(&b.Table());
        // No case expects -1, so a row cost that is never written fails the comparison.
        float cost = -1;
        EXPECT_TRUE(grid.RowMergeCost(b.Row(0), b.Row(1), cost));
        EXPECT_FLOAT_EQ(cost, c.rowCost);
        EXPECT_TRUE(grid.ColumnMergeCost(b.Column(0), b.Column(1), cost));
        EXPECT_FLOAT_EQ(cost, c.columnCost);
    }
}

TEST(TableSeparatorBars, SplitMergeSharesTheContentByMiddle)
{
    ModelFactory f;
    TableBuilder b(f, {0, 100, 200}, {20, 20});
    b.Merge(0, 0, 2, 2);
    // The split falls at x 100, so the phrase at 10 goes left and the one at 150 goes right. The
    // second phrase lies at the height of row 1 but is still held by the upper cell, since both
    // halves keep spanning two rows.
    b.Add(0, 0, f.Phrase(u"left", 10, 685)).Add(0, 0, f.Phrase(u"right", 150, 665));
    b.Cell(0, 0)->SplitMerge(1);
    EXPECT_EQ(CheckTable(b.Table()), "");
    EXPECT_EQ(PrintTable(b.Table()), "left|right\n^|^");
}

} // namespace
