// The tests and limits that the zone passes ask before they cut or merge.
#include "engine/layout/subpages/BWSZones.h"

#include "engine/layout/lines/BLineBase.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Answers questions about paragraphs, tables and free space, mostly without changing what it looks
// at; TakeNearestSegment and MarkEdgeRow are the ones that act on their input. Limits around a
// zone are found by walking the subpage tree and narrowing one rect passed by reference, so
// results build up across nodes. ComputeFrameLimits, ClipRangeInFrame and LongestFreeSpan take
// elements out of the list they are given, so callers pass a list they can spare. Y grows upwards,
// so an object above a zone has a bottom larger than the zone's top.
const CEDOCConstruct* At(const CEDOCObList& list, ListPosition& p)
{
    return AsConstruct(list.GetNextValue(p));
}

bool HasFourStops(const CEDOCPhrase& phrase)
{
    // Four units in a row take in one of every fourth unit: only around a stop there is
    // the run measured.
    const char16_t* text = phrase.text.GetBuffer();
    const int length = phrase.text.GetLength();
    // Looks at indexes 3, 7, 11 and so on. In "Name....12" index 3 is a letter, index 7 is a stop,
    // and counting back over 6, 5 and 4 gives the run of 4. Texts under four units skip the loop.
    for (int i = 3; i < length; i += 4) {
        if (text[i] != u'.')
            continue;
        int run = 1;
        for (int j = i - 1; j >= 0 && text[j] == u'.' && run < 4; --j)
            ++run;
        for (int j = i + 1; j < length && text[j] == u'.' && run < 4; ++j)
            ++run;
        if (run >= 4)
            return true;
    }
    return false;
}

float Reach(const CEDOCRect& rect)
{
    // A third of the width but at least 75: a width of 300 gives 100, a width of 150 gives 75.
    return std::max(75.0f, rect.Width() / 3);
}

void AllObjects(const BSegment& segment, CEDOCObList& out)
{
    segment.CollectObjectsByType(&out, &out, &out, &out);
}

// Whether two of the fields, one after the other, lie within 50 points of each other across and
// share a left or a right side.
template <class Fields>
bool AnyAlignedPair(const Fields& fields)
{
    for (auto p = fields.begin(); p != fields.end(); ++p) {
        const CEDOCConstruct* a = *p;
        for (auto q = std::next(p); q != fields.end(); ++q) {
            const CEDOCConstruct* b = *q;
            // The same object listed twice is not a pair.
            if (a == b)
                continue;
            // The gap is measured up the page: boxes from 700 to 690 and from 660 to 650 are 690 -
            // 660 = 30 apart. It turns negative when the heights overlap, so fields side by side
            // pass this part too.
            const float distance = std::max(a->bottom, b->bottom) - std::min(a->top, b->top);
            if (distance <= 50 && (std::fabs(a->left - b->left) < 1 || std::fabs(a->right - b->right) < 1))
                return true;
        }
    }
    return false;
}

// The text and structure segments of one node, in that order.
void NodeSegments(const BSubpage& node, CEDOCObList& out)
{
    out.AddTailList(node.textSegments);
    out.AddTailList(node.structSegments);
}

} // namespace

bool BWSZones::HasAlignedFormFields(const BSegment& segment) const
{
    CEDOCObList fields;
    segment.CollectObjectsByType(nullptr, nullptr, nullptr, &fields);
    std::vector<const CEDOCConstruct*> boxes;
    for (ListPosition p = fields.GetHeadPosition(); p;)
        boxes.push_back(At(fields, p));
    return AnyAlignedPair(boxes);
}

