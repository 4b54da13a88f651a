// The passes that repair the cut of a page into segments: text cut around structures,
// overlapping text merged, table pieces and small text blocks joined to structures, and
// consecutive paragraphs joined.
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/CutSupport.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>

using namespace cut_support;

namespace {

// The threshold of 0 makes this the loosest test: a share of overlap above zero is enough, where
// other calls in these passes ask for 0.5.
bool Overlaps(const CEDOCRect& a, const CEDOCRect& b)
{
    return a.OverlapsMoreThan(b, 0) != 0;
}

// The band between two segments that do not overlap vertically.
CEDOCRect GapBand(const CEDOCRect& a, const CEDOCRect& b)
{
    // The y axis points up, so the segment with the larger top is the upper one, and the band runs
    // from its bottom down to the top of the lower one. With segments at 700 to 650 and 600 to 560
    // the band is 650 to 600, as wide as both together. For segments that do overlap vertically
    // the band comes out upside down.
    const CEDOCRect& upper = a.top >= b.top ? a : b;
    const CEDOCRect& lower = a.top >= b.top ? b : a;
    return CEDOCRect(std::min(a.left, b.left), upper.bottom, std::max(a.right, b.right), lower.top);
}

// Distance between the facing edges: for segments at 700 to 650 and 600 to 560 it is 650 - 600 =
// 50. It goes negative when the two overlap vertically, so an upper limit on it then passes by
// itself.
float GapHeight(const CEDOCRect& a, const CEDOCRect& b)
{
    return std::max(a.bottom, b.bottom) - std::min(a.top, b.top);
}

// Tables do not count as obstacles here, nor do the one or two segments being joined; a null for
// the second exempts nobody more.
bool OtherStructureOverlaps(const BSubpage& subpage, const CEDOCRect& rect, const BSegment* one, const BSegment* two)
{
    for (ListPosition p = subpage.structSegments.GetHeadPosition(); p;) {
        const BSegment* s = Seg(subpage.structSegments.GetNextValue(p));
        if (s != one && s != two && Overlaps(rect, *s) && s->GetKind() != kSegmentTable)
            return true;
    }
    return false;
}

bool IsSeparatorBetween(const CEDOCPage& page, const CEDOCRect& a, const CEDOCRect& b)
{
    // The vertical gap lies between the top of the lower segment and the bottom of the upper one.
    // Across, a path must begin left of the smaller right edge and end right of the larger left
    // edge. For segments at 50 to 200 and 300 to 450 a rule from 100 to 400 passes, since 100 <
    // 200 and 400 > 300, while one from 220 to 280 does not.
    const float low = std::min(a.top, b.top), high = std::max(a.bottom, b.bottom);
    const float rights = std::min(a.right, b.right), lefts = std::max(a.left, b.left);
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        const auto* path = static_cast<const CEDOCPath*>(page.paths.GetNextValue(p));
        auto likeLine = [&]() {
            const Ends e = EndsOf(*path);
            return e.y2 <= high && e.y1 >= low && e.x1 < rights && e.x2 > lefts;
        };
        // A straight line is settled here whichever way it goes: one that is not horizontal, or
        // lies outside the gap, must not fall through to the box tests.
        if (path->kind == CEDOCPath::kStraightLine) {
            if (path->IsHorizontalLine() && likeLine())
                return true;
            continue;
        }
        // For a box it is enough that one of its horizontal edges lies in the gap, so a frame that
        // begins between the segments and encloses the lower one separates them too.
        const bool box = path->kind == CEDOCPath::kRectangle || path->kind == CEDOCPath::kFilledBox;
        if (box && ((low <= path->top && path->top <= high) || (low <= path->bottom && path->bottom <= high)) &&
            path->left < rights && path->right > lefts)
            return true;
        // A path with zero control values, no subpaths and equal start and end heights is in
        // effect a flat rule, so it gets the same test as a straight line.
        if ((box || path->kind == CEDOCPath::kGeneralPath) && path->curveControl[0] == 0 &&
            path->curveControl[1] == 0 && path->curveControl[2] == 0 && path->curveControl[3] == 0 &&
            !path->subPaths && path->y1 == path->y2 && likeLine())
            return true;
    }
    return false;
}

