/*
 * Prepares one page for the RTF page writer and holds helpers for its segments, graphics and
 * bookmarks. PreparePage is the driver: it detects the zones, ties the page's bookmarks to
 * objects, fits and assembles the zones, joins turned phrases and last writes the margins into the
 * shared PageContext. Zone detection feeds the later steps, so it must come first and succeed. The
 * other functions pass graphics to a segment or back to the page, and work out the band and side
 * limits of each segment. Page coordinates grow upward, while the context's top and bottom values
 * are measured down from the page's top edge.
 */
#include "engine/rtf/pageprep/PagePreparation.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/layout/toolbox/RectIndex.h"
#include "engine/page/model/CEDOCBookmark.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PageContext.h"
#include "engine/rtf/zones/PageZones.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// Caps the top margin, and equally the room left between bottomBound and the page's lower edge.
constexpr float kMostMargin = 72;

// Works on a copy, so page.pageRect keeps its edges as stored, even if they are swapped.
CEDOCRect UprightPageRect(const CEDOCPage& page)
{
    CEDOCRect rect = page.pageRect;
    rect.Normalize();
    return rect;
}

} // namespace

// Returns 1 on success and also when the settings ask for no preparation, in which case nothing is
// touched. Any other value is DetectPageZones' own result, passed on before the page box,
// bookmarks or margins are set.
int PreparePage(CEDOCPage& page, const ConversionSettings& settings, PageContext& context, PageZones& zones,
                bool rightToLeft, const CEDOCObList* headerBand, const CEDOCBookmark* outline,
                BookmarkAnchors* anchors, const PageFormatTables* tables)
{
    if (!(settings.flags & kConvPostProcess) || !(settings.flags & kConvPreparePage))
        return 1;
    // Both tables must be present, or neither is filled.
    if (tables && tables->fonts && tables->colours)
        RegisterPhraseFormats(page.phrases, *tables->fonts, *tables->colours);
    context.rightToLeft = rightToLeft;
    // The flag is only ever switched on here; a value the caller set beforehand survives.
    if (settings.flags & kConvHeaderBand)
        zones.takeHeaderBand = true;
    const int detected = DetectPageZones(page, settings, rightToLeft, 0, zones);
    if (detected != 1)
        return detected;
    const CEDOCRect pageRect = UprightPageRect(page);
    // The context's box starts at 0,0 whatever the page's own origin, so only the page's size
    // carries over.
    context.pageBox.Set(0, 0, pageRect.Width(), pageRect.Height());
    if (outline) {
        // Fills context.bookmarks, which the next call drains again: what stays in it afterwards
        // found no object to stand on.
        CollectPageBookmarks(*outline, settings.currentPage, context.bookmarks);
        BookmarkAnchors found = AnchorPageBookmarks(zones.groups, page, context);
        if (anchors)
            *anchors = std::move(found);
    }
    FitLayoutBoxes(zones.groups, zones.positioned, &zones.headerBand, pageRect);
    AssemblePage(page, zones, settings);
    MergeRotatedPhrases(zones.skewed);
    // A header band given by the caller wins over the one found on this page, so the page can
    // count as having a header without one of its own.
    ComputeMargins(zones.groups, context, page, headerBand ? headerBand : &zones.headerBand);
    return 1;
}

// Takes the outermost edges of all groups, relative to the page. With no groups the start values
// fall through to the defaults: left 0, right the full width, top 72 and bottom the height less
// 72.
void ComputeMargins(const std::list<CEDOCObGroupList*>& groups, PageContext& context, const CEDOCPage& page,
                    const CEDOCObList* headerBand)
{
    const CEDOCRect pageRect = UprightPageRect(page);
    const float width = pageRect.Width();
    const float height = pageRect.Height();
    constexpr float kFar = std::numeric_limits<float>::max();
    float left = kFar, right = -kFar, top = kFar, bottom = -kFar;
    for (const CEDOCObGroupList* group : groups) {
        left = std::min(left, group->bounds.left - pageRect.left);
        right = std::max(right, group->bounds.right - pageRect.left);
        // On a page with its top at 792, a group from 700 down to 100 gives a top of 92 and a
        // bottom of 692; the clamps below turn these into 72 and 720.
        top = std::min(top, pageRect.top - group->bounds.top);
        bottom = std::max(bottom, pageRect.top - group->bounds.bottom);
    }
    // A side edge outside the page is replaced by the page's own edge, not clamped to the nearest
    // one.
    context.leftMargin = (left < 0 || left > width) ? 0 : left;
    context.rightBound = (right < 0 || right > width) ? width : right;
    context.topMargin = std::clamp(top, 0.0f, kMostMargin);
    context.bottomBound = std::clamp(bottom, height - kMostMargin, height);
    context.hasHeader = headerBand && !headerBand->IsEmpty();
    if (context.hasHeader) {
        const auto* first = dynamic_cast<const CEDOCRect*>(headerBand->GetHead());
        // Page coordinates grow upward from a box that need not start at 0, so the distance
        // down to the header is taken from the page's own top edge.
        const float firstTop = first ? first->top : pageRect.top;
        context.headerDistance = std::max(0.0f, pageRect.top - firstTop);
    }
}

