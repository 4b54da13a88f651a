/*
 * Turns the analysed zone groups of a page, and its separate list of positioned segments, into
 * flat exported records appended to the caller's vector. For groups, overlaps are first removed in
 * the boxes themselves, from group to column to segment, and only then are the bounds copied into
 * records. Within a column, stacked item-text segments are folded into one record. Positioned
 * segments skip both steps and keep their bounds as they stand.
 */
#include "engine/api/ZoneRecords.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/layout/tables/BTable.h"
#include "engine/page/model/CEDOCObGroup.h"

#include <algorithm>

namespace tideconv {
namespace {

// Boxes have y growing upward (top >= bottom).
void CutTo(CEDOCRect& box, const CEDOCRect& limit)
{
    box.left = std::max(box.left, limit.left);
    box.right = std::min(box.right, limit.right);
    box.top = std::min(box.top, limit.top);
    box.bottom = std::max(box.bottom, limit.bottom);
}

// Boxes that only touch or lie apart stay unchanged. With upper.bottom 500 and lower.top 510, both
// edges become 505.
void MeetVertically(CEDOCRect& upper, CEDOCRect& lower)
{
    if (lower.top > upper.bottom) {
        const float middle = (lower.top + upper.bottom) / 2;
        lower.top = middle;
        upper.bottom = middle;
    }
}

void RemoveOverlaps(std::list<CEDOCObGroupList*>& groups)
{
    for (auto g = groups.begin(); g != groups.end(); ++g) {
        // Neighbouring groups are settled before this group's columns are cut, because the columns
        // are clipped to the group's final bounds. Its top was already settled on the previous
        // pass.
        if (auto next = std::next(g); next != groups.end())
            MeetVertically((*g)->bounds, (*next)->bounds);
        std::list<CEDOCObGroup*>& columns = (*g)->groups;
        for (auto c = columns.begin(); c != columns.end(); ++c) {
            CutTo((*c)->bounds, (*g)->bounds);
            // The column's right edge must be final before its segments are clipped to it below.
            // The next column is cut to the group on its own pass.
            if (auto next = std::next(c); next != columns.end() && (*next)->bounds.left < (*c)->bounds.right) {
                const float middle = ((*next)->bounds.left + (*c)->bounds.right) / 2;
                (*next)->bounds.left = middle;
                (*c)->bounds.right = middle;
            }
            for (ListPosition p = (*c)->objects.GetHeadPosition(); p;) {
                auto* segment = static_cast<BSegment*>((*c)->objects.GetNextValue(p));
                CutTo(*segment, (*c)->bounds);
                // GetNextValue has already moved p on, so p is the following segment's position,
                // or null after the last one.
                if (p)
                    MeetVertically(*segment, *static_cast<BSegment*>((*c)->objects.GetAtValue(p)));
            }
        }
    }
}

CPIZONE RecordOf(const CEDOCRect& box, int page)
{
    // Zeroed fields matter: a segment kind that no later branch handles is exported as type 0 with
    // no flags.
    CPIZONE record{};
    record.x0 = box.left;
    record.x1 = box.right;
    record.y0 = box.top;
    record.y1 = box.bottom;
    record.page = page;
    return record;
}

bool IsParagraphKind(int kind)
{
    return kind == kSegmentText || kind == kSegmentStandalone || kind == kSegmentContents;
}

} // namespace

std::vector<bool> LinkStackedStructureSegments(const std::vector<const BSegment*>& segments)
{
    // The first segment has no predecessor, so its mark stays false; an empty column gives an
    // empty result.
    std::vector<bool> continues(segments.size(), false);
    for (size_t i = 1; i < segments.size(); ++i) {
        const BSegment& previous = *segments[i - 1];
        const BSegment& segment = *segments[i];
        // The comparisons are strict, so sharing an edge is not overlap: 50..200 above 200..300
        // does not link.
        continues[i] = previous.GetKind() == kSegmentStandalone && segment.GetKind() == kSegmentStandalone &&
                       segment.right > previous.left && segment.left < previous.right;
    }
    return continues;
}

void AppendSegmentZoneRecords(std::list<CEDOCObGroupList*>& groups, std::vector<CPIZONE>& records, int page)
{
    RemoveOverlaps(groups);
    for (const CEDOCObGroupList* group : groups)
        for (const CEDOCObGroup* column : group->groups) {
            std::vector<const BSegment*> segments;
            for (ListPosition p = column->objects.GetHeadPosition(); p;)
                segments.push_back(static_cast<const BSegment*>(column->objects.GetNextValue(p)));
            const std::vector<bool> continues = LinkStackedStructureSegments(segments);
            for (size_t i = 0; i < segments.size(); ++i) {
                const BSegment& segment = *segments[i];
                CPIZONE record = RecordOf(segment, page);
                const int kind = segment.GetKind();
                if (IsParagraphKind(kind)) {
                    CEDOCRect box = segment;
                    // Advancing i here makes the outer loop resume after the merged run. Each mark
                    // compares a segment with its direct predecessor, not with the box grown so
                    // far.
                    while (i + 1 < segments.size() && continues[i + 1] && segments[i + 1]->GetKind() == kind) {
                        ++i;
                        const BSegment& more = *segments[i];
                        // A segment without objects is still absorbed into the run, but its bounds
                        // do not widen the box.
                        if (more.GetObjectCount() > 0)
                            box.Set(std::min(box.left, more.left), std::max(box.top, more.top),
                                    std::max(box.right, more.right), std::min(box.bottom, more.bottom));
                    }
                    record = RecordOf(box, page);
                    // Item text and contents share type 4; flag 0x2 tells them apart.
                    record.type = kind == kSegmentText ? 0 : 4;
                    if (kind == kSegmentContents)
                        record.flags |= 0x2;
                } else if (kind == kSegmentList) {
                    record.type = 3;
                } else if (kind == kSegmentTable) {
                    record.type = 1;
                    // The cast gives null for a missing structure or one of another class, and the
                    // flag then stays clear.
                    if (const auto* table = dynamic_cast<const BTable*>(segment.GetStructure()); table && table->fromRuledRegion)
                        record.flags |= 0x1;
                }
                records.push_back(record);
            }
        }
}

void AppendObjectZoneRecords(const CEDOCObList& segments, std::vector<CPIZONE>& records, int page)
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        CPIZONE record = RecordOf(*static_cast<const BSegment*>(segments.GetNextValue(p)), page);
        record.type = 5;
        records.push_back(record);
    }
}

} // namespace tideconv
