#include "engine/layout/toolbox/RulingCandidates.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPath.h"

#include <algorithm>
#include <vector>

namespace {

// Straight segments whose style bit 0x1 is set are never rules (dashed strokes).
constexpr int kNotARule = 0x1;

bool IsRuleSegment(const CEDOCPath& path)
{
    return path.kind == CEDOCPath::kStraightLine && !(path.lineStyle & kNotARule);
}

bool Contains(const std::vector<CEDOCPath*>& set, const CEDOCPath* path)
{
    return std::find(set.begin(), set.end(), path) != set.end();
}

// A segment crosses a member of the other orientation when it covers part of its box.
bool CrossesAny(const CEDOCPath& segment, const std::vector<CEDOCPath*>& set)
{
    for (const CEDOCPath* member : set)
        if ((segment.IsHorizontalLine() != 0) != (member->IsHorizontalLine() != 0) &&
            segment.OverlapsMoreThan(*member, 0.0f))
            return true;
    return false;
}

} // namespace

void CollectRulingCandidates(const CEDOCObList& paths, CEDOCObList& output, const CEDOCRect& region,
                             const CEDOCRect& table)
{
    std::vector<CEDOCPath*> inside;
    std::vector<CEDOCPath*> outside;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        CEDOCObject* object = paths.GetNextValue(p);
        if (ObjectType(object) != kTypePath)
            continue;
        auto* path = static_cast<CEDOCPath*>(object);
        if (path->strokeColor == 0xFFFFFF || path->subPaths || path->inFormWidget)
            continue;
        if (IsRuleSegment(*path)) {
            if (region.Contains(*path)) {
                output.AddTail(path);
                if (table.OverlapsMoreThan(*path, 0.0f))
                    inside.push_back(path);
            } else {
                outside.push_back(path);
            }
        } else if ((path->paintFlags & (CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd)) &&
                   (path->kind == CEDOCPath::kRectangle || path->kind == CEDOCPath::kFilledBox) &&
                   region.Contains(*path)) {
            output.AddTail(path);
        }
    }
    // Grow the grid that touches the table.
    for (ListPosition p = output.GetHeadPosition(); p;) {
        auto* path = static_cast<CEDOCPath*>(output.GetNextValue(p));
        if (IsRuleSegment(*path) && !Contains(inside, path) && CrossesAny(*path, inside)) {
            inside.push_back(path);
            p = output.GetHeadPosition();
        }
    }
    // Cut off the grids that reach in from outside the region.
    for (ListPosition p = output.GetHeadPosition(); p;) {
        ListPosition at = p;
        auto* path = static_cast<CEDOCPath*>(output.GetNextValue(p));
        if (IsRuleSegment(*path) && !Contains(inside, path) && CrossesAny(*path, outside)) {
            outside.push_back(path);
            output.RemoveAt(at);
            p = output.GetHeadPosition();
        }
    }
}
