/*
 * Checks what a table reports about its content, and how the passes that change alignment marks
 * and merges leave it. Each test lays words out on a small grid through TableBuilder, whose rows
 * start at 700 and run downwards, so a lower row has smaller coordinates. The measuring tests
 * compare edges, gaps and fill codes with figures worked out from those positions. The tests of
 * merge passes compare the printed grid with an expected one and also run CheckTable, since a pass
 * may give the right text and still break the links between cells.
 */
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

using namespace layout_test;

namespace {

// An answer of -1 means that no word lies in the range asked for. Column and table queries take a
// first and a last row: -1 as the last row runs to the end, and 99 is accepted although the grid
// has three rows.
TEST(TableMeasures, ContentEdges)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(3), {20, 20, 20});
    b.Texts({{"", "", ""}, {"ab", "", "long text"}, {"", "cd", ""}});
    // Rows 700-680, 680-660, 660-640; words sit 2 points above the row's bottom, 10 high.
    EXPECT_FLOAT_EQ(b.Row(0)->GetContentTop(false), -1);
    EXPECT_FLOAT_EQ(b.Row(0)->GetContentBottom(false), -1);
    EXPECT_FLOAT_EQ(b.Row(1)->GetContentTop(false), 672);
    EXPECT_FLOAT_EQ(b.Row(1)->GetContentBottom(false), 662);
    EXPECT_FLOAT_EQ(b.Column(0)->GetContentLeft(0, -1), 2);
    EXPECT_FLOAT_EQ(b.Column(0)->GetContentLeft(2, 2), -1);
    // "long text" has nine characters of 5 points each and starts at 162, which gives 207.
    EXPECT_FLOAT_EQ(b.Column(2)->GetContentRight(0, 99), 207);
    // Starting at row 2 leaves out "ab" at 2, so "cd" alone sets both edges, 82 and 92.
    EXPECT_FLOAT_EQ(b.Table().GetContentLeft(2, -1), 82);
    EXPECT_FLOAT_EQ(b.Table().GetContentRight(2, -1), 92);
    EXPECT_FLOAT_EQ(b.Table().GetContentRight(0, 0), -1);
    // Row 1's content ends at 662, row 2's starts at 652; the empty first row gives no gap.
    EXPECT_FLOAT_EQ(b.Table().GetMaxRowGap(), 10);
}

TEST(TableMeasures, RowGapAndGapToContent)
{
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(2), {20, 20});
    // With no words there is no content width to divide by, so the empty grid has to answer 0.
    EXPECT_FLOAT_EQ(b.Table().GetGapToContentRatio(), 0);
    EXPECT_FLOAT_EQ(b.Table().GetMaxRowGap(), 0);
    b.Texts({{"ab", "cd"}, {"ef", ""}});
    // Content 2..12 and 82..92: a gap of 70 over 20 points of content.
    EXPECT_FLOAT_EQ(b.Table().GetGapToContentRatio(), 70.0f / 30.0f);
    EXPECT_FLOAT_EQ(b.Table().GetMaxRowGap(), 10);
}

// In these cases ClassifyFill gives 0 for an empty row, 1 for a lone text, 2 for a text merged
// across the row and 3 for texts in two cells. With the second argument set, a lone text away from
// the left column changes its code: "ab" in the third column goes from 1 to 3.
TEST(TableMeasures, RowFill)
{
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        bool mergeAll;
        int fill, fillLineStarts, filled, mergedOrEmpty;
    } cases[] = {
        {"empty", {"", "", ""}, false, 0, 0, 0, 2},
        {"two texts", {"ab", "", "cd"}, false, 3, 3, 2, 0},
        {"one text on the left", {"ab", "", ""}, false, 1, 1, 1, 1},
        {"one text on the right", {"", "", "ab"}, false, 1, 3, 1, 1},
        {"one text across the row", {"a very long line of text that runs on and on", "", ""}, true, 2, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(3), {20});
        b.Texts({c.cells});
        if (c.mergeAll)
            b.Merge(0, 0, 1, 3);
        CEDOCObList starts;
        EXPECT_EQ(b.Row(0)->ClassifyFill(starts, false), c.fill);
        EXPECT_EQ(b.Row(0)->ClassifyFill(starts, true), c.fillLineStarts);
        EXPECT_EQ(b.Row(0)->CountFilledCells(false, 0), c.filled);
        EXPECT_EQ(b.Row(0)->CountMergedOrRepeatedEmptyCells(), c.mergedOrEmpty);
        // One merged or repeated empty cell is still accepted, as 2 >= 2 * 1 holds; two are not,
        // as 2 >= 2 * 2 fails.
        EXPECT_EQ(b.Table().FitsRow(*b.Row(0)), 2 >= 2 * c.mergedOrEmpty);
    }
    ModelFactory f;
    TableBuilder b(f, ColumnEdges(3), {20});
    b.Texts({{"$", "12", "Apples"}});
    EXPECT_EQ(b.Row(0)->CountFilledCells(true, 0), 2);
    // The words start at 2, 82 and 162, so only the last one lies beyond 100.
    EXPECT_EQ(b.Row(0)->CountFilledCells(false, 100), 1);
}

