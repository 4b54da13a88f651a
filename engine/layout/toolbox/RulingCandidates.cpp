#include "engine/layout/toolbox/RulingCandidates.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPath.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// Straight segments whose style bit 0x1 is set are never rules (dashed strokes).
constexpr int kNotARule = 0x1;

bool IsRuleSegment(const CEDOCPath& path)
{
    return path.kind == CEDOCPath::kStraightLine && !(path.lineStyle & kNotARule);
}

// A segment crosses a member of the other orientation when it covers part of its box.
bool Crosses(const CEDOCPath& segment, const CEDOCPath& member)
{
    return (segment.IsHorizontalLine() != 0) != (member.IsHorizontalLine() != 0) &&
           segment.OverlapsMoreThan(member, 0.0f);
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
    // Grow the grid that touches the table: every rule that crosses one of it, and so on. Each
    // member is compared once with the rules not yet taken, so a page of thousands of strokes
    // stays quick.
    std::unordered_set<const CEDOCPath*> taken(inside.begin(), inside.end());
    std::vector<CEDOCPath*> open;
    for (ListPosition p = output.GetHeadPosition(); p;) {
        auto* path = static_cast<CEDOCPath*>(output.GetNextValue(p));
        if (IsRuleSegment(*path) && !taken.count(path))
            open.push_back(path);
    }
    for (size_t next = 0; next < inside.size() && !open.empty(); ++next) {
        const CEDOCPath& member = *inside[next];
        size_t kept = 0;
        for (CEDOCPath* path : open) {
            if (Crosses(*path, member)) {
                taken.insert(path);
                inside.push_back(path);
            } else {
                open[kept++] = path;
            }
        }
        open.resize(kept);
    }
    // Cut off the grids that reach in from outside the region: the rules not of the table's
    // grid that cross one from outside, and those that cross them.
    std::unordered_set<const CEDOCPath*> cut;
    for (size_t next = 0; next < outside.size() && !open.empty(); ++next) {
        const CEDOCPath& member = *outside[next];
        size_t kept = 0;
        for (CEDOCPath* path : open) {
            if (Crosses(*path, member)) {
                cut.insert(path);
                outside.push_back(path);
            } else {
                open[kept++] = path;
            }
        }
        open.resize(kept);
    }
    if (cut.empty())
        return;
    for (ListPosition p = output.GetHeadPosition(); p;) {
        const ListPosition at = p;
        if (cut.count(static_cast<CEDOCPath*>(output.GetNextValue(p))))
            output.RemoveAt(at);
    }
}
