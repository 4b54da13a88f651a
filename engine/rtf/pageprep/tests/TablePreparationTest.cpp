/*
 * Tests the table clean-up steps on small tables: restoring vertical spans, widening headings,
 * joining continued rows and fitting row heights. A ModelFactory and a TableBuilder make a fresh
 * table for a case, one step runs on it, CheckTable must then report no inconsistency and
 * PrintTable gives the text to compare. In that text a line break ends a row or a line within a
 * cell, "^" marks a cell continued from above and "<" one continued from the left.
 */
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "engine/rtf/pageprep/PagePreparation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace layout_test;

namespace {

// The spans are recorded as rectangles before other passes run and are put back afterwards. A span
// returns only if the lower cell is still empty and no rule has been drawn between the two cells;
// otherwise the cells stay apart.
TEST(TablePreparation, VerticalSpansCutByLaterPassesAreRestored)
{
    struct Case {
        const char* name;
        std::function<void(TableBuilder&)> after;   // what the passes left
        std::string printed;
    } cases[] = {
        {"an empty cell under the span's text", [](TableBuilder&) {}, "a|b\n^|c\nd|e"},
        {"a rule drawn between the two", [](TableBuilder& b) { b.Borders(1, 0, BCell::kTopBorder); }, "a|b\n|c\nd|e"},
        {"text in the lower cell", [](TableBuilder& b) { b.Text(1, 0, "x"); }, "a|b\nx|c\nd|e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(2), {20, 20, 20});
        b.Texts({{"a", "b"}, {"", "c"}, {"d", "e"}});
        b.Merge(0, 0, 2, 1);
        // Must come before UnlinkBelow, since the cut span could no longer be found. Rows are 20
        // high from 700 down, so a span of two rows reaches from 700 to 660.
        const std::vector<CEDOCRect> spans = VerticalSpans(b.Table());
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_FLOAT_EQ(spans[0].top, 700);
        EXPECT_FLOAT_EQ(spans[0].bottom, 660);
        UnlinkBelow(b.Cell(0, 0));
        c.after(b);
        RestoreVerticalSpans(b.Table(), spans);
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(PrintTable(b.Table()), c.printed);
    }
}

// A heading takes in the empty cell on its right for one of two reasons: a neighbouring heading
// spans two rows, which shows a heading with sub-headings, or its text is centred over both
// columns. A rule between the two cells prevents it, and so does text that merely starts at the
// left.
TEST(TablePreparation, HeadingsReachOverTheEmptyCellBesideThem)
{
    struct Case {
        const char* name;
        std::function<void(ModelFactory&, TableBuilder&)> setup;
        std::string firstRow;
    } cases[] = {
        {"a heading over two sub-headings beside a two-row heading",
         [](ModelFactory&, TableBuilder& b) {
             // Month and Note each span both rows, so Imports is read as the common heading of
             // Tonnes and Value.
             b.Texts({{"Month", "Imports", "", "Note"}, {"", "Tonnes", "Value", ""}});
             b.Merge(0, 0, 2, 1);
             b.Merge(0, 3, 2, 1);
         },
         "Month|Imports|<|Note"},
        {"no heading spans two rows",
         [](ModelFactory&, TableBuilder& b) { b.Texts({{"Month", "Imports", "", "Note"}, {"Jan", "1", "2", "x"}}); },
         "Month|Imports||Note"},
        {"text centred over both columns",
         [](ModelFactory& f, TableBuilder& b) {
             // The phrase is placed by coordinates to make it centred, which Texts would not do.
             // The empty strings that follow leave it in its cell.
             b.Add(0, 1, f.Phrase(u"Head", 150, 682));
             b.Texts({{"", "", "", ""}, {"Jan", "1", "2", "x"}});
         },
         "|Head|<|"},
        {"centred, but a rule parts the two",
         [](ModelFactory& f, TableBuilder& b) {
             b.Add(0, 1, f.Phrase(u"Head", 150, 682));
             b.Texts({{"", "", "", ""}, {"Jan", "1", "2", "x"}});
             b.Borders(0, 1, BCell::kRightBorder);
         },
         "|Head||"},
        {"left-aligned text over an empty cell", [](ModelFactory&, TableBuilder& b) {
             b.Texts({{"", "Head", "", ""}, {"Jan", "1", "2", "x"}});
         },
         "|Head||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(4), {20, 20});
        c.setup(f, b);
        SpanPartlyRuledColumns(b.Table());
        EXPECT_EQ(CheckTable(b.Table()), "");
        const std::string printed = PrintTable(b.Table());
        // Only the heading row is compared; the rows below it are covered by CheckTable alone.
        EXPECT_EQ(printed.substr(0, printed.find('\n')), c.firstRow);
    }
}

// A row is joined into the one above when some cell spans both, its text starts where the text
// above starts, no rule lies between them and the shading does not set them apart. Each case after
// the first breaks one of these conditions and must keep its three rows.
TEST(TablePreparation, RowGoingOnWithTheRowAboveIsJoinedIntoIt)
{
    struct Case {
        const char* name;
        std::function<void(TableBuilder&)> setup;
        std::string printed;
        int rows;
    } cases[] = {
        {"a second line beside a span",
         [](TableBuilder& b) {
             b.Texts({{"a", "long"}, {"", "wrapped"}, {"b", "c"}});
             b.Merge(0, 0, 2, 1);
         },
         // The cell's two lines print as two.
         "a|long\nwrapped\nb|c", 2},
        {"a rule between the rows",
         [](TableBuilder& b) {
             b.Texts({{"a", "long"}, {"", "wrapped"}, {"b", "c"}});
             b.Merge(0, 0, 2, 1);
             b.Borders(0, 1, BCell::kBottomBorder);
         },
         "a|long\n^|wrapped\nb|c", 3},
        {"the line starts elsewhere",
         [](TableBuilder& b) {
             b.Texts({{"a", "long"}, {"", ""}, {"b", "c"}});
             // Right-aligned text has another left edge than "long" above it, so it is read as a
             // value of its own and not as a wrapped line.
             b.TextRight(1, 1, "7");
             b.Merge(0, 0, 2, 1);
         },
         "a|long\n^|7\nb|c", 3},
        {"no cell continues from above",
         [](TableBuilder& b) { b.Texts({{"a", "long"}, {"", "wrapped"}, {"b", "c"}}); },
         "a|long\n|wrapped\nb|c", 3},
        // A shaded default beside its label, an unshaded alternative under it: two rows.
        {"a band shaded apart from the row below",
         [](TableBuilder& b) {
             b.Texts({{"a", "long"}, {"", "wrapped"}, {"b", "c"}});
             b.Merge(0, 0, 2, 1);
             b.Shade(0, 1, 0xC0C0C0);
         },
         "a|long\n^|wrapped\nb|c", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(2), {20, 20, 20});
        c.setup(b);
        JoinRowsContinuingMerges(b.Table());
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(PrintTable(b.Table()), c.printed);
        EXPECT_EQ(b.Table().GetRowCount(), c.rows);
    }
    // The rule under the joined row, in its colour, goes on under the joined cells.
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(2), {20, 20, 20});
    b.Texts({{"a", "long"}, {"", "wrapped"}, {"b", "c"}});
    b.Merge(0, 0, 2, 1);
    // These rules lie under the lower row, not between the two rows, so they do not stop the join.
    // That row then disappears, and its bottom border and colour have to pass to the cells above
    // or the line would be lost.
    for (int column = 0; column < 2; ++column) {
        b.Borders(1, column, BCell::kBottomBorder);
        b.Cell(1, column)->bottomBorderColour = 0x808080;
    }
    JoinRowsContinuingMerges(b.Table());
    ASSERT_EQ(b.Table().GetRowCount(), 2);
    for (int column = 0; column < 2; ++column) {
        EXPECT_NE(b.Cell(0, column)->borders & BCell::kBottomBorder, 0) << column;
        EXPECT_EQ(b.Cell(0, column)->bottomBorderColour, 0x808080) << column;
    }
    // A filled bar without text beside the wrapped line (a fraction's) parts nothing.
    ModelFactory g;
    TableBuilder bar(g, ColumnEdges(3), {20, 20, 20});
    bar.Texts({{"a", "long", ""}, {"", "wrapped", ""}, {"b", "c", "d"}});
    bar.Merge(0, 0, 2, 1);
    // Shading counts as a difference only where there is text: this cell is filled but empty, so
    // the rows still join and two remain.
    bar.Shade(1, 2, 0x000000);
    JoinRowsContinuingMerges(bar.Table());
    EXPECT_EQ(CheckTable(bar.Table()), "");
    EXPECT_EQ(bar.Table().GetRowCount(), 2);
}

} // namespace

namespace {

// After fitting, a row's bottom equals the next row's top. Ruled rows keep their own edges and the
// lower one is raised to close the gap; unruled rows are trimmed to their text, which ends 2 above
// the original bottoms: 680 becomes 682 and 650 becomes 652.
TEST(TablePreparation, RowsStandOneUnderTheOther)
{
    struct Case {
        const char* name;
        int borders;                 // of every cell
        float secondTop, firstTop;   // rows as found: the first from firstTop to 680, the second from secondTop to 650
        std::vector<float> rows;     // top and bottom of each row after fitting
        float boxTop, boxBottom;
    } cases[] = {
        {"ruled rows keep their rules and close the gap", BCell::kTopBorder | BCell::kBottomBorder, 670, 700,
         {700, 680, 680, 650}, 701, 650},
        {"unruled rows end where their text does", 0, 670, 700, {700, 682, 682, 652}, 700, 652},
        {"the first row reaches up to its text", 0, 670, 690, {692, 682, 682, 652}, 692, 652},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        // The shared column edge is deliberately not a whole number, to see it come out as 80 for
        // both columns.
        TableBuilder b(f, {0, 80.4f, 160}, {20, 30});
        b.Texts({{"a", "b"}, {"c", "d"}});
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 2; ++k)
                b.Borders(r, k, c.borders);
        // The builder puts the rows at 700 to 680 and 680 to 650. Lowering the second top to 670
        // opens a gap of 10, and a first top of 690 cuts into the text, which reaches up to 692.
        b.Row(0)->top = c.firstTop;
        b.Row(1)->top = c.secondTop;
        // The returned box surrounds the fitted table. With a rule along the top it reaches one
        // unit higher, to 701; without rules it matches the rows exactly.
        const CEDOCRect box = FitTableRows(b.Table(), CEDOCRect(0, 800, 612, 600));
        std::vector<float> rows;
        for (int r = 0; r < 2; ++r) {
            rows.push_back(b.Row(r)->top);
            rows.push_back(b.Row(r)->bottom);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_FLOAT_EQ(box.top, c.boxTop);
        EXPECT_FLOAT_EQ(box.bottom, c.boxBottom);
        EXPECT_FLOAT_EQ(b.Column(0)->right, 80);
        EXPECT_FLOAT_EQ(b.Column(1)->left, 80);
    }
}

} // namespace