// A confirmed list: its lines are final, and the writers read only the lines of its items.
bool HoldsBuiltList(const BStructSegment& structure)
{
    // The demand for at least one line matters to AddBesideItsLine, which uses the nearest line
    // without testing that one was found.
    return structure.structure && structure.GetKind() == kSegmentList && !structure.lines.IsEmpty();
}

// The span of the lines' text (their measured extents, which leave out a taller marker or
// picture), within the segment's own.
void LinesBand(const BStructSegment& structure, float& top, float& bottom)
{
    // The extremes start swapped, so that the lines alone decide them. For a box from 700 to 600
    // with lines from 690 to 610, high climbs from 600 to 690 and low falls from 700 to 610.
    // Without lines high stays below low, and the caller's values are left as they are.
    float high = structure.bottom, low = structure.top;
    for (ListPosition p = structure.lines.GetHeadPosition(); p;) {
        const BHybridLine* line = static_cast<const BHybridLine*>(structure.lines.GetNextValue(p));
        high = std::max(high, line->GetTop());
        low = std::min(low, line->GetBottom());
    }
    if (high > low) {
        top = std::min(top, high);
        bottom = std::max(bottom, low);
    }
}

// Whether an object of the segment beside the structure has its middle between low and high.
bool MiddleBetween(BTextSegment& segment, const CEDOCRect& structure, float low, float high)
{
    // When the lines reach the edge of the box there is no strip between them, and the caller's
    // cut stays at the box.
    if (!(low < high))
        return false;
    for (CEDOCObject* o = segment.FirstObject(); o; o = segment.NextObject()) {
        const CEDOCConstruct* box = AsConstruct(o);
        const float middle = 0.5f * (box->top + box->bottom);
        // The object must also share some width with the structure; text standing wholly to its
        // left or right does not move the cut.
        if (middle > low && middle <= high && box->right > structure.left && box->left < structure.right)
            return true;
    }
    return false;
}

// The object joins the line whose text its middle stands beside (the nearest one), in its
// place from left to right.
void AddBesideItsLine(BStructSegment& structure, CEDOCObject* object)
{
    const CEDOCConstruct* box = AsConstruct(object);
    const float middle = 0.5f * (box->top + box->bottom);
    BHybridLine* nearest = nullptr;
    float distance = 0;
    for (ListPosition p = structure.lines.GetHeadPosition(); p;) {
        auto* line = static_cast<BHybridLine*>(structure.lines.GetNextValue(p));
        // The distance is 0 when the middle falls within the line's height, otherwise it is
        // measured to the nearer edge. On a tie the line found first is kept.
        const float d = middle > line->GetTop() ? middle - line->GetTop()
                        : middle < line->GetBottom() ? line->GetBottom() - middle : 0.0f;
        if (!nearest || d < distance) {
            nearest = line;
            distance = d;
        }
    }
    CEDOCObList& objects = nearest->objects;
    // Only in an unrotated line does the left edge give the reading order; in a rotated one the
    // object is handed to AddObject. The search passes equal left edges, so a newcomer goes behind
    // objects that start at the same place.
    ListPosition p = nearest->angle == 0 ? objects.GetHeadPosition() : nullptr;
    while (p && AsConstruct(objects.GetAtValue(p))->left <= box->left)
        objects.GetNext(p);
    if (p)
        objects.InsertBefore(p, object);
    else
        nearest->AddObject(object);
}

// Each call tallies the whole segment again, and the result may be null, so callers test it before
// they read size or angle.
const CEDOCPhrase* DominantOf(const BSegment& segment)
{
    DominantPhraseTally tally;
    TallyPhrases(segment, tally);
    return tally.Best();
}

} // namespace

