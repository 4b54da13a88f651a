/*
 * Keeps the clip in force in two forms that have to move together: the context's working path,
 * with its rectangle and list of clip paths, and the clip region. Saving pushes a copy of the
 * working path on the object stack; restoring pops it, takes it over, rebuilds the region from it
 * and leaves a marker on the page. Code here that changes the list also updates clipListParts,
 * because that figure is the price of the next copy. Clip state must be started first, which
 * saving and restoring see to themselves.
 */
#include "engine/page/paint/ClipState.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/paint/PathGeometry.h"
#include "engine/page/paint/PathPainter.h"
#include "engine/page/path/OrelPath.h"

#include <limits>
#include <vector>

namespace {

// The cost of copying a clip list: one for each entry plus one for each of its direct parts. Two
// entries with 3 and 0 parts cost 5.
int64_t PartsOf(const CEDOCObList* list)
{
    int64_t parts = 0;
    if (!list)
        return 0;
    ListPosition pos = list->GetHeadPosition();
    while (pos) {
        auto* entry = static_cast<const CEDOCPath*>(list->GetNextValue(pos));
        parts += 1 + (entry && entry->subPaths ? entry->subPaths->GetCount() : 0);
    }
    return parts;
}

// Deletes the entries as well as the list, and clears the caller's pointer so that it does not
// dangle.
void DeleteList(CEDOCObList*& list)
{
    if (!list)
        return;
    while (!list->IsEmpty())
        delete list->RemoveHead();
    delete list;
    list = nullptr;
}

platform::Region RegionOfRect(const CEDOCRect& r)
{
    return platform::Region::FromRect(CutToInt(r.left), CutToInt(r.top), CutToInt(r.right), CutToInt(r.bottom));
}

// A copy of the working path, its list included while the allowance lasts.
template <class T, class... Extra>
T* CopyWorkingPath(ExtractionContext& context, Extra... extra)
{
    PaintState& budget = context.paintState;
    CEDOCPath& working = context.workingPath;
    // With an allowance of 10 and a list of 4 parts, two copies bring it to 2 and the third goes
    // without the list. The allowance then stays at 2, so a shorter list can still be copied
    // later.
    if (budget.clipListParts <= budget.clipCopies) {
        budget.clipCopies -= budget.clipListParts;
        return new T(working, extra...);
    }
    // The copy is made with the list detached, so that the list itself is never copied.
    CEDOCObList* list = working.subPaths;
    working.subPaths = nullptr;
    T* copy = nullptr;
    try {
        copy = new T(working, extra...);
    } catch (...) {
        // The list goes back before the exception leaves; otherwise the working path would lose
        // its clip paths and nothing would own them.
        working.subPaths = list;
        throw;
    }
    working.subPaths = list;
    return copy;
}

} // namespace

CEDOCPath* CopyClipInForce(ExtractionContext& context)
{
    return CopyWorkingPath<CEDOCPath>(context);
}

void AppendToClipList(ExtractionContext& context, const CEDOCPath& clipPath)
{
    auto copy = std::make_unique<CEDOCPath>(clipPath);
    delete copy->clipPath;
    copy->clipPath = nullptr;
    CEDOCPath& working = context.workingPath;
    if (!working.subPaths)
        working.subPaths = new CEDOCObList(10);
    working.subPaths->AddTail(copy.get());
    // Adds what PartsOf would count for this entry, so the list need not be walked again. It reads
    // the copy, which belongs to the list from here on.
    context.paintState.clipListParts += 1 + (copy->subPaths ? copy->subPaths->GetCount() : 0);
    copy.release();
}

void StartClipState(ExtractionContext& context)
{
    // Later calls must do nothing, or they would widen a clip already narrowed back to the page.
    if (context.paintState.clipStarted)
        return;
    context.paintState.clipStarted = true;
    const CEDOCRect& pageRect = context.Page()->pageRect;
    context.workingPath.CEDOCRect::operator=(pageRect);
    if (context.clipRegion.IsEmpty())
        context.clipRegion = RegionOfRect(pageRect);
}

void SaveClip(ExtractionContext& context)
{
    StartClipState(context);
    std::unique_ptr<CDocRegion> saved(CopyWorkingPath<CDocRegion>(context, uint32_t{0xFFFFFF}));
    // RestoreClip casts stack entries to CEDOCPath without a check, so whatever is pushed here
    // must derive from it.
    context.objectStack.AddTail(saved.get());
    saved.release();
}

