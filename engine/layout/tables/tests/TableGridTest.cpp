/*
 * Checks how lines and filled boxes drawn on a page become the rows, columns and shading of a
 * table that already holds text. TableBuilder lays out a small table, PagePaths gathers the page's
 * paths, and BTableGrid::BuildFromRulings works on both: it reshapes the table and takes the paths
 * it uses off the list. The tests then read the table through CheckTable, PrintTable or its cells,
 * and the list through its count. Three further tests call merge splitting, edge snapping and row
 * deletion directly. Y grows upwards, so a top is larger than its bottom.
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

// The page's path list owns what the grid does not use up.
struct PagePaths {
    explicit PagePaths(ModelFactory& factory) : factory(factory) {}
    ~PagePaths()
    {
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
    // The factory lets go of the path first, because the destructor above deletes whatever is
    // still listed. The path is returned so that a test can go on to set its fields.
    CEDOCPath* Add(CEDOCPath* path)
    {
        factory.Release(path);
        list.AddTail(path);
        return path;
    }
    // The four sides of a square drawn with short lines.
    void Square(float left, float bottom, float side)
    {
        Add(factory.Rule(left, bottom, left, bottom + side, 0.5f));
        Add(factory.Rule(left + side, bottom, left + side, bottom + side, 0.5f));
        Add(factory.Rule(left, bottom + side, left + side, bottom + side, 0.5f));
        Add(factory.Rule(left, bottom, left + side, bottom, 0.5f));
    }
    // The box is given as left, top, right, bottom: {60, 680, 180, 660} covers the right-hand cell
    // of the second row in the tables below.
    CEDOCPath* Fill(const CEDOCRect& box, int colour)
    {
        CEDOCPath* path = Add(factory.Box(box, true));
        path->fillColor = static_cast<uint32_t>(colour);
        return path;
    }
    // Held by reference, so the factory must outlive this struct. The draw callbacks also reach it
    // from here to make their rules.
    ModelFactory& factory;
    CEDOCObList list;
};

// Left, top, right, bottom. The two-row tables lie within 0 to 180 across and 700 to 660 down,
// which leaves 100 points below them for the fills of the later tests.
const CEDOCRect kRegion(-20, 720, 220, 560);

// The columns start as 0 to 60 and 60 to 180. A rule 1 point wide at x 120 covers 119.5 to 120.5,
// so the second column becomes three: 60 to 119.5, the rule's own, and 120.5 to 180. That makes
// four columns, and the heading above stays one cell merged across three of them.
TEST(TableGrid, RulingsAndFillsBecomeRowsColumnsAndShading)
{
    struct Case {
        const char* name;
        std::function<void(PagePaths&)> draw;
        // In PrintTable's form, where | parts the cells and < marks a cell merged into the one on
        // its left. Null leaves the text uncompared and checks only the counts.
        const char* after;
        int columns, rows, pathsLeft;
    } cases[] = {
        {"a rule under a heading splits the lower row only",
         [](PagePaths& p) { p.Add(p.factory.Rule(120, 680, 120, 660, 1)); }, "Name|Heading|<|<\nx|a||b", 4, 2, 0},
        {"a filled box on one cell shades it only", [](PagePaths& p) { p.Fill({60, 680, 180, 660}, 0xC0C0C0); },
         "Name|Heading\nx|a b", 2, 2, 0},
        {"a square of 6 points is a check box", [](PagePaths& p) { p.Square(150, 664, 6); }, "Name|Heading\nx|a b", 2,
         2, 4},
        // Each line's stroke becomes a thin column or row of its own.
        {"a square of 12 points is drawn cells", [](PagePaths& p) { p.Square(150, 664, 12); }, nullptr, 8, 8, 0},
        {"a rule 2.9 points long is too short", [](PagePaths& p) { p.Add(p.factory.Rule(10, 695, 12.9f, 695, 0.5f)); },
         "Name|Heading\nx|a b", 2, 2, 1},
        {"a rule above the text splits the row", [](PagePaths& p) { p.Add(p.factory.Rule(0, 695, 180, 695, 0.5f)); },
         "|\n|\nName|Heading\nx|a b", 2, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 60, 180}, {20, 20});
        b.Text(0, 0, "Name").Text(0, 1, "Heading").Text(1, 0, "x");
        // Two phrases share one cell, starting on either side of x 120, so a rule there has to
        // hand one to each new cell.
        b.Add(1, 1, f.Phrase(u"a", 62, 662)).Add(1, 1, f.Phrase(u"b", 130, 662));
        b.Table().charWidth = 4;
        PagePaths paths(f);
        c.draw(paths);
        BTableGrid grid(&b.Table());
        EXPECT_TRUE(grid.BuildFromRulings(paths.list, kRegion));
        EXPECT_EQ(CheckTable(b.Table()), "");
        if (c.after) {
            EXPECT_EQ(PrintTable(b.Table()), c.after);
        }
        EXPECT_EQ(b.Table().GetColumnCount(), c.columns);
        EXPECT_EQ(b.Table().GetRowCount(), c.rows);
        EXPECT_EQ(paths.list.GetCount(), c.pathsLeft);
        EXPECT_EQ(b.Table().gridBuilt, 1);
    }
}

// The fill and the rule meet in one cell. After the split the part left of the rule keeps the
// fill's colour, the rule's thin column takes the colour of the rule, and the heading row above
// stays unshaded.
TEST(TableGrid, ShadingAndBoundsFollowTheRulings)
{
    ModelFactory f;
    TableBuilder b(f, {0, 60, 180}, {20, 20});
    b.Text(0, 0, "Name").Text(1, 0, "x");
    PagePaths paths(f);
    paths.Fill({60, 680, 180, 660}, 0xC0C0C0);
    paths.Add(f.Rule(120, 680, 120, 660, 1));
    BTableGrid grid(&b.Table());
    // Stops the test on failure, since the third column read below exists only once the rule has
    // split the second.
    ASSERT_TRUE(grid.BuildFromRulings(paths.list, kRegion));
    EXPECT_EQ(CheckTable(b.Table()), "");
    EXPECT_EQ(b.Cell(1, 1)->shading, 0xC0C0C0);
    EXPECT_EQ(b.Cell(1, 2)->shading, 0); // the rule's own colour
    EXPECT_EQ(b.Cell(0, 1)->shading, BCell::kNoColour);
    EXPECT_FLOAT_EQ(b.Column(1)->GetRight(), 119.5f);
    EXPECT_FLOAT_EQ(b.Column(2)->GetRight(), 120.5f);
}

// A filled area wholly under the rule that closes the table's text holds none of it: it stays a
// drawing of the page, and no row of the table reaches down to it.
TEST(TableGrid, FillUnderTheClosingRuleStaysOnThePage)
{
    struct Case {
        const char* name;
        std::function<void(PagePaths&)> draw;
        int pathsLeft;
        // Whether the lowest row must come down to the fill's top at 640. The text rows end at
        // 660, so this takes growth of the table.
        bool reachesFill;
    } cases[] = {
        {"under a closing rule",
         [](PagePaths& p) {
             p.Add(p.factory.Rule(0, 659, 180, 659, 1));
             p.Fill({0, 640, 100, 600}, 0xCC6633);
         },
         1, false},
        {"under a closing bar",
         [](PagePaths& p) {
             // This fill covers 659.5 to 658.5, the same strip as the 1 point rule at 659 in the
             // case before, and must close the table in the same way.
             p.Fill({0, 659.5f, 180, 658.5f}, 0);
             p.Fill({0, 640, 100, 600}, 0xCC6633);
         },
         1, false},
        {"no rule between", [](PagePaths& p) { p.Fill({0, 640, 100, 600}, 0xCC6633); }, 0, true},
        {"a rule under the fill only",
         [](PagePaths& p) {
             p.Fill({0, 640, 100, 600}, 0xCC6633);
             p.Add(p.factory.Rule(0, 590, 180, 590, 1));
         },
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 60, 180}, {20, 20});
        b.Text(0, 0, "Name").Text(0, 1, "Heading").Text(1, 0, "x").Text(1, 1, "y");
        b.Table().charWidth = 4;
        PagePaths paths(f);
        c.draw(paths);
        // A temporary grid is enough, because the results are left in the table and the path list.
        ASSERT_TRUE(BTableGrid(&b.Table()).BuildFromRulings(paths.list, kRegion));
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(paths.list.GetCount(), c.pathsLeft);
        const float bottom = RowsOf(b.Table()).back()->GetBottom();
        EXPECT_EQ(bottom <= 640, c.reachesFill) << bottom;
    }
}

// A form field's drawn look is no rule or fill of the table around it.
TEST(TableGrid, AFormFieldsLookIsNoRuling)
{
    ModelFactory f;
    TableBuilder b(f, {0, 60, 180}, {20, 20});
    b.Text(0, 0, "Name").Text(0, 1, "Heading").Text(1, 0, "x");
    b.Table().charWidth = 4;
    PagePaths paths(f);
    // The same box shades the cell in the first test. Only the flag, set after the path is listed,
    // keeps it from doing so here.
    paths.Fill({60, 680, 180, 660}, 0xC0C0C0)->inFormWidget = true;
    paths.Add(f.Rule(0, 660, 180, 660, 1))->inFormWidget = true;
    // The result is true even though neither path is used: both stay listed and the table keeps
    // its two rows.
    ASSERT_TRUE(BTableGrid(&b.Table()).BuildFromRulings(paths.list, kRegion));
    EXPECT_EQ(paths.list.GetCount(), 2);
    EXPECT_EQ(b.Table().GetRowCount(), 2);
    EXPECT_EQ(b.Cell(1, 1)->shading, BCell::kNoColour);
}

TEST(TableGrid, TableWithoutRowsTouchesNothing)
{
    ModelFactory f;
    // An empty list of heights gives one column and no rows.
    TableBuilder b(f, {0, 60}, {});
    PagePaths paths(f);
    CEDOCPath* second = paths.Add(f.Rule(0, 690, 60, 690));
    CEDOCPath* first = paths.Add(f.Rule(0, 680, 60, 680));
    first->id = 1;
    second->id = 2;
    BTableGrid grid(&b.Table());
    EXPECT_FALSE(grid.BuildFromRulings(paths.list, kRegion));
    // This path was appended second but has the lower id. It ends up at the head, so the list can
    // come back in another order even when the result is false.
    EXPECT_EQ(paths.list.GetHead(), first);
    EXPECT_EQ(b.Table().GetColumnCount(), 1);
}

TEST(TableGrid, SplitsOfMergesRefuseTextAcrossTheBoundary)
{
    struct Case {
        const char* name;
        float y;
        bool split;
    } cases[] = {
        {"below the text", 681, true},
        {"through the middle third of the text", 687, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, {0, 60}, {20, 20});
        b.Text(0, 0, "Tall").Merge(0, 0, 2, 1);
        // Both rows move to the same y, so that they still meet at the boundary under test.
        b.Row(0)->SetBottom(c.y);
        b.Row(1)->SetTop(c.y);
        BTableGrid grid(&b.Table());
        EXPECT_EQ(grid.SplitVerticalMerges(b.Row(1), b.Column(0), b.Column(0), 2), c.split);
        EXPECT_EQ(CheckTable(b.Table()), "");
        // A refused split must leave the merge whole, with the lower cell still pointing to the
        // one above.
        EXPECT_EQ(b.Cell(1, 0)->mergedAbove == nullptr, c.split);
    }
}

TEST(TableGrid, SnapsRuleEndsToPhraseEdges)
{
    ModelFactory f;
    TableBuilder b(f, {0, 100}, {20});
    b.Add(0, 0, f.Phrase(u"word", 20.8f, 682)); // 20.8 .. 40.8
    std::vector<BRow*> rows{b.Row(0)};
    // An edge 0.8 away attracts the x, from either side of the phrase. At 50 the nearest edge is
    // 9.2 away and the x comes back unchanged.
    EXPECT_FLOAT_EQ(SnapToPhraseEdge(b.Row(0), 21.6f), 20.8f);
    EXPECT_FLOAT_EQ(SnapToPhraseEdge(b.Row(0), 40), 40.8f);
    EXPECT_FLOAT_EQ(SnapToPhraseEdge(b.Row(0), 50), 50);
    EXPECT_FLOAT_EQ(SnapToRowsPhraseEdge(rows, 21.6f, 1.0f), 20.8f);
    EXPECT_FLOAT_EQ(SnapToRowsPhraseEdge(rows, 30, 1.0f), 30); // the nearer edge is 9.2 away
}

} // namespace

// The first column is one cell over four rows, printed as ^ below its top. Whichever lower rows
// go, the rows that remain must still belong to it. Text in a deleted row goes with it, as "c"
// does in the last case.
TEST(TableGrid, DeletedRowsInsideASpanKeepTheSpan)
{
    struct Case {
        const char* name;
        std::vector<int> deleted;
        std::string after;
    } cases[] = {
        {"the rows between top and bottom", {1, 2}, "a|b\n^|c"},
        {"one row in the middle", {2}, "a|b\n^|\n^|c"},
        {"the bottom row", {3}, "a|b\n^|\n^|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(2), {20, 20, 20, 20});
        b.Texts({{"a", "b"}, {"", ""}, {"", ""}, {"", "c"}});
        b.Merge(0, 0, 4, 1);
        // The row pointers are gathered before the deletion, since indexes would shift as rows go.
        std::vector<BRow*> rows;
        for (int r : c.deleted)
            rows.push_back(b.Row(r));
        BTableGrid(&b.Table()).DeleteRows(rows);
        EXPECT_EQ(CheckTable(b.Table()), "");
        EXPECT_EQ(PrintTable(b.Table()), c.after);
    }
}

// A diagram of a thousand short strokes across and beside a small table: each stroke that
// applies adds rows and columns, and every rejected one is tried again after each that does.
// The grid the table may grow to is bounded, the work with it, and the table's own rule still
// applies.
TEST(TableGrid, ADiagramOfManyStrokesKeepsTheGridBounded)
{
    ModelFactory f;
    TableBuilder b(f, {0, 60, 180}, {20, 20});
    b.Text(0, 0, "Name").Text(0, 1, "Heading").Text(1, 0, "x");
    b.Table().charWidth = 4;
    PagePaths paths(f);
    // Runs along the boundary of the two rows and heads the list, ahead of the strokes.
    paths.Add(f.Rule(0, 680, 180, 680, 0.5f));
    uint32_t seed = 7;
    // A fixed seed and unsigned arithmetic that wraps on overflow give the same strokes on every
    // run. Sixteen bits of the seed are scaled to 0 to 1 and then to the range asked for.
    auto next = [&](float low, float high) {
        seed = seed * 1103515245u + 12345u;
        return low + (high - low) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 1000; ++i) {
        // The three draws are evaluated from left to right, so each value takes the same place in
        // the sequence everywhere. Lengths start at 3, just over the 2.9 found too short above.
        const float x = next(-15, 210), y = next(565, 715), length = next(3, 9);
        if (i % 2)
            paths.Add(f.Rule(x, y, x + length, y, 0.5f));
        else
            paths.Add(f.Rule(x, y, x, y + length, 0.5f));
    }
    const int before = paths.list.GetCount();
    BTableGrid grid(&b.Table());
    ASSERT_TRUE(grid.BuildFromRulings(paths.list, kRegion));
    EXPECT_EQ(CheckTable(b.Table()), "");
    // Widened before multiplying, so that a grid out of bounds gives a large number and not an
    // overflow.
    const int64_t cells = int64_t(b.Table().GetRowCount()) * b.Table().GetColumnCount();
    // Rulings stop once the grid passes 200,000 cells: the last one adds a few rows and columns.
    EXPECT_LE(cells, 210000);
    // The table starts with two rows and two columns, so more than four cells shows that it grew.
    EXPECT_GT(cells, 4);
    // The table's rule and some of the strokes are used up; the rest stay drawn.
    EXPECT_LT(paths.list.GetCount(), before);
    EXPECT_GT(paths.list.GetCount(), 0);
}