// One unevenly set line is tolerated, and only between the first and the last. Two of them,
// neighbouring fields, a run of stops, turned text or an overlapping rect each settle the answer
// as true.
bool BWSZones::IsNotPlainParagraph(const BTextSegment& segment, const CEDOCObList* rects, float bottomLimit,
                                   const CEDOCPage& page) const
{
    // Each test only ever answers true and changes nothing: aligned fields are looked for last,
    // among those the walk over the lines meets, instead of in a walk of their own.
    if (rects)
        for (ListPosition p = rects->GetHeadPosition(); p;)
            if (At(*rects, p)->OverlapsMoreThan(segment, 0))
                return true;
    const bool pageFlag = page.scanned != 0;
    const float width = RightmostLineEnd(segment.lines) - LeftmostLineStart(segment.lines);
    const int count = segment.lines.GetCount();
    int bad = 0, lastBad = -1, index = 0, phrases = 0, fields = 0;
    bool pairedFields = false, stops = false, turned = false, fieldInLine = false;
    std::vector<const CEDOCConstruct*> fieldBoxes;
    for (ListPosition p = segment.lines.GetHeadPosition(); p; ++index) {
        const auto* line = static_cast<const BHybridLine*>(segment.lines.GetNextValue(p));
        float allowance = 0;
        if (p) {
            const auto* next = static_cast<const BHybridLine*>(segment.lines.GetAtValue(p));
            // How much a line may fall short depends on its follower: the width of the next line's
            // leading run, less what that line reaches further right. A run of 40 with 15 beyond
            // leaves 25, with 50 beyond it leaves 0.
            allowance = LeadingRunWidth(next->objects);
            const float beyond = next->GetLastObjectRight() - line->GetLastObjectRight();
            if (beyond > 0)
                allowance -= beyond;
            allowance = std::max(0.0f, allowance);
        } else if (const CEDOCPhrase* dominant = FindDominantPhrase(line->objects)) {
            // The last line has no follower, so its allowance comes from the character width: at a
            // width of 5 it is 55 when the line is roomy and 17.5 otherwise. Without a dominant
            // phrase it stays 0.
            const bool roomy = bottomLimit >= segment.bottom || line->GetLastObjectRight() >= segment.right - 1;
            allowance = CharWidth(*dominant) * (roomy ? 11.0f : 3.5f);
        }
        if (!HasEvenGapsByMeasure(line->objects, allowance, 1, pageFlag, pageFlag ? 1.5f : 1.25f)) {
            ++bad;
            // A line shorter than half the paragraph counts twice, which alone takes it over the
            // limit of one.
            if (line->GetLastObjectRight() - line->GetFirstObjectLeft() < 0.5f * width)
                ++bad;
            lastBad = index;
        }
        bool previousField = false;
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            const CEDOCObject* object = line->objects.GetNextValue(q);
            const bool field = ObjectType(object) == kTypeFormField;
            if (field) {
                ++fields;
                fieldBoxes.push_back(AsConstruct(object));
                // Two fields in direct succession within one line; previousField starts anew with
                // each line.
                pairedFields = pairedFields || previousField;
                fieldInLine = fieldInLine || line->objects.GetCount() > 1;
            } else if (const CEDOCPhrase* phrase = AsPhrase(object)) {
                ++phrases;
                stops = stops || HasFourStops(*phrase);
                turned = turned || phrase->angle != 0;
            }
            previousField = field;
        }
        // Any of these already decides the answer; the lines below cannot undo it.
        if (bad > 1 || pairedFields || stops || turned)
            return true;
    }
    // In a paragraph of five lines a single bad line passes at index 1, 2 or 3 but not at 0 or 4.
    // Where a field shares its line with something else, phrases must be at least as many as
    // fields, counted over the whole segment.
    const bool plain = bad <= 1 && (lastBad < 0 || (lastBad != 0 && lastBad != count - 1)) && !pairedFields &&
                       !stops && !turned && (!fieldInLine || phrases >= fields);
    // The loop ran to its end here, so fieldBoxes holds the fields of all lines, not just of the
    // first few.
    return !plain || AnyAlignedPair(fieldBoxes);
}

// Children come first, then the node's own segments with the node as their frame. limit must come
// in with its widest values, because each step only narrows it, and sides only gains bits.
void BWSZones::ComputeExtensionLimits(const BSubpage& node, CEDOCRect& limit, const CEDOCRect& zone,
                                      int& sides) const
{
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        ComputeExtensionLimits(*static_cast<const BSubpage*>(node.children.GetNextValue(p)), limit, zone, sides);
    CEDOCObList segments;
    NodeSegments(node, segments);
    ComputeFrameLimits(segments, node, limit, zone, sides);
}