// A grid with both columns filled meets neither test, while four rows with words in the first
// column only meet both.
TEST(TableMeasures, ShapeTests)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows;
        bool singleCellRows, justified;
    } cases[] = {
        {"a filled grid", {{"Apples", "12"}, {"Pears", "7"}, {"Plums", "3"}, {"Figs", "9"}}, false, false},
        {"prose in the first column",
         {{"the quick brown fox jumps", ""}, {"over the lazy dog and runs", ""}, {"far away into the dark", ""},
          {"woods where it sleeps", ""}},
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        // The parentheses matter: they ask for one height of 20 per row, where a braced list would
        // name two heights.
        TableBuilder b(f, {0, 200, 260}, std::vector<float>(c.rows.size(), 20));
        b.Texts(c.rows);
        CEDOCObList starts;
        EXPECT_EQ(b.Table().IsMostlySingleCellRows(starts), c.singleCellRows);
        EXPECT_EQ(b.Table().LooksLikeJustifiedText(false, false, false), c.justified);
        EXPECT_EQ(CheckTable(b.Table()), "");
    }
    ModelFactory f;
    TableBuilder one(f, {0, 100}, {20});
    // A table of a single cell counts as justified text even with no words in it.
    EXPECT_TRUE(one.Table().LooksLikeJustifiedText(false, false, false));
}

TEST(TableMeasures, EdgeRowAlignmentMarks)
{
    ModelFactory f;
    TableBuilder two(f, ColumnEdges(2), {20, 20});
    two.Cell(0, 0)->leftAligned = 1;
    // With two rows the pass sets no mark and also clears the one set by hand above.
    two.Table().MarkEdgeRowAlignment(2);
    EXPECT_EQ(two.Cell(0, 0)->leftAligned, 0);

    TableBuilder b(f, ColumnEdges(2), {20, 20, 20});
    b.Texts({{"Name", "Total"}, {"Apples", "12"}, {"Pears", "7"}});
    // The left-set "Total" has to go first, or the header cell would hold the word twice, once at
    // each side of the column.
    b.Cell(0, 1)->objects.RemoveAll();
    b.TextRight(0, 1, "Total").TextRight(1, 1, "12").TextRight(2, 1, "7");
    b.Cell(1, 1)->objects.RemoveHead(); // the builder put "12" after the left-set "12"
    b.Table().MarkEdgeRowAlignment(2);
    EXPECT_EQ(b.Cell(0, 0)->leftAligned, 1);
    EXPECT_EQ(b.Cell(0, 0)->rightAligned, 0);
    EXPECT_EQ(b.Cell(0, 1)->leftAligned, 0);
    EXPECT_EQ(b.Cell(0, 1)->rightAligned, 1);
    EXPECT_EQ(CheckTable(b.Table()), "");
}

