/*
 * Checks how cells settle on left or right alignment and how that decision shapes the column
 * edges. AnalyzeAlignment fills vote counts in the cells; AlignColumnEdges reads such counts to
 * choose the one edge two neighbouring columns share, so in a real run the votes have to be there
 * first. The edge tests write votes or column bounds by hand to reach a given case directly. The
 * last test covers the edges recorded when affixes are split off a whole table.
 */
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/layout/tests/kit/TablePrinter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace layout_test;

namespace {

TEST(TableAlignment, CellsVoteForTheEdgeTheyShare)
{
    struct Case {
        const char* name;
        std::function<void(ModelFactory&, TableBuilder&)> set;
        std::vector<std::vector<int>> codes; // strict alignment codes, -1 for an empty cell
    } cases[] = {
        {"words left, amounts right",
         [](ModelFactory&, TableBuilder& b) {
             b.Text(0, 0, "Cash").Text(1, 0, "Stock").Text(2, 0, "Bonds");
             b.TextRight(0, 1, "1,234").TextRight(1, 1, "56").TextRight(2, 1, "7,890");
         },
         {{0, 1}, {0, 1}, {0, 1}}},
        {"a lone value goes right in the word phase",
         [](ModelFactory&, TableBuilder& b) { b.Text(0, 0, "Cash").Text(1, 1, "12"); }, {{0, -1}, {-1, 1}, {-1, -1}}},
        {"a form field stands left",
         [](ModelFactory& f, TableBuilder& b) {
             // The field is expected to stay left (0) although both values below it end at the
             // right edge, so it does not follow the majority of its column.
             b.Add(0, 1, f.FormField(1, {100, 695, 150, 685})).TextRight(1, 1, "7").TextRight(2, 1, "8");
         },
         {{-1, 0}, {-1, 1}, {-1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 60, 160}, {20, 20, 20});
        c.set(f, b);
        b.Table().AnalyzeAlignment();
        EXPECT_EQ(CheckTable(b.Table()), "");
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 2; ++k) {
                const BCell* cell = b.Cell(r, k);
                // Emptiness is tested first, so an empty cell shows as -1 and is never asked for a
                // code. The loops read three rows of two entries, and each codes table must supply
                // them all.
                EXPECT_EQ(cell->IsEmpty(true, true) ? -1 : cell->GetAlignmentCode(true), c.codes[r][k])
                    << "cell " << r << "," << k;
            }
    }
}

TEST(TableAlignment, VotesCountAlignedCellsOfTheColumn)
{
    ModelFactory f;
    TableBuilder b(f, {0, 60, 160}, {20, 20, 20});
    b.TextRight(0, 1, "1,234").TextRight(1, 1, "56").TextRight(2, 1, "7,890").Text(0, 0, "Cash");
    b.Table().AnalyzeAlignment();
    // The cell carries the count for its whole column and not just its own vote: three
    // right-aligned amounts give 3.
    EXPECT_EQ(b.Cell(0, 1)->rightVotes, 3);
    EXPECT_EQ(b.Cell(0, 1)->CountVotedColumnCells(1), 3);
    EXPECT_EQ(b.Cell(0, 1)->CountVotedColumnCells(0), 0);
    // Rows 1 and 2 of this column are empty and do not count, which leaves only Cash.
    EXPECT_EQ(b.Cell(0, 0)->CountVotedColumnCells(0), 1);
}

TEST(TableAlignment, NeighbouringColumnsShareOneEdge)
{
    // How the shared edge comes about: an overlap is halved whatever the votes, (105 + 95) / 2 =
    // 100. Left-aligned content beside right-aligned content is parted midway between the phrases,
    // (20 + 130) / 2 = 75. If only one side has such content, the edge moves away from it to the
    // other column's bound, 100 or 60. Otherwise the gap between the columns is halved, (60 + 100)
    // / 2 = 80.
    struct Case {
        const char* name;
        float aRight, bLeft;
        int aCode, bCode; // -1: an empty column
        float edge;
    } cases[] = {
        {"overlapping columns meet in the middle", 105, 95, 0, 1, 100},
        {"a gap between left and right aligned content", 60, 100, 0, 1, 75},
        {"only the left column aligned left", 60, 100, 0, -1, 100},
        {"only the right column aligned right", 60, 100, -1, 1, 60},
        {"neither", 60, 100, 1, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 60, 100, 200}, {20});
        // The middle column is only a gap; columns 0 and 2 hold the content.
        b.Table().MergeColumnPair(b.Column(1), b.Column(2));
        // The merge leaves two columns, so index 1 now means the right-hand one. Setting the
        // bounds by hand makes the overlap or gap that the case needs.
        b.Column(0)->SetRight(c.aRight);
        b.Column(1)->SetLeft(c.bLeft);
        // One vote written straight into the cell stands in for an AnalyzeAlignment run; code 0
        // raises the left count and code 1 the right.
        if (c.aCode >= 0) {
            b.Add(0, 0, f.Phrase(u"ab", 10, 682)); // 10 .. 20
            (c.aCode == 0 ? b.Cell(0, 0)->leftVotes : b.Cell(0, 0)->rightVotes) = 1;
        }
        if (c.bCode >= 0) {
            b.Add(0, 1, f.Phrase(u"cd", 130, 682)); // 130 .. 140
            (c.bCode == 0 ? b.Cell(0, 1)->leftVotes : b.Cell(0, 1)->rightVotes) = 1;
        }
        b.Table().AlignColumnEdges();
        EXPECT_FLOAT_EQ(b.Column(0)->GetRight(), c.edge);
        EXPECT_FLOAT_EQ(b.Column(1)->GetLeft(), c.edge);
    }
}