// Lowers the page's bottom edge where the last group ends less than 10 above it. With the page
// ending at 0 and the group at 4, the edge moves to -6.
void KeepRoomBelowLastGroup(const std::list<CEDOCObGroupList*>& groups, CEDOCPage& page)
{
    if (groups.empty())
        return;
    const float groupBottom = groups.back()->bounds.bottom;
    // The stored box may be upside down, so the reference picks whichever field holds the lower
    // edge and the change is written there.
    float& pageBottom = page.pageRect.bottom <= page.pageRect.top ? page.pageRect.bottom : page.pageRect.top;
    if (groupBottom < pageBottom + 10)
        pageBottom = groupBottom - 10;
}

// Empties the working list. Each object goes to the head of its list, so the returned ones stand
// before those already there, in reverse of their working order. Whatever is not a path goes to
// the images.
void ReturnGraphicsToPage(CEDOCObList& working, CEDOCPage& page)
{
    while (!working.IsEmpty()) {
        CEDOCObject* object = working.RemoveHead();
        auto* construct = dynamic_cast<CEDOCConstruct*>(object);
        (construct && construct->GetType() == CEDOCPath::kType ? page.paths : page.images).AddHead(object);
    }
}

// Moves graphics from the working list to the target in two steps: first those whose position fits
// the region, then those lying under a graphic already taken. Objects that are not constructs stay
// behind.
void AssignGraphicsToSegment(CEDOCObList& working, float rightBoundary, float lowerLimit, const CEDOCRect& region,
                             CEDOCObList& target)
{
    std::vector<CEDOCConstruct*> moved;
    for (auto position = working.GetTailPosition(); position;) {
        // GetPrev steps the position on, so the object's own place is kept for RemoveAt.
        auto current = position;
        auto* object = dynamic_cast<CEDOCConstruct*>(working.GetPrev(position));
        // The middle decides on the right side: with a boundary of 300, a graphic from 250 to 330
        // (middle 290) is taken and one from 250 to 370 (middle 310) is not. The top must lie
        // between lowerLimit and the region's top; the graphic's bottom is not tested.
        if (!object || object->left < region.left || object->top > region.top || object->top < lowerLimit ||
            (object->left + object->right) / 2 > rightBoundary)
            continue;
        moved.push_back(object);
        working.RemoveAt(current);
    }
    // Whatever is drawn over a taken graphic before it belongs with it. The rest of the list
    // is indexed by place, so a page of many graphics costs no pass over all of them per take.
    if (!moved.empty() && !working.IsEmpty()) {
        // These three run in parallel: the number the index hands back is the place in each of
        // them.
        std::vector<CEDOCConstruct*> rest;
        std::vector<ListPosition> places;
        std::vector<CEDOCRect> boxes;
        for (auto position = working.GetHeadPosition(); position;) {
            auto current = position;
            if (auto* object = dynamic_cast<CEDOCConstruct*>(working.GetNext(position))) {
                rest.push_back(object);
                places.push_back(current);
                boxes.push_back(*object);
            }
        }
        RectIndex index(std::move(boxes));
        std::vector<char> taken(rest.size(), 0);
        std::vector<int> near;
        // The list grows while it is walked, so what lies under a newly taken graphic is looked
        // for in turn. The loop counts by index because push_back may move the vector's storage.
        for (size_t next = 0; next < moved.size(); ++next) {
            const CEDOCConstruct* over = moved[next];
            near.clear();
            index.ForEachNear(*over, [&](int at) {
                const CEDOCConstruct* object = rest[static_cast<size_t>(at)];
                // The index only narrows the search; this test decides. The lower or equal id
                // keeps out graphics drawn later.
                if (!taken[static_cast<size_t>(at)] && object->id <= over->id && object->OverlapsHorizontally(over) &&
                    object->OverlapsVertically(over))
                    near.push_back(at);
            });
            // In list order, as a walk down the list would find them.
            std::sort(near.begin(), near.end());
            for (int at : near) {
                taken[static_cast<size_t>(at)] = 1;
                moved.push_back(rest[static_cast<size_t>(at)]);
                working.RemoveAt(places[static_cast<size_t>(at)]);
            }
        }
    }
    for (CEDOCConstruct* object : moved)
        target.AddTail(object);
    // Sorts the whole target, including what it held before the call, back into drawing order.
    SortObjectsById(target);
}

