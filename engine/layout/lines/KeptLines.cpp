/*
 * Stores the result of a line build in flat arrays and makes equal lines from it later. Note or
 * Start records what the build will read, Keep copies its lines afterwards, Matches compares a
 * later list with the record, and HandOver creates new lines and empties the store. Keep appends
 * to the arrays without clearing them, so each Keep needs a Note or Start before it.
 */
#include "engine/layout/lines/KeptLines.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Whether a build may have made `line`: every field but its objects, leaders and extent is
// as a new line has it.
bool HoldsBuildFieldsOnly(const BHybridLine& line)
{
    // Compared with a default line, so the defaults are stated only in the class; a new field that
    // a build leaves alone must be added to this test.
    static const BHybridLine fresh;
    return line.ownedObjects.IsEmpty() && line.multiLine == fresh.multiLine &&
           std::memcmp(line.spare, fresh.spare, sizeof(line.spare)) == 0 &&
           line.alignmentCode == fresh.alignmentCode && line.preset == fresh.preset &&
           line.markerPhrase == fresh.markerPhrase &&
           std::equal(std::begin(line.spareFlags), std::end(line.spareFlags), std::begin(fresh.spareFlags)) &&
           line.listDepth == fresh.listDepth && line.listKind == fresh.listKind && line.itemNumber == fresh.itemNumber;
}

} // namespace

void KeptLines::Clear()
{
    lines_.clear();
    members_.clear();
    read_.clear();
    kept_ = false;
}

void KeptLines::Start(unsigned build, std::size_t count)
{
    Clear();
    build_ = build;
    read_.reserve(count);
}

void KeptLines::Note(const CEDOCObList& phrases, unsigned build)
{
    Start(build, static_cast<std::size_t>(phrases.GetCount()));
    for (ListPosition p = phrases.GetHeadPosition(); p;)
        read_.push_back(ReadOf(phrases.GetNextValue(p)));
}

void KeptLines::Keep(const BHybridLineList& lines, int leaderCount)
{
    lines_.reserve(static_cast<std::size_t>(lines.GetCount()));
    members_.reserve(read_.size());
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = static_cast<const BHybridLine*>(lines.GetNextValue(p));
        if (!HoldsBuildFieldsOnly(*line)) {
            // One such line drops the whole result, the noted reads included, so Matches then
            // fails for any list.
            Clear();
            return;
        }
        const std::size_t first = members_.size();
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            CEDOCObject* object = line->objects.GetNextValue(q);
            const int type = ObjectType(object);
            if (type != kTypePath && type != kTypeImage)
                members_.push_back(object);
        }
        // Counted after the filter: 3 phrases, 1 image and 2 leaders add 5 members, giving 3
        // objects and 5 - 3 = 2 leaders.
        const auto objects = static_cast<std::uint32_t>(members_.size() - first);
        for (ListPosition q = line->leaders.GetHeadPosition(); q;)
            members_.push_back(line->leaders.GetNextValue(q));
        lines_.push_back(Line{line->top, line->bottom, line->angle, objects,
                              static_cast<std::uint32_t>(members_.size() - first) - objects});
    }
    leaderCount_ = leaderCount;
    kept_ = true;
}

bool KeptLines::Matches(const CEDOCObList& phrases, unsigned build) const
{
    // Equal counts are settled first, so `read` cannot run past the noted entries.
    if (!Matches(build, static_cast<std::size_t>(phrases.GetCount())))
        return false;
    auto read = read_.begin();
    for (ListPosition p = phrases.GetHeadPosition(); p; ++read)
        if (!(ReadOf(phrases.GetNextValue(p)) == *read))
            return false;
    return true;
}

int KeptLines::HandOver(BHybridLineList& lines, int* leaderCount)
{
    // One pointer runs through all members, so lines, objects and leaders must be read in the
    // order Keep wrote them.
    CEDOCObject* const* member = members_.data();
    for (const Line& kept : lines_) {
        auto* line = new BHybridLine;
        for (std::uint32_t i = 0; i < kept.objects; ++i)
            line->objects.AddTail(*member++);
        for (std::uint32_t i = 0; i < kept.leaders; ++i)
            line->leaders.AddTail(*member++);
        line->top = kept.top;
        line->bottom = kept.bottom;
        line->angle = kept.angle;
        lines.AddTail(line);
    }
    if (leaderCount)
        *leaderCount = leaderCount_;
    Clear();
    // Counts the whole list, including lines it held before the call.
    return lines.GetCount();
}