// The result is true when nothing overlaps, the reverse of what the name suggests. Without an
// output list the search stops at the first hit; with one it runs to the end and appends the hits
// to what is already there, leaving them in the source list as well.
bool BWSZones::CollectOverlappingSegments(const CEDOCRect& rect, const CEDOCObList& segments,
                                          CEDOCObList* output) const
{
    bool none = true;
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        CEDOCObject* s = segments.GetNextValue(p);
        if (!Overlaps(rect, *Seg(s)))
            continue;
        none = false;
        if (!output)
            break;
        output->AddTail(s);
    }
    return none;
}

// Each text segment that overlaps a structure is trimmed at the structure's top, bottom, right and
// left in turn. The parts outside live on as text, and the objects still inside go to the
// structure. Text from 700 to 500 over a structure from 650 to 550 leaves pieces above 650 and
// below 550.
void BWSZones::CutTextAroundStructures(CEDOCObList& textSegs, const CEDOCObList& structSegs, CEDOCPage& page) const
{
    for (ListPosition z = structSegs.GetHeadPosition(); z;) {
        auto* structure = static_cast<BStructSegment*>(structSegs.GetNextValue(z));
        CEDOCObList pieces(10);
        // A built list takes no lines of its own any more: text above its first line or below
        // its last, beside a marker or picture of the list that reaches out of its lines, is cut
        // off as text; what it takes goes to the line it stands beside.
        const bool listLines = HoldsBuiltList(*structure);
        float top = structure->top, bottom = structure->bottom;
        if (listLines)
            LinesBand(*structure, top, bottom);
        for (ListPosition p = textSegs.GetHeadPosition(); p;) {
            // The position is kept before the loop moves on, so the segment can be taken out of
            // the list without disturbing the walk.
            ListPosition at = p;
            auto* s = static_cast<BTextSegment*>(textSegs.GetNextValue(p));
            if (!Overlaps(*s, *structure))
                continue;
            auto drop = [&]() {
                textSegs.RemoveAt(at);
                delete s;
            };
            // Only where text would come in beside what reaches out of the lines; elsewhere the
            // cut stays at the box.
            const float cutTop = listLines && MiddleBetween(*s, *structure, top, structure->top) ? top : structure->top;
            const float cutBottom =
                listLines && MiddleBetween(*s, *structure, structure->bottom, bottom) ? bottom : structure->bottom;
            if (cutTop < s->top) {
                pieces.AddTail(s->SplitAtEdge(2, cutTop, page));
                if (s->GetObjectCount() == 0) {
                    drop();
                    continue;
                }
            }
            // A cut shrinks the segment, and what is left may no longer touch the structure. It
            // then stays in the list as ordinary text instead of being taken in. The same holds
            // after the next two cuts.
            if (!Overlaps(*s, *structure))
                continue;
            if (cutBottom > s->bottom) {
                pieces.AddTail(s->SplitAtEdge(3, cutBottom, page));
                if (s->GetObjectCount() == 0) {
                    drop();
                    continue;
                }
            }
            if (!Overlaps(*s, *structure))
                continue;
            if (structure->right < s->right) {
                pieces.AddTail(s->SplitAtEdge(1, structure->right, page));
                if (s->GetObjectCount() == 0) {
                    drop();
                    continue;
                }
            }
            if (!Overlaps(*s, *structure))
                continue;
            // After the last cut there is no further overlap test: the remainder lies within all
            // four edges and belongs to the structure. If the cut took everything, the emptiness
            // test below leaves only the shell to delete.
            if (structure->left > s->left)
                pieces.AddTail(s->SplitAtEdge(0, structure->left, page));
            textSegs.RemoveAt(at);
            if (!s->IsEmpty()) {
                CEDOCObList texts(10);
                s->TakeObjectsBack(texts, page);
                for (ListPosition q = texts.GetHeadPosition(); q;) {
                    CEDOCObject* object = texts.GetNextValue(q);
                    if (listLines)
                        AddBesideItsLine(*structure, object);
                    else
                        structure->AddObjectToLines(object);
                }
            }
            delete s;
        }
        // The pieces are held back until the walk ends, so they are not cut again by the structure
        // that made them, but the structures that follow do see them.
        textSegs.AddTailList(pieces);
    }
}

