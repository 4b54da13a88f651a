#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/toolbox/RulingCandidates.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using layout_test::ModelFactory;

TEST(CollectRulingCandidates, KeepsTheGridTouchingTheTable)
{
    ModelFactory f;
    const CEDOCRect region(0, 200, 200, 0);
    const CEDOCRect table(50, 150, 150, 50);
    CEDOCObList paths(10);
    CEDOCPath* ruleInTable = f.Rule(50, 100, 170, 100);
    CEDOCPath* crossing = f.Rule(160, 40, 160, 160);   // joins through the rule it crosses
    CEDOCPath* outside = f.Rule(170, 195, 260, 195);    // reaches out of the region
    CEDOCPath* outsideGrid = f.Rule(190, 185, 190, 199); // crosses only the outside rule
    CEDOCPath* box = f.Box(CEDOCRect(60, 140, 90, 120), true);
    CEDOCPath* white = f.Rule(50, 60, 150, 60);
    white->strokeColor = 0xFFFFFF;
    CEDOCPath* dashed = f.Rule(50, 70, 150, 70);
    dashed->lineStyle = 1;
    CEDOCPath* lone = f.Rule(10, 10, 40, 10);            // inside, in no grid
    for (CEDOCPath* p : {ruleInTable, crossing, outside, outsideGrid, box, white, dashed, lone})
        paths.AddTail(p);
    CEDOCObList output(10);
    CollectRulingCandidates(paths, output, region, table);
    std::vector<CEDOCObject*> kept;
    for (ListPosition p = output.GetHeadPosition(); p;)
        kept.push_back(output.GetNextValue(p));
    EXPECT_EQ(kept, (std::vector<CEDOCObject*>{ruleInTable, crossing, box, lone}));
}

// Long chains of crossing strokes, one reaching the table and one reaching in from outside the
// region: the first joins the grid link by link, the second is cut off link by link, however
// long they are and in whatever order the page lists them.
TEST(CollectRulingCandidates, ChainsOfCrossingStrokesJoinOrAreCutOffWhole)
{
    ModelFactory f;
    const CEDOCRect region(0, 2000, 2000, 0);
    const CEDOCRect table(0, 40, 40, 0);
    CEDOCObList paths(10);
    // A staircase of strokes about points stepping by (2, 2) times `step`, across and upright
    // by turns: each crosses the one before it.
    auto staircase = [&](float x, float y, float step, int count, std::vector<CEDOCObject*>& made) {
        for (int i = 0; i < count; ++i) {
            const float px = x + 2 * step * i, py = y + 2 * step * i;
            made.push_back(i % 2 ? f.Rule(px, py - 3, px, py + 3, 1) : f.Rule(px - 3, py, px + 3, py, 1));
        }
    };
    std::vector<CEDOCObject*> joined, cut;
    staircase(20, 20, 1, 400, joined);
    cut.push_back(f.Rule(1990, 1000, 2100, 1000, 1));   // reaches out of the region
    staircase(1995, 1000, -1, 300, cut);
    // Listed last link first, so that no pass over the list in its order finds the whole chain.
    for (auto it = joined.rbegin(); it != joined.rend(); ++it)
        paths.AddTail(*it);
    for (auto it = cut.rbegin(); it != cut.rend(); ++it)
        paths.AddTail(*it);
    CEDOCObList output(10);
    CollectRulingCandidates(paths, output, region, table);
    std::vector<CEDOCObject*> kept;
    for (ListPosition p = output.GetHeadPosition(); p;)
        kept.push_back(output.GetNextValue(p));
    EXPECT_EQ(kept, std::vector<CEDOCObject*>(joined.rbegin(), joined.rend()));
}

} // namespace