TEST(TableAlignment, OverlappingColumnsKeepTheirOrder)
{
    // Columns the analysis lets reach over their neighbours, or stand out of order: the edges
    // still run left to right and no column's width is negative.
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> columns;
    } cases[] = {
        {"a wide column holding the next two", {{72, 88}, {150, 495}, {222, 296}, {279, 296}, {314, 495}}},
        {"a column left of the one before it", {{0, 100}, {150, 300}, {120, 140}, {160, 200}}},
        {"the last column inside the one before it", {{0, 300}, {100, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        std::vector<float> edges;
        // A table of n columns needs n + 1 edges, hence the <=. The even steps of 10 are only a
        // start, since the case's own bounds replace them below.
        for (size_t i = 0; i <= c.columns.size(); ++i)
            edges.push_back(static_cast<float>(i) * 10);
        TableBuilder b(f, edges, {20});
        for (size_t i = 0; i < c.columns.size(); ++i) {
            b.Column(static_cast<int>(i))->SetLeft(c.columns[i].first);
            b.Column(static_cast<int>(i))->SetRight(c.columns[i].second);
        }
        b.Table().AlignColumnEdges();
        float previous = c.columns.front().first;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const BColumn* column = b.Column(static_cast<int>(i));
            // Only the order is checked, not exact positions: columns may touch or shrink to zero
            // width, but none may start before the previous one ends.
            EXPECT_GE(column->GetLeft(), previous) << "column " << i;
            EXPECT_GE(column->GetRight(), column->GetLeft()) << "column " << i;
            previous = column->GetRight();
        }
        // The outer left edge has no neighbour to share with, so it must come through unchanged.
        EXPECT_FLOAT_EQ(b.Column(0)->GetLeft(), c.columns.front().first);
    }
}

TEST(TableAlignment, AffixesSplitWithTheirEdges)
{
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        const char* after;
        float first, second, trailing;
    } cases[] = {
        {"dollar prefixes and bracket suffixes", {"$1,234", "$56", "(78)"}, "|{$}1,234\n|{$}56\n|(78{)}", 65, 65, 92},
        {"no affixes", {"1,234", "56", "78"}, "|1,234\n|56\n|78", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 60, 160}, std::vector<float>(c.cells.size(), 20));
        for (size_t r = 0; r < c.cells.size(); ++r)
            b.Text(static_cast<int>(r), 1, c.cells[r]);
        b.Table().SplitColumnAffixes(u"$", u"", u")", true);
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(PrintTable(b.Table()), c.after);
        const BColumn* column = b.Column(1);
        // An edge of -1 says the column has no affix of that kind, as in the second case, where
        // the cells hold bare numbers.
        EXPECT_FLOAT_EQ(column->firstAffixRight, c.first);
        EXPECT_FLOAT_EQ(column->secondAffixRight, c.second);
        EXPECT_FLOAT_EQ(column->trailingAffixLeft, c.trailing);
        // Column 0 is empty and has to keep -1 in both cases, although the split is called on the
        // whole table.
        EXPECT_FLOAT_EQ(b.Column(0)->firstAffixRight, -1);
    }
}

} // namespace