// The list is emptied and refilled one segment at a time: a candidate that touches none of those
// already accepted is added, and any other is merged into the first one it touches and deleted.
void BWSZones::MergeOverlappingSegments(CEDOCObList& segments, CEDOCPage& page, const CEDOCRect& clipRect) const
{
    CEDOCObList pending(10);
    pending.AddTailList(segments);
    segments.RemoveAll();
    while (!pending.IsEmpty()) {
        auto* candidate = static_cast<BTextSegment*>(pending.RemoveHead());
        BTextSegment* receiver = nullptr;
        for (ListPosition p = segments.GetHeadPosition(); p && !receiver;) {
            auto* s = static_cast<BTextSegment*>(segments.GetNextValue(p));
            if (Overlaps(*s, *candidate))
                receiver = s;
        }
        if (!receiver) {
            segments.AddTail(candidate);
            continue;
        }
        receiver->MergeFrom(*candidate, page);
        delete candidate;
        // Both the accepted and the waiting segments limit the receiver. The rectangle starts
        // afresh from the clip each time because the clamp changes it in place; it must be settled
        // before the lines are built within it, and the statistics follow from the new lines.
        CEDOCObList others(10);
        Join(pending, segments, others);
        CEDOCRect rect = clipRect;
        receiver->ClampToNeighbours(others, rect);
        receiver->BuildLines(page, rect);
        receiver->ComputeStatistics();
    }
}

// One call enlarges at most one structure and returns true, since the lists it walks have changed
// by then. False means that no structure had a neighbour to take in, so repeated calls come to an
// end.
bool BWSZones::AbsorbStructureNeighbours(BSubpage& subpage, const CEDOCObList* rulePaths, CEDOCPage& page) const
{
    CEDOCObList* lists[] = {&subpage.textSegments, &subpage.structSegments, &subpage.assignedObjects};
    for (ListPosition r = subpage.structSegments.GetHeadPosition(); r;) {
        auto* structure = static_cast<BStructSegment*>(subpage.structSegments.GetNextValue(r));
        // Running text beside a chart is never one of its labels.
        const auto keepsOut = [&](const BSegment& d) {
            const auto* text = dynamic_cast<const BTextSegment*>(&d);
            // Running text is still taken in once its overlap with the chart passes the 0.5
            // threshold.
            return structure->graphicRegion && additions.graphicsLeaveNearbyText && text &&
                   text->ReadsAsRunningText(false) && !structure->OverlapsMoreThan(*text, 0.5f);
        };
        const BSegment* first = nullptr;
        for (CEDOCObList* list : lists)
            for (ListPosition p = list->GetHeadPosition(); p && !first;) {
                const BSegment* d = Seg(list->GetNextValue(p));
                if (d != structure && ProjectionsOverlap(*d, *structure, true, 0.1f) && !keepsOut(*d))
                    first = d;
            }
        if (!first)
            continue;
        CEDOCObList work(10);
        structure->TakeObjectsBack(work, page);
        // The first neighbour only lends its bounds here and stays in its list; the loop below
        // meets it again as an overlapping segment and takes its objects.
        structure->UnionWith(*first);
        // Wider bounds can reach segments that were already passed over, so the lists are walked
        // again after each growth. A segment lying within the bounds adds its objects without
        // calling for another round, and since each growth uses up a segment, the loop ends.
        for (bool widened = true; widened;) {
            widened = false;
            for (CEDOCObList* list : lists)
                for (ListPosition p = list->GetHeadPosition(); p;) {
                    ListPosition at = p;
                    BSegment* d = Seg(list->GetNextValue(p));
                    if (d == structure || !(Overlaps(*structure, *d) || ProjectionsOverlap(*d, *structure, true, 0.1f)) ||
                        keepsOut(*d))
                        continue;
                    list->RemoveAt(at);
                    d->TakeObjectsBack(work, page);
                    if (!structure->Contains(*d)) {
                        structure->UnionWith(*d);
                        widened = true;
                    }
                    delete d;
                }
        }
        // The old lines no longer fit the enlarged set of objects, so they are built anew from the
        // whole pool, and the table is then built from those lines.
        structure->framedTable = 0;
        BuildHybridLines(work, structure->lines, true, true, nullptr, false, false, false, false, additions.LineJoin());
        structure->BuildTable(false, rulePaths, page);
        return true;
    }
    return false;
}