void BWSZones::ComputeFrameLimits(CEDOCObList& segments, const CEDOCRect& frame, CEDOCRect& limit,
                                  const CEDOCRect& zone, int& sides) const
{
    // The frame bounds the limit only on a side where it reaches at least as far as the zone; a
    // frame that ends inside the zone says nothing about it.
    if (frame.right >= zone.right && limit.right > frame.right)
        limit.right = frame.right;
    if (frame.left <= zone.left && limit.left < frame.left)
        limit.left = frame.left;
    // The cap keeps the limit away from the frame's edge but outside the zone. In a frame from 0
    // to 600 the reach is 200, so a zone ending at 350 gets a right cap of 400, and one ending at
    // 450 gets 450.
    const float rightCap = std::max(zone.right, frame.right - Reach(frame));
    const float leftCap = std::min(zone.left, frame.left + Reach(frame));
    while (!segments.IsEmpty()) {
        CEDOCObList objects;
        AllObjects(*static_cast<const BSegment*>(segments.RemoveHead()), objects);
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            const CEDOCConstruct* o = At(objects, p);
            // Objects sharing the zone's height limit it sideways, those sharing its width limit
            // it up or down. One that overlaps the zone itself meets none of the inner conditions
            // and is passed over.
            if (zone.bottom < o->top && zone.top > o->bottom) {
                if (zone.right < o->left) {
                    // The bits tell on which sides something was found: 1 left, 2 right, 4 above,
                    // 8 below.
                    sides |= 2;
                    // The cap applies as soon as there is a neighbour, however far off: with a cap
                    // of 400 an object at 580 still holds the limit to 400.
                    limit.right = std::min({limit.right, o->left - 1, rightCap});
                } else if (zone.left > o->right) {
                    sides |= 1;
                    limit.left = std::max({limit.left, o->right + 1, leftCap});
                }
            }
            if (zone.left < o->right && zone.right > o->left) {
                if (zone.top < o->bottom) {
                    sides |= 4;
                    // The limit stops 2.5 short of the object: one whose bottom is at 710 gives a
                    // top limit of 707.5.
                    limit.top = std::min(limit.top, o->bottom - 2.5f);
                } else if (zone.bottom > o->top) {
                    sides |= 8;
                    limit.bottom = std::max(limit.bottom, o->top + 2.5f);
                }
            }
        }
    }
}

// Goes through the whole subtree, and the range is cut in place, so what one node clips off is
// already gone when the next one is tested.
void BWSZones::ClipRangeAround(const BSubpage& node, CEDOCRect& range, float x) const
{
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        ClipRangeAround(*static_cast<const BSubpage*>(node.children.GetNextValue(p)), range, x);
    CEDOCObList segments;
    NodeSegments(node, segments);
    ClipRangeInFrame(segments, node, range, x);
}

void BWSZones::ClipRangeInFrame(CEDOCObList& segments, const CEDOCRect& /*frame*/, CEDOCRect& range, float x) const
{
    while (!segments.IsEmpty()) {
        CEDOCObList objects;
        AllObjects(*static_cast<const BSegment*>(segments.RemoveHead()), objects);
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            const CEDOCConstruct* o = At(objects, p);
            CEDOCRect common;
            // Tested against the range as it stands now. With a range from 100 to 500 and x at
            // 300, an object from 350 to 400 moves the right side to 349, and one from 420 to 480
            // then no longer matters.
            if (!common.SetIntersection(range, *o) || common.Area() <= 0)
                continue;
            // An object that begins left of x cuts the left side, even if it extends past x.
            if (x <= o->left)
                range.right = o->left - 1;
            else
                range.left = o->right + 1;
        }
    }
}

void UnionObjectRects(CEDOCRect& rect, const CEDOCObList& objects)
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCConstruct* o = At(objects, p);
        // An empty rect is replaced instead of joined, so its own coordinates don't stretch the
        // result. A rect that already has an area is extended.
        if (rect.IsEmpty())
            rect = *o;
        else
            rect.UnionWith(*o);
    }
}

// Direction 2 looks above the segment and 3 below it; other values find nothing. The result is
// taken out of the list but not deleted, and null leaves the list as it was.
BSegment* BWSZones::TakeNearestSegment(const BSegment& segment, CEDOCObList& segments, int direction) const
{
    ListPosition best = nullptr;
    float bestEdge = 0;
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const ListPosition at = p;
        const CEDOCConstruct* s = At(segments, p);
        if (s == &segment || !ProjectionsOverlap(segment, *s, false, -1))
            continue;
        // The nearest one above has the lowest bottom that is not under the segment's top.
        // Touching counts, and of two at the same height the first in the list wins.
        if (direction == 2 && s->bottom >= segment.top && (!best || s->bottom < bestEdge)) {
            best = at;
            bestEdge = s->bottom;
        } else if (direction == 3 && s->top <= segment.bottom && (!best || s->top > bestEdge)) {
            best = at;
            bestEdge = s->top;
        }
    }
    if (!best)
        return nullptr;
    auto* found = static_cast<BSegment*>(segments.GetAtValue(best));
    segments.RemoveAt(best);
    return found;
}

// The kind is returned in each case, so the caller learns whether a table was there; only a table
// that holds a BTable gets its edge row marked.
int BWSZones::MarkEdgeRow(BSegment& segment, int side) const
{
    const int kind = segment.GetKind();
    if (kind != kSegmentTable)
        return kind;
    if (auto* table = dynamic_cast<BTable*>(segment.GetStructure()))
        table->MarkEdgeRowAlignment(side);
    return kind;
}

