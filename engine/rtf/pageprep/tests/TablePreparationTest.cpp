#include "engine/layout/tables/BCell.h"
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

TEST(TablePreparation, HeadingsReachOverTheEmptyCellBesideThem)
{
    struct Case {
        const char* name;
        std::function<void(ModelFactory&, TableBuilder&)> setup;
        std::string firstRow;
    } cases[] = {
        {"a heading over two sub-headings beside a two-row heading",
         [](ModelFactory&, TableBuilder& b) {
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
        EXPECT_EQ(printed.substr(0, printed.find('\n')), c.firstRow);
    }
}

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
             b.TextRight(1, 1, "7");
             b.Merge(0, 0, 2, 1);
         },
         "a|long\n^|7\nb|c", 3},
        {"no cell continues from above",
         [](TableBuilder& b) { b.Texts({{"a", "long"}, {"", "wrapped"}, {"b", "c"}}); },
         "a|long\n|wrapped\nb|c", 3},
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
}

} // namespace