// BuildTable gives the verdict: a result of 1 turns the structure into text, and with any other
// result it stays in its list. Graphic regions are tried only when their analysis is switched on.
bool BWSZones::ConvertTextLikeStructures(BSubpage& subpage, CEDOCObList& structSegs, const CEDOCObList* rulePaths,
                                         CEDOCPage& page, int flowMode) const
{
    for (ListPosition p = structSegs.GetHeadPosition(); p;) {
        ListPosition at = p;
        auto* structure = static_cast<BStructSegment*>(structSegs.GetNextValue(p));
        if (!(analyseGraphicRegions || !structure->graphicRegion))
            continue;
        if (structure->BuildTable(true, rulePaths, page, false, flowMode) != 1)
            continue;
        // The structure leaves its list before the neighbours are gathered, so it is not counted
        // as its own neighbour when that list is the subpage's.
        structSegs.RemoveAt(at);
        CEDOCObList segments(10);
        Join(subpage.textSegments, subpage.structSegments, segments);
        BTextSegment* text = structure->ConvertToTextSegment(page, segments, subpage);
        // A single line does not count as a paragraph. Its area moves over whole, so 1200 of
        // paragraph area becomes 1200 of other area and the sum is kept;
        // TryAbsorbTextIntoStructure later reads a positive other area as a sign of stray text.
        if (text->lineCount == 1) {
            text->otherArea += text->paragraphArea;
            text->paragraphArea = 0;
        }
        subpage.textSegments.AddTail(text);
        delete structure;
    }
    return true;
}

// Child subpages are handled first, to any depth. Each structure drops the graphics it held before
// it adopts from the two lists, so the result does not build on an earlier round.
bool BWSZones::ReadoptGraphics(const CEDOCObList& first, const CEDOCObList& second, BSubpage& subpage) const
{
    for (ListPosition p = subpage.children.GetHeadPosition(); p;)
        ReadoptGraphics(first, second, *static_cast<BSubpage*>(subpage.children.GetNextValue(p)));
    for (ListPosition p = subpage.structSegments.GetHeadPosition(); p;) {
        auto* structure = static_cast<BStructSegment*>(subpage.structSegments.GetNextValue(p));
        structure->ClearGraphics();
        structure->AdoptGraphics(first);
        structure->AdoptGraphics(second);
    }
    return true;
}

bool BWSZones::PruneEmptySegments(CEDOCObList& textSegs) const
{
    for (ListPosition p = textSegs.GetHeadPosition(); p;) {
        ListPosition at = p;
        auto* s = static_cast<BTextSegment*>(textSegs.GetNextValue(p));
        // The bounds must be refreshed before the area is judged, because cuts and moves may have
        // left them larger than the remaining text. The backdrops are then tested against the same
        // fresh bounds, and those that miss them are deleted.
        s->RecomputeBounds();
        if (!(RectArea(*s) > 0)) {
            textSegs.RemoveAt(at);
            delete s;
            continue;
        }
        for (ListPosition q = s->backdrops.GetHeadPosition(); q;) {
            ListPosition b = q;
            auto* backdrop = AsConstruct(s->backdrops.GetNextValue(q));
            if (!backdrop->IntersectWith(*s)) {
                s->backdrops.RemoveAt(b);
                delete backdrop;
            }
        }
    }
    return true;
}

