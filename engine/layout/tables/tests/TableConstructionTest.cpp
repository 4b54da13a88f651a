/*
 * Checks the steps that turn lines of words into a table and then tidy it: rows come from lines,
 * columns hand their cells to the rows, waiting objects drop into cells, and cells or whole
 * columns are merged. Model objects come from a ModelFactory, and where a ready grid is needed a
 * TableBuilder lays it out and gives access to its rows, columns and cells. The operations under
 * test are called directly on the table, in the order a caller would need. Results are read as
 * edges or as the text of PrintTable, where a bar separates cells, "<" marks a cell merged into
 * its left neighbour and "^" one merged into the cell above. CheckTable passes with an empty
 * string.
 */
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

using namespace layout_test;

namespace {

// A line with the given content box and stored top and bottom.
BHybridLine* LineOf(ModelFactory& f, float contentTop, float contentBottom, float storedTop, float storedBottom)
{
    auto* line = new BHybridLine(f.PhraseIn(u"w", CEDOCRect(10, contentTop, 20, contentBottom)));
    // The stored edges are set apart from the phrase's box, so a case can let the content reach
    // below the edge the line itself reports.
    line->SetTop(storedTop);
    line->SetBottom(storedBottom);
    return line;
}

// The expected boundary between two rows is the higher of the upper line's content bottom and the
// next line's content top, but no higher than the upper line's stored bottom. For "overlapping"
// that is 686 from 684 and 686, under the limit of 687; for "clipped" the same 686 is held down to
// 685.5. For "apart" 690 beats 680, so the second row starts at 690 although its words start at
// 680.
TEST(TableConstruction, RowsFromLinesTouchAtTheLineBoundary)
{
    struct Line {
        float contentTop, contentBottom, storedTop, storedBottom;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        // Expected top and bottom of the rows, from the top of the page down; y grows upwards, so
        // the top is the larger number.
        std::vector<std::pair<float, float>> rows;
    } cases[] = {
        {"apart", {{700, 690, 700, 690}, {680, 670, 680, 670}, {660, 650, 660, 650}},
         {{700, 690}, {690, 670}, {670, 650}}},
        // The next line's content reaches above the upper line's content bottom.
        {"overlapping", {{700, 684, 700, 687}, {686, 672, 686, 675}, {674, 660, 674, 660}},
         {{700, 686}, {686, 674}, {674, 660}}},
        // ... but never above the upper line's stored bottom.
        {"clipped", {{700, 684, 700, 685.5f}, {686, 672, 686, 672}}, {{700, 685.5f}, {685.5f, 672}}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        BHybridLineList lines(true);
        for (const Line& l : c.lines)
            lines.AddTail(LineOf(f, l.contentTop, l.contentBottom, l.storedTop, l.storedBottom));
        // The builder starts without columns or rows and here serves only to own the table and
        // reach its rows.
        TableBuilder b(f, {}, {});
        // An empty list of lines still counts as success and leaves no rows.
        EXPECT_TRUE(b.Table().BuildRows(lines));
        ASSERT_EQ(b.Table().GetRowCount(), static_cast<int>(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_FLOAT_EQ(b.Row(static_cast<int>(i))->GetTop(), c.rows[i].first) << i;
            EXPECT_FLOAT_EQ(b.Row(static_cast<int>(i))->GetBottom(), c.rows[i].second) << i;
        }
    }
}

// Walks the whole construction in order: lines from phrases, rows from lines, cells from columns,
// then words into cells. The table is checked once while the cells are still empty and again after
// they are filled, which tells a wrong structure from a wrong assignment.
TEST(TableConstruction, TableFromAGridPageOfLines)
{
    ModelFactory f;
    GridPage page(f, {
                         "Fruit     Qty   Price",
                         "Apples    12    1.20",
                         "Pears     7     0.95",
                     });
    BHybridLineList lines(true);
    ASSERT_EQ(BuildHybridLines(page.phrases, lines, false, false, nullptr, false, false, false, false), 3);
    TableBuilder b(f, {}, {});
    BTable& table = b.Table();
    table.BuildRows(lines);
    // Three columns whose cells the rows receive, then each line's words wait in its row.
    const float edges[] = {0, 60, 96, 130};
    // The inner edges 60 and 96 are 10 and 16 characters of 6 units, the offsets at which "Qty"
    // and "Price" begin in the page text.
    for (int i = 0; i < 3; ++i) {
        auto* column = new BColumn();
        column->SetEdges(edges[i], edges[i + 1]);
        // A column needs one cell per row, in row order, because the rows take their cells from
        // the columns by position.
        for (int r = 0; r < 3; ++r) {
            auto* cell = new BCell();
            cell->SetColumn(column);
            column->AddCell(cell);
        }
        table.columns.AddTail(column);
    }
    table.RebuildRowCells();
    EXPECT_EQ(CheckTable(table), "");
    // One list position runs through the whole loop, so line r and row r stay in step.
    ListPosition line = lines.GetHeadPosition();
    for (int r = 0; r < 3; ++r)
        b.Row(r)->leaders.AddTailList(static_cast<BHybridLine*>(lines.GetNextValue(line))->objects);
    table.AssignPendingObjects();
    EXPECT_EQ(CheckTable(table), "");
    EXPECT_EQ(PrintTable(table), "Fruit|Qty|Price\nApples|12|1.20\nPears|7|0.95");
    table.MeasureCharWidth(page.phrases);
    EXPECT_FLOAT_EQ(table.charWidth, 6);
    CEDOCObList cells;
    table.GetCells(cells);
    EXPECT_EQ(cells.GetCount(), 9);
    // The cells are listed row by row or column by column with the same last one, the bottom right
    // cell.
    EXPECT_EQ(cells.GetTail(), b.Cell(2, 2));
}

// A phrase counts once per code unit with its width divided by its length, and the value at nine
// tenths of the sorted units is taken. In "phrases in no order of width" there are ten units of 1,
// two of 4 and one of 7; 13 * 0.9 is 11.7, and the unit at index 11 is a 4. A list with images
// only gives 3.5.
TEST(TableConstruction, CharWidthIsTheNinetiethPercentileByCodeUnit)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, float>> phrases; // text and width; empty text: an image
        float width;
    } cases[] = {
        {"one phrase", {{u"abcdefghij", 50}}, 5},
        {"images only", {{u"", 40}}, 3.5f},
        {"one wide letter", {{u"abcdefghi", 9}, {u"W", 20}}, 20},
        {"phrases in no order of width", {{u"k", 7}, {u"mn", 8}, {u"abcdefghij", 10}}, 4},
        {"a phrase without width", {{u"ab", 0}, {u"abcdefgh", 8}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCObList objects;
        // The cast gives both branches of the conditional one pointer type; an image pointer and a
        // phrase pointer have none in common by themselves.
        for (const auto& [text, width] : c.phrases)
            objects.AddTail(text.empty() ? static_cast<CEDOCObject*>(f.Image(CEDOCRect(0, 10, width, 0)))
                                         : f.PhraseIn(text, CEDOCRect(0, 10, width, 0)));
        BTable table;
        table.MeasureCharWidth(objects);
        EXPECT_FLOAT_EQ(table.charWidth, c.width);
    }
}

// A pending object goes into one column, and that column widens to take it in without passing the
// left edge of the next one. The phrase from 90 to 150 therefore moves the right edge of column 0
// from 100 to 120, not to 150, while the one from 190 to 230 moves the last column's edge the full
// way.
TEST(TableConstruction, PendingObjectsGoToTheirColumn)
{
    struct Case {
        float left, right;
        int column;
        float leftEdge, rightEdge; // of that column afterwards
    } cases[] = {
        {10, 40, 0, 0, 100},
        {130, 150, 1, 120, 200},
        // Starts in column 0 and ends in column 1: column 0 widens up to column 1 only.
        {90, 150, 0, 0, 120},
        {105, 115, 0, 0, 115}, // in the gap: the first column takes it
        {-10, 20, 0, -10, 100},
        {190, 230, 1, 120, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right);
        ModelFactory f;
        TableBuilder b(f, {0, 100}, {20});
        b.Table().columns.AddTail(new BColumn(*b.Column(0), 1, 100));
        // Column 1 starts at 120, which leaves a gap from 100 to 120 for the case that falls
        // between the columns.
        b.Column(1)->SetEdges(120, 200);
        auto* leader = f.PhraseIn(u"....", CEDOCRect(c.left, 690, c.right, 682));
        b.Row(0)->leaders.AddTail(leader);
        b.Table().AssignPendingObjects();
        EXPECT_EQ(CheckTable(b.Table()), "");
        // The waiting list must end up empty, or a second assignment would place the same object
        // twice.
        EXPECT_TRUE(b.Row(0)->leaders.IsEmpty());
        EXPECT_EQ(b.Cell(0, c.column)->objects.GetHead(), leader);
        EXPECT_FLOAT_EQ(b.Column(c.column)->GetLeft(), c.leftEdge);
        EXPECT_FLOAT_EQ(b.Column(c.column)->GetRight(), c.rightEdge);
    }
}

// With the font's values 1.5 and -2, the forward step moves the upright phrase's top from 695 to
// 696.5 and its bottom from 685 to 687. The backward step must undo exactly that, while the phrase
// turned by 90 degrees keeps its bottom.
TEST(TableConstruction, PhraseExtentsForwardAndBackRestoreThePhrases)
{
    ModelFactory f;
    CEDOCFont* font = f.Font(0.5f, 1.5f, -2.0f);
    TableBuilder b(f, {0, 100}, {20});
    CEDOCPhrase* upright = f.Phrase(u"up", 5, 685, 10, font);
    CEDOCPhrase* turned = f.Phrase(u"turned", 40, 685, 10, font);
    turned->angle = 90;
    b.Add(0, 0, upright).Add(0, 0, turned);
    CEDOCObList fonts;
    b.Table().AdjustPhraseExtents(fonts, true);
    EXPECT_FLOAT_EQ(upright->top, 696.5f);
    EXPECT_FLOAT_EQ(upright->bottom, 687);
    EXPECT_FLOAT_EQ(turned->bottom, 685);
    b.Table().AdjustPhraseExtents(fonts, false);
    EXPECT_FLOAT_EQ(upright->top, 695);
    EXPECT_FLOAT_EQ(upright->bottom, 685);
}

// Asks two questions of a cell and the row above, and performs the merge where it is allowed. The
// answers are not opposites: with a side border that the cell above lacks, the row above is not
// closed and the merge is still refused.
TEST(TableConstruction, MergingIntoTheRowAbove)
{
    struct Case {
        const char* name;
        void (*setUp)(TableBuilder&);
        bool closed, canMerge;
        // Null where the merge is refused; the merge is then not tried. In "ab|<|\n^|<|" a cell of
        // one row and two columns has become one of two rows and two columns, with its text moved
        // up to the new root.
        const char* after; // after the merge, when it may happen
    } cases[] = {
        {"under an empty cell", [](TableBuilder& b) { b.Text(1, 0, "a"); }, false, true, "a||\n^||"},
        {"under content", [](TableBuilder& b) { b.Text(1, 0, "a").Text(0, 0, "x"); }, true, false, nullptr},
        {"under a bottom border",
         [](TableBuilder& b) { b.Text(1, 0, "a").Borders(0, 0, BCell::kBottomBorder); }, true, false, nullptr},
        {"under other shading", [](TableBuilder& b) { b.Text(1, 0, "a").Shade(1, 0, 0xCCCCCC); }, true, false,
         nullptr},
        {"with a side border the cell above lacks",
         [](TableBuilder& b) { b.Text(1, 0, "a").Borders(1, 0, BCell::kLeftBorder); }, false, false, nullptr},
        {"a chain under empty cells", [](TableBuilder& b) { b.Text(1, 0, "ab").Merge(1, 0, 1, 2); }, false, true,
         "ab|<|\n^|<|"},
        {"a chain under a longer merge",
         [](TableBuilder& b) { b.Text(1, 0, "ab").Merge(1, 0, 1, 2).Merge(0, 0, 1, 3); }, true, false, nullptr},
        {"under the top of a vertical merge that holds content",
         [](TableBuilder& b) { b.Text(0, 0, "top").Merge(0, 0, 2, 1).Text(2, 0, "a"); }, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 50, 100, 150}, {20, 20, 20});
        // The set-up may leave text in cells that a merge covers, so the check before the merge
        // accepts content anywhere, while the one after it uses the default rule.
        c.setUp(b);
        ASSERT_EQ(CheckTable(b.Table(), ContentRule::Anywhere), "");
        // The lower row is the last one that holds the lower cell's text.
        const int lower = b.Cell(2, 0)->objects.IsEmpty() ? 1 : 2;
        ListPosition upper = b.RowPosition(lower - 1);
        BCell* q = b.Cell(lower, 0);
        EXPECT_EQ(b.Table().IsRowAboveClosed(upper, q), c.closed);
        EXPECT_EQ(b.Table().CanMergeIntoRowAbove(upper, q), c.canMerge);
        if (!c.after)
            continue;
        b.Table().MergeCellIntoRowAbove(upper, q);
        EXPECT_EQ(CheckTable(b.Table()), "");
        // Only the first two rows are compared, as the grid has a third one that the merge does
        // not touch.
        EXPECT_EQ(PrintTable(b.Table()).substr(0, std::string(c.after).size()), c.after);
    }
    ModelFactory f;
    TableBuilder b(f, {0, 50}, {20, 20});
    // Without a row above there is nothing to merge into: a null position counts as closed.
    EXPECT_TRUE(b.Table().IsRowAboveClosed(nullptr, b.Cell(1, 0)));
    EXPECT_FALSE(b.Table().CanMergeIntoRowAbove(nullptr, b.Cell(1, 0)));
    EXPECT_FALSE(b.Table().CanMergeIntoRowAbove(b.RowPosition(1), b.Cell(1, 0))); // no row below
}

// The words of the right column join those of the left one row by row, and merges that cross the
// pair are shortened. A header over columns 1 and 2 becomes one over the merged column and the
// last; "Price" stays in its covered cell, hence "<Price".
TEST(TableConstruction, MergingAColumnIntoItsLeftNeighbour)
{
    struct Case {
        const char* name;
        void (*setUp)(TableBuilder&);
        const char* after;
    } cases[] = {
        {"plain", [](TableBuilder&) {}, "Name Qty|Price\na 1|2"},
        // The header spanning the two right columns now spans the merged column and the last.
        {"merged header", [](TableBuilder& b) { b.Merge(0, 1, 1, 2); }, "Name Qty|<Price\na 1|2"},
        {"merged from the left", [](TableBuilder& b) { b.Merge(1, 0, 1, 2); }, "Name Qty|Price\na 1|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 50, 100, 150}, {20, 20});
        b.Texts({{"Name", "Qty", "Price"}, {"a", "1", "2"}});
        c.setUp(b);
        BColumn* gone = b.Column(1);
        // The merge empties the right column but leaves it in the table's list. The caller takes
        // it out and then deletes it; deleting first would leave a dangling pointer in the list.
        b.Table().MergeColumnPair(b.Column(0), gone);
        b.Table().columns.RemoveAt(b.Table().columns.Find(gone));
        delete gone;
        EXPECT_EQ(CheckTable(b.Table(), ContentRule::Anywhere), "");
        EXPECT_EQ(PrintTable(b.Table()), c.after);
    }
}

// The sign joins the amount over the empty cell between them, so three of the four columns become
// one merged cell and "note" stays alone. The content must then sit at the root of the merge,
// which the stricter content rule checks. A second pass, over all rows, must change nothing.
TEST(TableConstruction, CurrencySignJoinsTheAmountAcrossEmptyCells)
{
    ModelFactory f;
    TableBuilder b(f, {0, 20, 40, 100, 150}, {20});
    b.Texts({{"$", "", "1,234", "note"}});
    b.Row(0)->MergeSymbolCells();
    EXPECT_EQ(CheckTable(b.Table(), ContentRule::AtRoots), "");
    EXPECT_EQ(PrintTable(b.Table()), "$ 1,234|<|<|note");
    b.Table().MergeSymbolCellsInRows(); // nothing left to join
    EXPECT_EQ(PrintTable(b.Table()), "$ 1,234|<|<|note");
}

} // namespace
