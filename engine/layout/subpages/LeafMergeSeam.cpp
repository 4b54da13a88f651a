/*
 * Refreshes the graphics that structure segments hold throughout a subpage tree, and weeds out
 * text segments and backdrops whose boxes have no area. Both jobs change the segments and lists
 * handed in, in place. The pruning deletes what it unlinks, so a caller must keep no pointer to a
 * text segment or backdrop across that call.
 */
#include "engine/layout/subpages/LeafMergeSeam.h"

#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"

namespace leaf_merge {

void CutTextAroundStructures(const BWSZones&, CEDOCObList&, CEDOCObList&, CEDOCPage&)
{
}

bool AbsorbStructureNeighbours(const BWSZones&, BSubpage&, CEDOCObList&, CEDOCPage&)
{
    return false;
}

bool ConvertTextLikeStructures(const BWSZones&, BSubpage&, CEDOCObList&, CEDOCObList&, CEDOCPage&, int)
{
    return true;
}

bool ReadoptGraphics(const BWSZones& zones, const CEDOCObList& first, const CEDOCObList& second, BSubpage& node)
{
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        ReadoptGraphics(zones, first, second, *static_cast<BSubpage*>(node.children.GetNextValue(p)));
    for (ListPosition p = node.structSegments.GetHeadPosition(); p;) {
        auto* segment = static_cast<BStructSegment*>(node.structSegments.GetNextValue(p));
        // Clearing first makes the pass repeatable: each run rebuilds the adopted graphics from
        // the two lists instead of adding to those of the run before.
        segment->ClearGraphics();
        segment->AdoptGraphics(first);
        segment->AdoptGraphics(second);
    }
    return true;
}

bool PruneEmptySegments(const BWSZones&, CEDOCObList& textSegments)
{
    for (ListPosition p = textSegments.GetHeadPosition(); p;) {
        // GetNextValue moves p on, so the element's own position is kept here for RemoveAt, and
        // the walk goes on from the next one.
        const ListPosition at = p;
        auto* segment = static_cast<BTextSegment*>(textSegments.GetNextValue(p));
        // The box must be fresh before it is used twice below: for the area test and as the clip
        // for the backdrops.
        segment->RecomputeBounds();
        if (segment->Area() <= 0) {
            textSegments.RemoveAt(at);
            delete segment;
            continue;
        }
        for (ListPosition q = segment->backdrops.GetHeadPosition(); q;) {
            const ListPosition backdropAt = q;
            auto* backdrop = static_cast<CEDOCConstruct*>(segment->backdrops.GetNextValue(q));
            backdrop->IntersectWith(*segment);
            if (backdrop->Area() <= 0) {
                segment->backdrops.RemoveAt(backdropAt);
                delete backdrop;
            }
        }
    }
    return true;
}

bool MergeTableSegment(const BWSZones&, BStructSegment&, BSubpage&, CEDOCObList&, CEDOCObList&, CEDOCPage&)
{
    return false;
}

bool TryMergeStructSegments(const BWSZones&, BStructSegment&, BStructSegment&, BSubpage&, CEDOCObList&, CEDOCPage&)
{
    return false;
}

bool TryAbsorbTextIntoStructure(const BWSZones&, BTextSegment&, BStructSegment&, BSubpage&, CEDOCObList&)
{
    return false;
}

bool JoinTextSegments(const BWSZones&, BSubpage&, bool, CEDOCPage&)
{
    return true;
}

} // namespace leaf_merge