// The table is the giver and the first willing structure receives it, with the given list tried
// before the subpage's own. On success the emptied table is neither unlisted nor deleted here;
// that is left to the caller.
bool BWSZones::MergeTableSegment(BStructSegment* segment, BSubpage& subpage, CEDOCObList& segments,
                                 const CEDOCObList& blockers, CEDOCPage& page) const
{
    if (segment->GetKind() != kSegmentTable)
        return false;
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        auto* receiver = static_cast<BStructSegment*>(segments.GetNextValue(p));
        if (receiver != segment && TryMergeStructSegments(segment, receiver, subpage, blockers, page))
            return true;
    }
    for (ListPosition p = subpage.structSegments.GetHeadPosition(); p;) {
        ListPosition at = p;
        auto* receiver = static_cast<BStructSegment*>(subpage.structSegments.GetNextValue(p));
        if (receiver == segment || !TryMergeStructSegments(segment, receiver, subpage, blockers, page))
            continue;
        // A receiver found in the subpage changes lists: its built structure is released, as its
        // contents have changed, and it joins the segments passed in.
        subpage.structSegments.RemoveAt(at);
        receiver->ReleaseStructure();
        segments.AddTail(receiver);
        return true;
    }
    return false;
}

// Two structures that overlap, or pass the first projection test, merge at once. Others must get
// through every refusal below and then have a small enough gap. The giver loses its objects but is
// not deleted, and on false neither structure has been changed.
bool BWSZones::TryMergeStructSegments(BStructSegment* giver, BStructSegment* receiver, BSubpage& subpage,
                                      const CEDOCObList& blockers, CEDOCPage& page) const
{
    CEDOCRect united = *giver;
    united.UnionWith(*receiver);
    bool merge = Overlaps(*giver, *receiver) || ProjectionsOverlap(*giver, *receiver, true, -1.0f);
    if (!merge) {
        // Every test here refuses alone; the costly kinds go last.
        if (giver->graphicRegion != receiver->graphicRegion || giver->framedTable || receiver->framedTable)
            return false;
        if (!ProjectionsOverlap(*giver, *receiver, false, 0.5f))
            return false;
        if (giver->GetKind() == kSegmentList || receiver->GetKind() == kSegmentList)
            return false;
        if (OtherStructureOverlaps(subpage, united, giver, receiver))
            return false;
        const CEDOCRect band = GapBand(*giver, *receiver);
        const float height = GapHeight(*giver, *receiver);
        CEDOCObList between(10);
        // True means that nothing stands between the two, and then a gap of up to 40 is bridged.
        // With text between them the gap may be 60, provided each segment in it passes the tests
        // below.
        if (CollectOverlappingSegments(band, blockers, &between)) {
            merge = height <= 40;
        } else {
            bool allPass = true;
            for (ListPosition p = between.GetHeadPosition(); p && allPass;) {
                const CEDOCObject* o = between.GetNextValue(p);
                const BSegment* w = Seg(o);
                const float width = SpanX(*w);
                // A segment in the gap must be text, lie within the band's height and be no wider
                // than the band. Sideways it may stick out by a tenth of its own width, so one 100
                // wide may reach 10 past either edge.
                allPass = band.left <= w->left + 0.1f * width && band.right >= w->right - 0.1f * width &&
                          w->top <= band.top && w->bottom >= band.bottom && width <= SpanX(band) &&
                          w->GetKind() == kSegmentText;
                const BTextSegment* t = AsText(o);
                // Paragraph text has a tighter limit: in a band 400 wide it may be at most 340
                // wide, and a single line of seven or more objects is refused whatever its width.
                if (allPass && t && t->paragraphArea > 0)
                    allPass = width <= 0.85f * SpanX(band) && !(t->lineCount == 1 && t->GetObjectCount() >= 7);
            }
            merge = allPass && height <= 60;
        }
    }
    if (!merge)
        return false;
    CEDOCObList texts(10);
    giver->TakeObjectsBack(texts, page);
    // Only the giver's objects move over; text found in the gap stays a segment of its own even
    // though the united bounds now cover it.
    for (ListPosition p = texts.GetHeadPosition(); p;)
        receiver->AddObjectToLines(texts.GetNextValue(p));
    receiver->UnionWith(*giver);
    if (giver->graphicRegion)
        receiver->graphicRegion = giver->graphicRegion;
    receiver->framedTable = 0;
    return true;
}