// Gives one full-width band per object, in the order of groups, columns and objects. A band
// reaches from the bottom of what stands above to the top of what stands below, so neighbours
// share the gap: for segments 700 to 600 and 500 to 400, the first band ends at 500 and the second
// starts at 600.
std::vector<CEDOCRect> SegmentBands(const std::list<CEDOCObGroupList*>& groups, const CEDOCRect& pageRect)
{
    std::vector<CEDOCRect> bands;
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        const float groupAbove = group == groups.begin() ? pageRect.top : (*std::prev(group))->bounds.bottom;
        const float groupBelow = std::next(group) == groups.end() ? pageRect.bottom : (*std::next(group))->bounds.top;
        for (const CEDOCObGroup* column : (*group)->groups) {
            float above = groupAbove;
            for (auto position = column->objects.GetHeadPosition(); position;) {
                const auto* segment = dynamic_cast<const CEDOCRect*>(column->objects.GetNext(position));
                const auto* next = position ? dynamic_cast<const CEDOCRect*>(column->objects.GetAtValue(position)) : nullptr;
                float below = next ? next->top : groupBelow;
                // A column may hold stacks side by side, one after the other: a neighbour that
                // lies beside the segment, not above or below it, bounds nothing, and the band
                // it would give stands away from the segment, which squeezes its table rows.
                if (segment && above <= segment->bottom)
                    above = groupAbove;
                // Take a stack of 700 to 600 and 500 to 400, followed by one beside it of 700 to
                // 600. The second segment's next top, 700, is not below it, so it gets groupBelow;
                // the third's above, 400, is under its bottom, so it gets groupAbove.
                if (segment && next && below >= segment->top)
                    below = groupBelow;
                bands.emplace_back(pageRect.left, above, pageRect.right, below);
                if (segment)
                    above = segment->bottom;
            }
        }
    }
    return bands;
}

// Only narrows the band, and only for blocks wholly above or below the segment that share some of
// its width. For a segment from 500 to 400, a block topping out at 300 lifts the band's bottom to
// at least 301.
void KeepBandOffBlocks(CEDOCRect& band, const CEDOCRect& segment, const CEDOCObList& positioned)
{
    for (auto position = positioned.GetHeadPosition(); position;) {
        const auto* block = dynamic_cast<const CEDOCRect*>(positioned.GetNextValue(position));
        if (!block || !block->OverlapsHorizontally(&segment))
            continue;
        if (block->top <= segment.bottom)
            band.bottom = std::max(band.bottom, block->top + 1);
        else if (block->bottom >= segment.top)
            band.top = std::min(band.top, block->bottom - 1);
    }
}

// Unlike KeepBandOffBlocks, this also counts blocks that overlap the segment in height. For a
// segment from 500 to 400, a block from 520 to 450 pulls the band's top down to 449, inside the
// segment.
void KeepFittingBandOffBlocks(CEDOCRect& band, const CEDOCRect& segment, const CEDOCObList& positioned)
{
    for (auto position = positioned.GetHeadPosition(); position;) {
        const auto* block = dynamic_cast<const CEDOCRect*>(positioned.GetNextValue(position));
        if (!block || !block->OverlapsHorizontally(&segment))
            continue;
        if (block->bottom > segment.bottom)
            band.top = std::min(band.top, block->bottom - 1);
        if (block->top < segment.top)
            band.bottom = std::max(band.bottom, block->top + 1);
    }
}

