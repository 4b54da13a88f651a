/*
 * Tests the passes that compare rules and boxes lying near each other on a page.
 * HideRulesUnderBoxes cuts away the stretches of rules that later boxes cover, and
 * MergeRulesOnGrid joins rules that continue each other; both are judged by the text of the path
 * list they leave. List order counts as much as geometry there, since a box hides only what comes
 * before it. The cell arithmetic and the segment bounds are checked directly with plain numbers.
 */
#include "engine/layout/graphics/RuleGrids.h"
#include "engine/layout/graphics/tests/PathSheet.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using graphics_test::PathSheet;

// The range is split into 100 cells, here 2 wide: 1.99 falls in cell 0 and 100 in cell 50. Values
// at or past either end are held to 0 and 99, so the result stays within a table of 100.
TEST(GridCellIndex, EdgesAndMiddle)
{
    EXPECT_EQ(GridCellIndex(0, 0, 200), 0);
    EXPECT_EQ(GridCellIndex(-5, 0, 200), 0);
    EXPECT_EQ(GridCellIndex(200, 0, 200), 99);
    EXPECT_EQ(GridCellIndex(1e9f, 0, 200), 99);
    EXPECT_EQ(GridCellIndex(100, 0, 200), 50);
    EXPECT_EQ(GridCellIndex(1.99f, 0, 200), 0);
}

struct GridCase {
    const char* name;
    std::function<void(PathSheet&)> build;
    const char* expected;
};

TEST(HideRulesUnderBoxes, CutsRulesUnderLaterSmallBoxes)
{
    const GridCase cases[] = {
        {"vertical rule split, lower piece first",
         [](PathSheet& s) {
             s.Add(s.f.Rule(10, 100, 10, 0));
             s.Add(s.f.Box(CEDOCRect(5, 60, 15, 40), true));
         },
         "R(10,40 10,0 1) R(10,100 10,60 1) B(5,60,15,40)"},
        {"box painted before the rule",
         [](PathSheet& s) {
             s.Add(s.f.Box(CEDOCRect(5, 60, 15, 40), true));
             s.Add(s.f.Rule(10, 100, 10, 0));
         },
         "B(5,60,15,40) R(10,100 10,0 1)"},
        {"large filled box cuts nothing",
         [](PathSheet& s) {
             s.Add(s.f.Rule(10, 100, 10, 0));
             // At 20 by 20 the box leaves the rule whole, whereas the 10 by 20 box above cuts it.
             s.Add(s.f.Box(CEDOCRect(0, 60, 20, 40), true));
         },
         "R(10,100 10,0 1) B(0,60,20,40)"},
        {"vertical rule ending inside the box",
         [](PathSheet& s) {
             // Drawn upwards, but the piece left over runs from top to bottom, 40 to 0. The end at
             // 50 lies under the box, so there is no upper piece.
             s.Add(s.f.Rule(10, 0, 10, 50));
             s.Add(s.f.Box(CEDOCRect(5, 60, 15, 40), true));
         },
         "R(10,40 10,0 1) B(5,60,15,40)"},
        {"horizontal rule split, left piece first",
         [](PathSheet& s) {
             s.Add(s.f.Rule(100, 50, 0, 50));
             s.Add(s.f.Box(CEDOCRect(40, 55, 60, 45), true));
         },
         "R(0,50 40,50 1) R(60,50 100,50 1) B(40,55,60,45)"},
        {"horizontal rule wholly under the box",
         [](PathSheet& s) {
             s.Add(s.f.Rule(42, 50, 58, 50));
             s.Add(s.f.Box(CEDOCRect(40, 55, 60, 45), true));
         },
         "B(40,55,60,45)"},
        {"segment of a stroked compound, emptied compound dropped",
         [](PathSheet& s) {
             // Rules inside a stroked compound are cut too. Its only segment, 42 to 58, lies
             // within 40 to 60, and a compound with no parts left must go.
             s.Add(s.Compound({s.f.Rule(42, 50, 58, 50)}, CEDOCPath::kStroke));
             s.Add(s.f.Box(CEDOCRect(40, 55, 60, 45), true));
         },
         "B(40,55,60,45)"},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        PathSheet s;
        c.build(s);
        HideRulesUnderBoxes(s.page.paths, s.page.pageRect);
        EXPECT_EQ(s.Text(), c.expected);
    }
}