// An empty clip path puts the clip back to the whole page and adds no marker. Otherwise the saved
// state is popped and taken over, and a marker with its rectangle follows. A Q with a clip path
// but nothing on the stack leaves the clip as it is.
void RestoreClip(OrelPath& clipPath, ExtractionContext& context)
{
    StartClipState(context);
    CEDOCPath& working = context.workingPath;
    const CEDOCRect& pageRect = context.Page()->pageRect;
    if (clipPath.SegmentCount() == 0) {
        // The state its q saved is dropped too, so that every q's entry leaves with its Q: left
        // on the stack, such entries would pile up over a page of q/Q pairs and a later Q could
        // restore one of them in place of its own.
        if (!context.objectStack.IsEmpty())
            delete context.objectStack.RemoveTail();
        DeleteList(working.subPaths);
        context.paintState.clipListParts = 0;
        working.CEDOCRect::operator=(pageRect);
        context.clipRegion = RegionOfRect(pageRect);
        return;
    }
    if (context.objectStack.IsEmpty())
        return;
    std::unique_ptr<CEDOCPath> saved(static_cast<CEDOCPath*>(context.objectStack.RemoveTail()));
    DeleteList(working.subPaths);
    TakeOverPath(working, *saved);
    // Counted afresh, since the saved copy may have been made without its list; the cost is then
    // 0.
    context.paintState.clipListParts = PartsOf(working.subPaths);
    if (working.subPaths && !working.subPaths->IsEmpty()) {
        // The region is shaped by the newest entry of the list alone; with no entries the restored
        // rectangle gives it.
        if (auto region = RegionFromPath(*static_cast<CEDOCPath*>(working.subPaths->GetTail()), context))
            context.clipRegion = std::move(*region);
    } else {
        context.clipRegion = RegionOfRect(working);
    }

    // Every marker is counted like a painted path, so a page of many Q's stops at the limit too.
    if ((context.imageLimit >= 0 && context.pathCounter > context.imageLimit) ||
        context.pathCounter == std::numeric_limits<int>::max())
        return;
    auto marker = MakeClipMarker(*saved, clipPath.paintMode);
    marker->clipReset = clipPath.clipReset;
    marker->id = context.objectCounter++;
    // With an imageLimit of 5, a marker is still added at a count of 5 and raises it to 6, after
    // which no more are. The test against the int maximum keeps this increment from overflowing,
    // and a negative limit means none.
    marker->phraseIndex = ++context.pathCounter;
    context.Page()->paths.AddTail(marker.get());
    marker.release();
}

std::unique_ptr<CEDOCPath> MakeClipMarker(const CEDOCRect& rect, int clipMode)
{
    auto marker = std::make_unique<CEDOCPath>();
    marker->CEDOCRect::operator=(rect);
    marker->kind = CEDOCPath::kGeneralPath;
    auto part = std::make_unique<CEDOCPath>();
    part->CEDOCRect::operator=(rect);
    part->segmentStyle = CEDOCPath::kRectangleSegment;
    part->kind = CEDOCPath::kGeneralPath;
    // Any mode without the non-zero bit counts as even-odd, 0 included. Marker and part carry the
    // same flag.
    part->paintFlags = (clipMode & kPaintClipNonZero) ? CEDOCPath::kClipNonZero : CEDOCPath::kClipEvenOdd;
    marker->paintFlags = part->paintFlags;
    marker->subPaths = new CEDOCObList(10);
    marker->subPaths->AddTail(part.get());
    part.release();
    return marker;
}

// Collects the parts into polygons. Each line or curve adds its start point, as its end is
// normally the next one's start, and a curve adds its two control points as plain corners. Lines
// (0,0) to (10,0), (10,0) to (10,10) and (10,10) to (0,0) give three points and one count of 3.
std::optional<platform::Region> RegionFromPath(const CEDOCPath& path, ExtractionContext& context)
{
    if (!path.subPaths)
        return std::nullopt;
    std::vector<platform::RegionPoint> points;
    // The size of each polygon, in the order its points stand in `points`. After the last close()
    // the sizes add up to the number of points.
    std::vector<int> counts;
    int open = 0;  // points of the polygon being collected
    auto close = [&] {
        // Keeps empty polygons out, so close() may be called at any time.
        if (open > 0)
            counts.push_back(open);
        open = 0;
    };
    auto add = [&](float x, float y) {
        points.push_back({CutToInt(x), CutToInt(y)});
        ++open;
    };
    bool haveEnd = false;
    float endX = 0, endY = 0;
    ListPosition pos = path.subPaths->GetHeadPosition();
    while (pos) {
        auto* part = static_cast<const CEDOCPath*>(path.subPaths->GetNextValue(pos));
        if (!part)
            continue;
        // Tested before each part. A part adds at most four points, so collecting stops soon after
        // the limit is passed.
        if (points.size() > platform::Region::kMaxPoints)
            return std::nullopt;
        if (part->segmentStyle == CEDOCPath::kRectangleSegment) {
            // A rectangle is always a polygon of its own, so whatever was being collected is
            // closed first.
            close();
            add(part->left, part->top);
            add(part->left, part->bottom);
            add(part->right, part->bottom);
            add(part->right, part->top);
            close();
            continue;
        }
        const bool curve = part->segmentStyle == CEDOCPath::kCurve;
        if (!curve && part->segmentStyle != CEDOCPath::kLine)
            continue;
        // A jump between segments starts a new polygon. The exact coordinates are compared, before
        // they are cut to integers.
        if (haveEnd && (part->x1 != endX || part->y1 != endY))
            close();
        add(part->x1, part->y1);
        if (curve) {
            add(part->curveControl[0], part->curveControl[1]);
            add(part->curveControl[2], part->curveControl[3]);
        }
        haveEnd = true;
        endX = part->x2;
        endY = part->y2;
    }
    if (haveEnd && !points.empty()) {
        const platform::RegionPoint last{CutToInt(endX), CutToInt(endY)};
        // The last segment has no successor to supply its end, so it is added here unless it falls
        // on the first point, as in the triangle above.
        if (last.x != points.front().x || last.y != points.front().y) {
            points.push_back(last);
            ++open;
        }
    }
    close();
    // A path without the even-odd flag, one with no clip flag included, is filled by the winding
    // rule.
    const auto rule = (path.paintFlags & CEDOCPath::kClipEvenOdd) ? platform::FillRule::Alternate
                                                                   : platform::FillRule::Winding;
    return platform::Region::FromPolygons(points, counts, rule, &context.paintState.regionWork);
}
