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

} // namespace