// Text that overlaps the structure, or passes the first projection test, is absorbed without the
// tests on size, margins and gap. Other text has to look like a small block set apart beside the
// structure. The emptied or absorbed segment is not taken off its list here.
bool BWSZones::TryAbsorbTextIntoStructure(BTextSegment* text, BStructSegment* structure, BSubpage& subpage,
                                          const CEDOCObList& blockers) const
{
    // Running text is never one of a chart's labels: beside the chart, or reaching into the area
    // its labels widened, it stays text.
    if (structure->graphicRegion && additions.graphicsLeaveNearbyText && text->ReadsAsRunningText(false) &&
        !structure->OverlapsMoreThan(*text, 0.5f))
        return false;
    const bool atOnce = Overlaps(*text, *structure) || ProjectionsOverlap(*text, *structure, true, -1.0f);
    if (!atOnce) {
        CEDOCRect united = *text;
        united.UnionWith(*structure);
        // A chart's bounds are its drawing's: text beyond them (its caption) is not one of its labels.
        if (structure->framedTable || (structure->graphicRegion && additions.graphicsLeaveNearbyText) ||
            !ProjectionsOverlap(*text, *structure, false, 0.5f))
            return false;
        // The text must be clearly the smaller of the two: beside a structure 400 wide and 90 high
        // it may be at most 300 wide and 60 high.
        if (SpanX(*text) > 0.75f * SpanX(*structure) || SpanY(*structure) < 1.5f * SpanY(*text))
            return false;
        if (structure->GetKind() == kSegmentList || OtherStructureOverlaps(subpage, united, structure, nullptr))
            return false;
        // This strip lies on the side of the text away from the structure and is 1.1 times as high
        // as the gap between them. With the text at 640 to 620 above a structure whose top is 600,
        // the gap is 20 and the strip runs from 640 up to 662. Text or a list in it is tolerated;
        // any other kind refuses the join.
        CEDOCRect far;
        if (structure->top < text->top)
            far = CEDOCRect(united.left, text->top + 1.1f * (text->bottom - structure->top), united.right, text->top);
        else
            far = CEDOCRect(united.left, text->bottom, united.right,
                            text->bottom - 1.1f * (structure->bottom - text->top));
        CEDOCObList beyond(10);
        const bool farEmpty = CollectOverlappingSegments(far, blockers, &beyond);
        for (ListPosition p = beyond.GetHeadPosition(); p;) {
            const int kind = Seg(beyond.GetNextValue(p))->GetKind();
            if (kind != kSegmentText && kind != kSegmentList)
                return false;
        }
        // The text counts as set apart in three cases: its left margin is over twice the right
        // one, it is wider than the text and the text is not below the structure, or the text has
        // other area and the strip beyond is empty. In a subpage from 0 to 600, text at 420 to 540
        // has margins of 420 and 60 and passes, as 420 > 120.
        const float leftMargin = text->left - subpage.left, rightMargin = subpage.right - text->right;
        const bool apart = leftMargin > 2 * rightMargin || (leftMargin > SpanX(*text) && structure->bottom <= text->top) ||
                           (text->otherArea > 0 && farEmpty);
        if (!apart || GapHeight(*text, *structure) > 40)
            return false;
        // Below the structure, text whose dominant size is larger than the structure's is kept
        // out. If either side has no dominant phrase, the sizes do not decide.
        if (text->top <= structure->bottom) {
            const CEDOCPhrase* s = DominantOf(*structure);
            const CEDOCPhrase* t = DominantOf(*text);
            if (s && t && s->size < t->size)
                return false;
        }
        CEDOCObList between(10);
        CollectOverlappingSegments(GapBand(*text, *structure), blockers, &between);
        for (ListPosition p = between.GetHeadPosition(); p;) {
            const BSegment* w = Seg(between.GetNextValue(p));
            // What stands between must itself be small text in the structure's columns, at most 85
            // percent of its width and half its height; a single segment that fails refuses the
            // join.
            if (!ProjectionsOverlap(*w, *structure, false, 0.5f) || SpanX(*w) > 0.85f * SpanX(*structure) ||
                SpanY(*w) > 0.5f * SpanY(*structure) || w->GetKind() != kSegmentText)
                return false;
        }
    }
    structure->AbsorbTextSegment(text);
    structure->framedTable = 0;
    return true;
}

