#pragma once
// A grid page cut into text segments on a page of its own, for the cut and merging tests.
// Paths and images added through the fixture belong to the page.
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/GridSegments.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/SubpagePrinter.h"
#include "engine/page/model/CEDOCPage.h"

#include <memory>
#include <string>
#include <vector>

namespace cut_test {

struct GridCut {
    layout_test::ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    std::unique_ptr<layout_test::GridPage> grid;
    CEDOCObList segments{10};
    CEDOCObList structures{10};
    BSubpage root;

    explicit GridCut(const std::vector<std::string>& rows)
    {
        page.pageRect = CEDOCRect(0, 792, 612, 0);
        grid = std::make_unique<layout_test::GridPage>(factory, rows);
        layout_test::MakeGridSegments(record, page, *grid, segments);
    }
    ~GridCut()
    {
        while (!segments.IsEmpty())
            delete segments.RemoveHead();
        while (!structures.IsEmpty())
            delete structures.RemoveHead();
    }
    // The page takes the object over.
    template <class T>
    T* Give(T* object, CEDOCObList& list)
    {
        factory.Release(object);
        list.AddTail(object);
        return object;
    }
    // Grid row `row` (0 at the top) in page points: its top and bottom.
    float RowTop(int row) const { return grid->pageTop - row * grid->cellHeight; }
    float ColumnLeft(int column) const { return column * grid->cellWidth; }
    CEDOCRect Area() const
    {
        CEDOCRect area;
        bool first = true;
        for (const CEDOCObList* list : {&segments, &structures})
            for (ListPosition p = list->GetHeadPosition(); p;) {
                const auto* s = static_cast<const BSegment*>(list->GetNextValue(p));
                if (first)
                    area = *s;
                else
                    area.UnionWith(*s);
                first = false;
            }
        return area;
    }
    // The tree as the cut leaves it.
    std::string Cut()
    {
        const CEDOCRect area = Area();
        root.CEDOCRect::operator=(area);
        root.Subdivide(segments, structures, page, area.top - area.bottom, true, true, area, true, false);
        return layout_test::PrintSubpages(root);
    }
};

} // namespace cut_test

namespace cut_test {

// The full-width strip over grid rows [from, to) of the node.
inline CEDOCRect RowGap(const GridCut& cut, int from, int to)
{
    return CEDOCRect(cut.root.left, cut.RowTop(from), cut.root.right, cut.RowTop(to));
}

// The segment holding the phrase with this text.
inline BSegment* SegmentWith(const CEDOCObList& segments, const char16_t* text)
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        auto* s = static_cast<BSegment*>(segments.GetNextValue(p));
        CEDOCObList phrases(10);
        s->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
        for (ListPosition q = phrases.GetHeadPosition(); q;)
            if (static_cast<CEDOCPhrase*>(phrases.GetNextValue(q))->text == text)
                return s;
    }
    return nullptr;
}

// Gives every phrase of the segment this font and size (boxes stay).
inline void Restyle(BSegment* segment, CEDOCFont* font, float size)
{
    CEDOCObList phrases(10);
    segment->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        auto* phrase = static_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
        if (font)
            phrase->font = font;
        if (size > 0)
            phrase->size = size;
    }
    if (auto* text = dynamic_cast<BTextSegment*>(segment))
        text->ComputeStatistics();
}

} // namespace cut_test
