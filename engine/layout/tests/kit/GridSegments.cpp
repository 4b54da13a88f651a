/*
 * Joins neighbouring phrases of a grid into groups with a union-find over their indexes, then
 * makes one text segment per group. Segments reach the output in the order of their first phrase.
 */
#include "engine/layout/tests/kit/GridSegments.h"

#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/page/model/CEDOCPage.h"

#include <cmath>
#include <numeric>
#include <vector>

namespace layout_test {

void MakeGridSegments(PageAnalysisRecord& record, CEDOCPage& page, const GridPage& grid, CEDOCObList& out)
{
    std::vector<CEDOCConstruct*> phrases;
    for (ListPosition p = grid.phrases.GetHeadPosition(); p;)
        phrases.push_back(static_cast<CEDOCConstruct*>(grid.phrases.GetNextValue(p)));
    std::vector<size_t> group(phrases.size());
    std::iota(group.begin(), group.end(), 0);
    auto find = [&](size_t i) {
        // Each step points i at its grandparent, which shortens the chain for later lookups. A
        // root is an index that is its own parent.
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (size_t i = 0; i < phrases.size(); ++i)
        for (size_t j = i + 1; j < phrases.size(); ++j) {
            const CEDOCConstruct& a = *phrases[i];
            const CEDOCConstruct& b = *phrases[j];
            const float rows = std::fabs(a.bottom - b.bottom);
            // On one row b follows a from left to right. With 6-point cells, one blank leaves a
            // gap of 6 and joins them; two blanks leave 12 and do not.
            const bool sameRow = rows < 0.01f && std::fabs(b.left - a.right) <= grid.cellWidth + 0.01f;
            const bool nextRow = std::fabs(rows - grid.cellHeight) < 0.01f && ProjectionsOverlap(a, b, false, -1.0f);
            if (sameRow || nextRow)
                group[find(j)] = find(i);
        }
    std::vector<BTextSegment*> segments(phrases.size(), nullptr);
    CEDOCObList made(10);
    CEDOCRect clip = page.pageRect;
    clip.Normalize();
    for (size_t i = 0; i < phrases.size(); ++i) {
        // The slot belongs to the group's root, so the first phrase met creates the segment and
        // later ones of the group find it there.
        BTextSegment*& segment = segments[find(i)];
        if (!segment) {
            segment = new BTextSegment(record, phrases[i]->left, phrases[i]->right, phrases[i]->top,
                                       phrases[i]->bottom);
            made.AddTail(segment);
        }
        segment->AddPhrase(phrases[i]);
        segment->UnionWith(*phrases[i]);
    }
    // Lines and statistics wait for this second pass because a group may still gain phrases from
    // lower rows during the first.
    for (ListPosition p = made.GetHeadPosition(); p;) {
        auto* segment = static_cast<BTextSegment*>(made.GetNextValue(p));
        segment->BuildLines(page, clip);
        segment->ComputeStatistics();
    }
    out.AddTailList(made);
}

} // namespace layout_test