// Row 0 starts merged across both columns and row 1 does not; the pass must leave both rows alike.
// "12" ends at 12, well inside the first column, so the merge goes. The twenty digits run from 2
// to 102, past the column edge at 80, so the merge stays and row 1 gets one too.
TEST(TableMeasures, AmountMergesAgreeDownAColumn)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows;
        const char* after;
    } cases[] = {
        // The merge is not needed: the amount fits its column.
        {"undone", {{"12", ""}, {"7", ""}}, "12|\n7|"},
        // The long amount needs it; the one below follows.
        {"copied", {{"12345678901234567890", ""}, {"7", ""}}, "12345678901234567890|<\n7|<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(2), {20, 20});
        b.Texts(c.rows).Merge(0, 0, 1, 2);
        b.Table().UnifyAmountMerges();
        EXPECT_EQ(CheckTable(b.Table()), "");
        // In the printed grid "<" stands for a cell joined to the one on its left and "^" for a
        // cell joined to the one above.
        EXPECT_EQ(PrintTable(b.Table()), c.after);
    }
}

TEST(TableMeasures, MergeRepairs)
{
    struct Case {
        const char* name;
        void (*setUp)(ModelFactory&, TableBuilder&);
        const char* after;
    } cases[] = {
        {"an empty vertical merge across a drawn line",
         [](ModelFactory&, TableBuilder& b) { b.Merge(0, 1, 2, 1).Borders(0, 1, BCell::kBottomBorder).Text(0, 0, "x").Text(1, 0, "y"); },
         "x|\ny|"},
        {"a horizontal merge across a drawn line",
         [](ModelFactory& f, TableBuilder& b) {
             b.Merge(0, 0, 1, 2).Borders(0, 0, BCell::kRightBorder).Text(0, 0, "ab");
             // "cd" is stored in the first cell but lies at 90, right of the line at 80, so
             // undoing the merge must also move it to the second cell.
             b.Add(0, 0, f.Phrase(u"cd", 90, 682));
             b.Text(1, 0, "y");
         },
         "ab|cd\ny|"},
        {"a word across the line keeps the merge",
         [](ModelFactory& f, TableBuilder& b) {
             b.Merge(0, 0, 1, 2).Borders(0, 0, BCell::kRightBorder);
             // The word runs from 70 to 100, over the edge at 80, so neither column could hold it
             // alone.
             b.Add(0, 0, f.Phrase(u"across", 70, 682));
             b.Text(1, 0, "y");
         },
         "across|<\ny|"},
        {"a row under an empty row moves up", [](ModelFactory&, TableBuilder& b) { b.Text(1, 0, "a"); }, "a|\n^|"},
        {"a row of its own stays", [](ModelFactory&, TableBuilder& b) { b.Texts({{"", "x"}, {"a", "y"}}); },
         "|x\na|y"},
        {"a tall word reaching into the row above moves up",
         [](ModelFactory& f, TableBuilder& b) {
             b.Texts({{"", "x"}, {"", "y"}});
             // "T" runs from 665 up to 685 and so crosses the row edge at 680.
             b.Add(1, 0, f.Phrase(u"T", 2, 665, 20));
         },
         "T|x\n^|y"},
        {"a glyph a little taller than its line's words stays in the row",
         [](ModelFactory& f, TableBuilder& b) {
             // Lines set close: the row above hangs below the top of this row's words.
             b.Texts({{"", "x"}, {"", "y"}});
             b.Add(0, 1, f.Phrase(u"q", 40, 671));
             // "T" spans 662 to 673 and overlaps "q", which ends at 671, yet it shares its bottom
             // of 662 with "y". That shared baseline keeps it in the row.
             b.Add(1, 0, f.Phrase(u"T", 2, 662, 11));
         },
         "|x\nq\nT|y"},
        {"a word set between its row's line and the row above moves up",
         [](ModelFactory& f, TableBuilder& b) {
             // As a cell spanning two rows sets it, centred: off the row's baseline.
             b.Texts({{"", "x"}, {"", "y"}});
             b.Add(0, 1, f.Phrase(u"q", 40, 671));
             // Here "T" sits at 666, four points above the bottom of "y", so no baseline ties it
             // to its row.
             b.Add(1, 0, f.Phrase(u"T", 2, 666));
         },
         "T|x\nq\n^|y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(2), {20, 20});
        c.setUp(f, b);
        // Before the repair, words may sit in cells where the default rule would not accept them;
        // the second check uses that stricter default.
        ASSERT_EQ(CheckTable(b.Table(), ContentRule::Anywhere), "");
        b.Table().RepairMerges();
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(PrintTable(b.Table()), c.after);
    }
}

} // namespace