// Gives one pair of left and right limits per object, in the same order as SegmentBands; -1 means
// no limit. At most one side is set: it starts at the column's edge and moves inward to the
// nearest rule or enclosing box.
std::vector<std::pair<float, float>> ComputeSegmentLimits(const std::list<CEDOCObGroupList*>& groups,
                                                          const CEDOCObList& graphics)
{
    std::vector<std::pair<float, float>> limits;
    for (const CEDOCObGroupList* group : groups) {
        for (const CEDOCObGroup* column : group->groups) {
            for (auto position = column->objects.GetHeadPosition(); position;) {
                const auto* segment = dynamic_cast<const BSegment*>(column->objects.GetNextValue(position));
                float left = -1, right = -1;
                if (segment && !segment->GetStructure() && !segment->reserved && segment->GetKind() != kSegmentNothing &&
                    segment->GetKind() != kSegmentGraphic) {
                    const int align = segment->alignFlags;
                    // Bits 0x1 and 0x8, or none of the low four, choose the right side, even when
                    // 0x2 is set too. With 0x4 alone both limits stay -1, and the loop over the
                    // graphics never starts.
                    const bool toRight = (align & 0x9) || (align & 0xF) == 0;
                    if (toRight)
                        right = column->bounds.right;
                    else if (align & 0x2)
                        left = column->bounds.left;
                    float& limit = toRight ? right : left;
                    for (auto at = graphics.GetHeadPosition(); at && limit >= 0;) {
                        const auto* path = dynamic_cast<const CEDOCPath*>(graphics.GetNextValue(at));
                        if (!path)
                            continue;
                        // A vertical rule counts only if it shares some height with the segment
                        // and stands on or beyond its edge. For a segment ending at 300 in a
                        // column ending at 500, a rule at 420 brings the right limit to 420.
                        if (path->IsVerticalLine()) {
                            if (!(segment->bottom < path->top && segment->top > path->bottom))
                                continue;
                            if (toRight && path->left < right && path->left >= segment->right)
                                right = path->left;
                            else if (!toRight && path->right > left && path->right <= segment->left)
                                left = path->right;
                        } else if ((path->kind == CEDOCPath::kRectangle || path->kind == CEDOCPath::kFilledBox) &&
                                   path->Contains(*segment)) {
                            if (toRight && path->right < right)
                                right = path->right;
                            else if (!toRight && path->left > left)
                                left = path->left;
                        }
                    }
                }
                // Skipped objects get their pair too, so that places in the result match places in
                // the columns.
                limits.emplace_back(left, right);
            }
        }
    }
    return limits;
}

// Appends the outline's own entries, not copies, in outline order. The root is walked but never
// added itself.
void CollectPageBookmarks(const CEDOCBookmark& root, int pageIndex, CEDOCObList& into)
{
    // A deep outline is walked without recursion.
    std::vector<const CEDOCBookmark*> pending{&root};
    while (!pending.empty()) {
        const CEDOCBookmark* entry = pending.back();
        pending.pop_back();
        if (entry != &root && entry->page == pageIndex)
            into.AddTail(const_cast<CEDOCBookmark*>(entry));
        // Children are pushed last to first, so the first comes off the stack first and parents
        // precede their children.
        for (auto position = entry->children.GetTailPosition(); position;)
            if (const auto* child = dynamic_cast<const CEDOCBookmark*>(entry->children.GetPrev(position)))
                pending.push_back(child);
    }
}