// Candidates come from the grid cells a rule itself lies in (10 points on this page), so the
// gaps below stay within one cell.
TEST(MergeRulesOnGrid, JoinsTouchingAndBridgedRules)
{
    const GridCase cases[] = {
        {"horizontal gap of 5 without a bridge",
         [](PathSheet& s) {
             // The ends at 40 and 45 share the cell from 40 to 50, so the two rules are candidates
             // and only the missing bridge keeps them apart.
             s.Add(s.f.Rule(0, 50, 40, 50));
             s.Add(s.f.Rule(45, 50, 100, 50));
         },
         "R(0,50 40,50 1) R(45,50 100,50 1)"},
        {"horizontal gap of 5 bridged by a crossing vertical rule",
         [](PathSheet& s) {
             s.Add(s.f.Rule(0, 50, 40, 50));
             // At width 6 it covers 39.5 to 45.5, which is the whole gap from 40 to 45.
             s.Add(s.f.Rule(42.5f, 60, 42.5f, 40, 6));
             s.Add(s.f.Rule(45, 50, 100, 50));
         },
         "R(0,50 100,50 1) R(42.5,60 42.5,40 6)"},
        {"horizontal gap of 0.005",
         [](PathSheet& s) {
             s.Add(s.f.Rule(0, 50, 40, 50));
             s.Add(s.f.Rule(40.005f, 50, 100, 50));
         },
         "R(0,50 100,50 1)"},
        {"horizontal gap not bridged by a filled box",
         [](PathSheet& s) {
             // Covers the gap from 40 to 45 completely, yet the rules stay apart; the upright
             // counterpart below is joined.
             s.Add(s.f.Box(CEDOCRect(39, 52, 46, 48), true));
             s.Add(s.f.Rule(0, 50, 40, 50, 2));
             s.Add(s.f.Rule(45, 50, 100, 50, 2));
         },
         "B(39,52,46,48) R(0,50 40,50 2) R(45,50 100,50 2)"},
        {"vertical gap of 5 bridged by a filled box of the stroke colour",
         [](PathSheet& s) {
             s.Add(s.f.Box(CEDOCRect(9, 57, 11, 50), true));
             s.Add(s.f.Rule(10, 100, 10, 56));
             s.Add(s.f.Rule(10, 51, 10, 0));
         },
         "B(9,57,11,50) R(10,100 10,0 1)"},
        {"vertical gap of 5 under a box of another colour",
         [](PathSheet& s) {
             s.Add(s.f.Box(CEDOCRect(9, 57, 11, 50), true))->fillColor = 0xFF;
             s.Add(s.f.Rule(10, 100, 10, 56));
             s.Add(s.f.Rule(10, 51, 10, 0));
         },
         "B(9,57,11,50) R(10,100 10,56 1) R(10,51 10,0 1)"},
        {"page-long rules bridged by a crossing rule as long",
         [](PathSheet& s) {
             s.Add(s.f.Rule(0, 500, 480, 500));
             // The crossing at 500 is far from both ends, 900 and 100, so the bridge has to be
             // found along its length.
             s.Add(s.f.Rule(482.5f, 900, 482.5f, 100, 6));
             s.Add(s.f.Rule(485, 500, 1000, 500));
         },
         "R(0,500 1000,500 1) R(482.5,900 482.5,100 6)"},
        {"vertical gap bridged by a large filled box of the stroke colour",
         [](PathSheet& s) {
             s.Add(s.f.Box(CEDOCRect(0, 300, 100, 200), true));
             s.Add(s.f.Rule(50, 500, 50, 256));
             s.Add(s.f.Rule(50, 251, 50, 0));
         },
         "B(0,300,100,200) R(50,500 50,0 1)"},
        {"stacked hairlines become one thicker rule",
         [](PathSheet& s) {
             // Widths of 0.5 at 50 and 50.5 together cover 49.75 to 50.75: one rule of width 1
             // centred on 50.25, from the leftmost start to the rightmost end.
             s.Add(s.f.Rule(10, 50, 100, 50, 0.5f));
             s.Add(s.f.Rule(10.5f, 50.5f, 100.5f, 50.5f, 0.5f));
         },
         "R(10,50.25 100.5,50.25 1)"},
        {"filled box continuing a rule of its colour is absorbed",
         [](PathSheet& s) {
             s.Add(s.f.Rule(10, 50, 100, 50, 2));
             s.Add(s.f.Box(CEDOCRect(100, 51, 110, 49), true));
         },
         "R(10,50 110,50 2)"},
        {"filled box sharing only the bottom stays",
         [](PathSheet& s) {
             s.Add(s.f.Rule(10, 50, 100, 50, 2));
             // The rule covers 49 to 51 but the box 49 to 52, so a longer rule of the same width
             // could not stand for both.
             s.Add(s.f.Box(CEDOCRect(100, 52, 110, 49), true));
         },
         "R(10,50 100,50 2) B(100,52,110,49)"},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        PathSheet s;
        c.build(s);
        int before = s.page.paths.GetCount();
        bool merged = MergeRulesOnGrid(s.page.paths, s.page.pageRect);
        EXPECT_EQ(s.Text(), c.expected);
        // The return value has to be true exactly when the list got shorter.
        EXPECT_EQ(merged, s.page.paths.GetCount() < before);
    }
}

TEST(UpdateSegmentBounds, StrokedSegmentsWidenAcrossOnly)
{
    layout_test::ModelFactory f;
    CEDOCPath* p = f.Rule(10, 50, 100, 50, 2);
    UpdateSegmentBounds(p, CEDOCPath::kStroke, 0);
    EXPECT_TRUE(p->IsEqual(CEDOCRect(10, 51, 100, 49)));
    // With no width of its own the segment takes the third argument: 4 gives 2 to each side, 52 to
    // 48.
    p->lineWidth = 0;
    UpdateSegmentBounds(p, CEDOCPath::kStroke, 4);
    EXPECT_TRUE(p->IsEqual(CEDOCRect(10, 52, 100, 48)));
    // A fill has no stroke to widen it, so the box of a level segment has no height.
    UpdateSegmentBounds(p, CEDOCPath::kFillNonZero, 4);
    EXPECT_TRUE(p->IsEqual(CEDOCRect(10, 50, 100, 50)));
}

} // namespace