// Narrows the span from its ends and splits it at the first object found strictly inside. Between
// 0 and 100 with objects at 20 to 30 and 60 to 70, the first split leaves 20 on the left, and the
// right half yields two pieces of 30. The result is 30, with middle at 85, since a tie goes to the
// right.
float LongestFreeSpan(CEDOCObList& objects, float start, float end, float* middle)
{
    float a = start, b = end;
    while (!objects.IsEmpty()) {
        if (b <= a)
            break;
        const CEDOCConstruct* o = AsConstruct(objects.RemoveHead());
        // Objects outside the span can be dropped for good, because the span only gets smaller.
        if (o->right <= a || o->left >= b)
            continue;
        if (o->left <= a && o->right >= b) {
            // Nothing is free any more, so the remaining objects need no look.
            objects.RemoveAll();
            if (middle)
                *middle = (a + b) / 2;
            return 0;
        }
        if (o->left <= a) {
            a = o->right;
            continue;
        }
        if (o->right >= b) {
            b = o->left;
            continue;
        }
        // The recursion empties the list it works on, so the left half gets a copy and the right
        // half may use up the original. Objects removed before are already accounted for in a and
        // b.
        CEDOCObList copy;
        copy.AddTailList(objects);
        float leftMiddle = 0, rightMiddle = 0;
        const float leftSpan = LongestFreeSpan(copy, a, o->left, &leftMiddle);
        const float rightSpan = LongestFreeSpan(objects, o->right, b, &rightMiddle);
        if (middle)
            *middle = leftSpan > rightSpan ? leftMiddle : rightMiddle;
        return std::max(leftSpan, rightSpan);
    }
    if (b <= a) {
        if (middle)
            *middle = (a + b) / 2;
        return 0;
    }
    if (middle)
        *middle = (a + b) / 2;
    return b - a;
}

// One pair of phrases with equal fonts is enough. Phrases without a font are skipped, so a segment
// that has none answers false.
bool BWSZones::SharesFont(const BSegment& segment, const CEDOCObList& objects) const
{
    CEDOCObList own;
    segment.CollectObjectsByType(&own, nullptr, nullptr, nullptr);
    for (ListPosition p = own.GetHeadPosition(); p;) {
        const CEDOCPhrase* mine = AsPhrase(own.GetNextValue(p));
        if (!mine || !mine->font)
            continue;
        for (ListPosition q = objects.GetHeadPosition(); q;) {
            const CEDOCPhrase* other = AsPhrase(objects.GetNextValue(q));
            if (other && other->font && mine->font->IsEqual(*other->font))
                return true;
        }
    }
    return false;
}

// Only a BTable that is not a BList gets as far as FitsRow; a segment without a structure fits no
// row.
bool BWSZones::RowFitsTable(const BStructSegment& segment, const BRow& row) const
{
    if (!segment.structure)
        return false;
    if (dynamic_cast<const BList*>(segment.structure))
        return false;
    const auto* table = dynamic_cast<const BTable*>(segment.structure);
    return table && table->FitsRow(row);
}

bool BWSZones::FollowsColumnGaps(const BRow& row, const CEDOCObList& objects, int& pieces) const
{
    // Set before the early return, so the caller gets a valid count even for an empty list.
    pieces = 1;
    if (objects.IsEmpty())
        return false;
    const CEDOCPhrase* first = AsPhrase(objects.GetHead());
    // The free width that is enough by itself to count as a gap: an average character width of 4
    // gives 60, and without a font it is 3.
    const float reach = first && first->font ? 15 * first->font->avgCharWidth : 3.0f;
    CEDOCObList working;
    working.AddTailList(objects);
    int bridges = 0, splits = 0;
    ListPosition p;
    for (const BCell* cell = row.FirstCell(p); cell;) {
        const BCell* next = row.NextCell(p);
        if (!next)
            break;
        // Between merged cells there is no gap to compare, and without both columns it cannot be
        // measured.
        if (!cell->GetMergePartner(1) && cell->GetColumn() && next->GetColumn()) {
            const float gapLeft = cell->GetColumn()->GetContentRight(0, -1);
            const float gapRight = next->GetColumn()->GetContentLeft(0, -1);
            const float gapWidth = gapRight - gapLeft;
            if (gapWidth >= 2) {
                // LongestFreeSpan would empty working, which is still needed for the gaps further
                // right.
                CEDOCObList copy;
                copy.AddTailList(working);
                const float free = LongestFreeSpan(copy, gapLeft, gapRight, nullptr);
                // Objects bridge the gap when nothing is free, or when the free part is within
                // reach and under 65 percent of the gap. With a reach of 60, 20 free of 40 is a
                // bridge and 30 free of 40 is not; 70 free of 200 is not either, being over the
                // reach.
                if ((free <= reach && free < 0.65f * gapWidth) || free <= 0) {
                    ++bridges;
                } else {
                    int dropped = 0;
                    for (ListPosition q = working.GetHeadPosition(); q;) {
                        const ListPosition at = q;
                        // Objects that end before the gap's right side are done with. The gap
                        // counts as a split only if some were dropped and others remain, that is,
                        // with objects on both sides.
                        if (At(working, q)->right < gapRight) {
                            working.RemoveAt(at);
                            ++dropped;
                        }
                    }
                    if (dropped > 0 && !working.IsEmpty()) {
                        ++splits;
                        ++pieces;
                    }
                }
            }
        }
        cell = next;
    }
    if (!working.IsEmpty())
        ++pieces;
    // More than three splits are enough whatever the bridges, otherwise they must at least equal
    // them: 4 against 6 passes, 2 against 3 fails, and 0 against 0 passes.
    return splits > 3 || splits >= bridges;
}