// Neighbours in reading order are compared pair by pair. After a join the position stays on the
// grown segment, so it is tried against the next one too, and a run of several paragraphs ends up
// in the first.
bool BWSZones::JoinTextSegments(BSubpage& subpage, bool deleteJoined, CEDOCPage& page) const
{
    CEDOCObList& ordered = subpage.orderedSegments;
    // A segment left unjoined keeps its dominant phrase for the test with the one after it.
    const BSegment* known = nullptr;
    const CEDOCPhrase* knownDominant = nullptr;
    ListPosition p = ordered.GetHeadPosition();
    while (p) {
        auto* a = Seg(ordered.GetAt(p));
        ListPosition next = p;
        ordered.GetNextValue(next);
        if (!next)
            break;
        auto* b = Seg(ordered.GetAt(next));
        auto* ta = dynamic_cast<BTextSegment*>(a);
        auto* tb = dynamic_cast<BTextSegment*>(b);
        bool join = ta && tb && a->GetKind() == kSegmentText && b->GetKind() == kSegmentText &&
                    !IsSeparatorBetween(page, *a, *b);
        if (join) {
            // When a pair stays apart, its second segment becomes the first of the next pair, and
            // its phrase is reused rather than tallied again.
            const CEDOCPhrase* da = a == known ? knownDominant : DominantOf(*a);
            const CEDOCPhrase* db = DominantOf(*b);
            known = b;
            knownDominant = db;
            const float gap = a->bottom - b->top;
            // Both dominant phrases must be taller than the gap and share one angle. With a gap of
            // 10, phrases 12 high join, while one only 9 high keeps the pair apart. A missing
            // phrase raises no objection.
            if ((da && db && da->angle != db->angle) || (da && SpanY(*da) <= gap) || (db && SpanY(*db) <= gap))
                join = false;
        }
        if (join) {
            CEDOCRect united = *a;
            united.UnionWith(*b);
            CEDOCObList touching(10);
            CollectOverlappingSegments(united, ordered, &touching);
            // The two segments are in the ordered list themselves and account for the allowed
            // count of 2; a third means that the united bounds would run over another segment.
            join = touching.GetCount() <= 2;
        }
        if (!join) {
            p = next;
            continue;
        }
        // The merge changes the phrases of the first segment and may delete the second, so the
        // remembered pair no longer holds.
        known = nullptr;
        ta->MergeFrom(*tb, page);
        // The joined segment has to leave the list before the clamp, or it would hold back the
        // very segment that has just taken its text.
        ordered.RemoveAt(next);
        CEDOCRect rect = subpage;
        ta->ClampToNeighbours(ordered, rect);
        ta->BuildLines(page, rect);
        // Without deletion the segment is off the ordered list but still allocated, for use where
        // another list still holds it.
        if (deleteJoined)
            delete tb;
    }
    return true;
}