// Ties each bookmark to the nearest object found in the segments and removes it from
// context.bookmarks. The anchors hold plain pointers to those objects, so they are good only while
// the objects live.
BookmarkAnchors AnchorPageBookmarks(const std::list<CEDOCObGroupList*>& groups, const CEDOCPage& page,
                                    PageContext& context)
{
    BookmarkAnchors anchors;
    std::vector<const CEDOCConstruct*> firsts, others;
    for (const CEDOCObGroupList* group : groups)
        for (const CEDOCObGroup* column : group->groups)
            for (auto position = column->objects.GetHeadPosition(); position;) {
                const auto* segment = dynamic_cast<const BSegment*>(column->objects.GetNextValue(position));
                if (!segment)
                    continue;
                CEDOCObList objects;
                // One list serves all four kinds, so the objects arrive together.
                segment->CollectObjectsByType(&objects, &objects, &objects, &objects);
                for (auto at = objects.GetHeadPosition(); at;) {
                    // Must be asked before GetNextValue moves the position on.
                    const bool first = at == objects.GetHeadPosition();
                    if (const auto* object = dynamic_cast<const CEDOCConstruct*>(objects.GetNextValue(at)))
                        (first ? firsts : others).push_back(object);
                }
            }
    const CEDOCRect pageRect = UprightPageRect(page);
    CEDOCObList left;
    while (!context.bookmarks.IsEmpty()) {
        auto* bookmark = dynamic_cast<CEDOCBookmark*>(context.bookmarks.RemoveHead());
        if (!bookmark)
            continue;
        // A coordinate of 0 or less counts as not given and falls back to the page's left or top
        // edge.
        const float x = bookmark->left <= 0 ? pageRect.left : static_cast<float>(bookmark->left);
        const float y = bookmark->top <= 0 ? pageRect.top : static_cast<float>(bookmark->top);
        struct Candidate {
            const CEDOCConstruct* object = nullptr;
            bool reaches = false;
            float dy = 0, dx = 0;
        };
        auto measure = [&](const CEDOCConstruct* object) {
            // An object reaches when part of it lies right of and below the target point.
            // Distances are squared, which spares the sign and keeps their order.
            return Candidate{object, x < object->right && y > object->bottom, (object->top - y) * (object->top - y),
                             (object->left - x) * (object->left - x)};
        };
        Candidate best;
        for (const CEDOCConstruct* object : firsts) {
            const Candidate c = measure(object);
            // Among segment openers, reaching comes first, then the height difference, and the
            // sideways one only breaks ties.
            if (!best.object || (c.reaches && !best.reaches) ||
                (c.reaches == best.reaches && (c.dy < best.dy || (c.dy == best.dy && c.dx < best.dx))))
                best = c;
        }
        for (const CEDOCConstruct* object : others) {
            const Candidate c = measure(object);
            // Other objects must be at least as near in both directions: against a best of dy 4
            // and dx 9, one with dy 1 and dx 16 loses although it is closer in height.
            if (!best.object || (c.reaches && !best.reaches) ||
                (c.reaches == best.reaches && c.dy <= best.dy && c.dx <= best.dx))
                best = c;
        }
        if (best.object)
            anchors.emplace_back(best.object, bookmark);
        else
            left.AddTail(bookmark);
    }
    context.bookmarks.AddTailList(left);
    return anchors;
}

// The sort is stable, so equal ids keep their order; objects without an id count as -1 and come
// first.
void SortObjectsById(CEDOCObList& objects)
{
    std::vector<CEDOCObject*> items;
    items.reserve(static_cast<size_t>(objects.GetCount()));
    while (!objects.IsEmpty())
        items.push_back(objects.RemoveHead());
    auto idOf = [](const CEDOCObject* object) {
        const auto* node = dynamic_cast<const CEDOCNode*>(object);
        return node ? node->id : -1;
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const CEDOCObject* a, const CEDOCObject* b) { return idOf(a) < idOf(b); });
    for (CEDOCObject* item : items)
        objects.AddTail(item);
}

// Only white and no colour are told apart. No colour is invisible on white, and white is invisible
// on white or on no colour; any other pair counts as visible.
bool IsColorVisibleOn(uint32_t a, uint32_t b)
{
    if (a == kNoColor && b == kWhite)
        return false;
    if (a != kWhite)
        return true;
    return b != kNoColor && b != kWhite;
}

// Extends the path's line to the box's left and right edges and compares its heights there with
// the top and bottom. A null path gives false.
bool PathCrossesBox(const CEDOCPath* path)
{
    if (!path)
        return false;
    const float x1 = path->x1, y1 = path->y1, x2 = path->x2, y2 = path->y2;
    // A vertical line has no slope; it is drawn as one that does not run down to the right.
    if (x1 == x2)
        return true;
    const float slope = (y1 - y2) / (x1 - x2);
    const float intercept = y1 - slope * x1;
    const bool aboveLeft = slope * path->left + intercept > path->top;
    const bool belowRight = slope * path->right + intercept <= path->bottom;
    // The two returns are exact opposites, so the order of the end points matters. In a box from 0
    // to 10 both ways, the line from (0,10) to (10,0) has slope -1 and intercept 10: aboveLeft is
    // false, belowRight true, and the result is false. With its ends swapped it gives true.
    if ((slope >= 0 && x1 < x2) || (slope < 0 && x1 >= x2))
        return !aboveLeft && belowRight;
    return aboveLeft || !belowRight;
}