// Each cell of the row is a yardstick: the lines built from the objects vote on whether they keep
// its alignment, and the cells are then counted as kept or broken.
bool BWSZones::FollowsCellAlignment(const BRow& row, const CEDOCObList& objects) const
{
    CEDOCObList phrases;
    phrases.AddTailList(objects);
    BHybridLineList lines(true);
    BuildHybridLines(phrases, lines, false, true, nullptr, false, false, false, true, additions.LineJoin());
    int broken = 0, kept = 0;
    ListPosition p;
    for (const BCell* cell = row.FirstCell(p); cell; cell = row.NextCell(p)) {
        if (cell->objects.IsEmpty() || cell->GetMergePartner(1))
            continue;
        CEDOCObList content;
        cell->CollectObjects(content, true, true, false);
        if (content.IsEmpty())
            continue;
        // The first object gives the left edge and the last one the right edge, so the order of
        // the collected content matters.
        const float l = AsConstruct(content.GetHead())->left;
        const float r = AsConstruct(content.GetTail())->right;
        // A cell with no alignment set is tested for all three, and a match with one of them is
        // enough.
        const bool any = !cell->leftAligned && !cell->rightAligned && !cell->centred;
        const bool testLeft = any || cell->leftAligned, testRight = any || cell->rightAligned,
                   testCentre = any || cell->centred;
        int matching = 0, other = 0;
        for (ListPosition q = lines.GetHeadPosition(); q;) {
            const auto* line = static_cast<const BHybridLine*>(lines.GetNextValue(q));
            std::vector<const CEDOCConstruct*> members;
            bool reaches = false;
            for (ListPosition m = line->objects.GetHeadPosition(); m;) {
                const CEDOCConstruct* o = At(line->objects, m);
                members.push_back(o);
                reaches = reaches || (o->left < r && o->right > l);
            }
            // A line with nothing across the cell's span has no vote on it.
            if (!reaches)
                continue;
            const float gap = line->AverageGap();
            bool match = false;
            for (size_t i = 0; i < members.size() && !match; ++i) {
                // Each member in turn starts a run that grows while the next one begins within the
                // line's average gap. For a centred cell from 100 to 160, a run from 110 to 152
                // has its middle at 131 against 130 and matches.
                float runLeft = members[i]->left, runRight = members[i]->right;
                for (size_t j = i + 1; j < members.size() && members[j]->left - runRight <= gap; ++j)
                    runRight = std::max(runRight, members[j]->right);
                match = (testLeft && std::fabs(runLeft - l) <= 2.5f) || (testRight && std::fabs(runRight - r) <= 2.5f) ||
                        (testCentre && std::fabs((runLeft + runRight) / 2 - (l + r) / 2) <= 2.5f);
            }
            (match ? matching : other) += 1;
        }
        // A tie, which includes a cell that no line reaches, counts for neither side.
        if (other > matching)
            ++broken;
        else if (matching > other)
            ++kept;
    }
    // One broken cell is forgiven. Two broken against one kept answers false, two against two
    // still true.
    return !(broken > 1 && kept < broken);
}

// Looks only at the node's own structure segments, not at its children, and takes the first one
// marked. On false band is left untouched.
bool LineNumberBand(const BSubpage& node, CEDOCRect& band)
{
    for (ListPosition p = node.structSegments.GetHeadPosition(); p;) {
        const auto* segment = static_cast<const BStructSegment*>(node.structSegments.GetNextValue(p));
        if (segment->lineNumberColumn) {
            band = *segment;
            return true;
        }
    }
    return false;
}
