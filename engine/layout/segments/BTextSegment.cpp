/*
 * Gathers page objects into a rectangular block of text, arranges them in lines and measures the
 * result. Objects usually arrive through AddPhrase, which only piles them into the last line;
 * BuildLines then takes them out again, groups them into real lines and sets the page's paths and
 * images among them. The statistics, alignment and classification methods read those lines, so
 * they mean something only after that step. Merging and splitting send objects back through
 * AddPhrase, and RecomputeBounds shrinks the rectangle to what the lines hold. Heights grow upward
 * throughout: a segment's top is its larger y.
 */
#include "engine/layout/segments/BTextSegment.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineGraphics.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/lines/ParagraphJoin.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/markers/ListMarkers.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cmath>
#include <vector>

namespace {

// Backdrops are only ever read as boxes: a copy leaves the neighbour links, which cost a list
// copy each, behind.
CEDOCConstruct* CopyBackdrop(const CEDOCConstruct& backdrop)
{
    auto* copy = new CEDOCConstruct(backdrop, backdrop.id);
    copy->state = backdrop.state;
    copy->mark = backdrop.mark;
    copy->role = backdrop.role;
    copy->linkedObject = backdrop.linkedObject;
    return copy;
}

// Whether the phrases share one angle other than 0. A first phrase at 0 settles it, as it
// does for most segments, without a walk over the rest.
bool SharesTurnedAngle(const CEDOCObList& texts)
{
    // Only the first phrase is examined: objects that are not phrases are skipped, and the break
    // ends the walk. Angles 0, 90 give false at once, while 90, 90 go on to the full comparison.
    for (ListPosition p = texts.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(texts.GetNextValue(p));
        if (!phrase)
            continue;
        if (phrase->angle == 0)
            return false;
        break;
    }
    return CommonAngle(texts) != 0;
}

} // namespace

BTextSegment::BTextSegment(PageAnalysisRecord& record) : BSegment(record)
{
    kind = kSegmentText;
    // Measuring starts from all alignments and only clears bits, so a segment that has not been
    // measured counts as fitting each of them.
    alignFlags = kAlignAll;
}

BTextSegment::BTextSegment(PageAnalysisRecord& record, float l, float r, float t, float b) : BTextSegment(record)
{
    // Set takes left, top, right, bottom, while this constructor takes left, right, top, bottom;
    // the middle two change places here.
    Set(l, t, r, b);
}

BTextSegment::BTextSegment(PageAnalysisRecord& record, CEDOCObList& constructs, bool overlapMode)
    : BTextSegment(record)
{
    // With nothing to take, the segment keeps its initial rectangle and has no backdrops.
    if (constructs.IsEmpty())
        return;
    CEDOCObject* first = constructs.RemoveHead();
    backdrops.AddTail(first);
    CEDOCRect::CopyFrom(*AsConstruct(first));
    // Passes repeat until one adds nothing, because each construct taken can bring an earlier,
    // skipped one into reach. Say A is the seed, C and B follow, and B touches both: the first
    // pass skips C and takes B, the second takes C. Constructs that never touch stay in the
    // caller's list.
    for (bool found = true; found;) {
        found = false;
        for (ListPosition p = constructs.GetHeadPosition(); p;) {
            // The position is kept because GetNextValue has moved p on by the time the node is
            // removed; p then still points at a live node.
            ListPosition at = p;
            CEDOCObject* object = constructs.GetNextValue(p);
            if (!Touches(*AsConstruct(object), overlapMode, 0, false))
                continue;
            constructs.RemoveAt(at);
            backdrops.AddTail(object);
            UnionWith(*AsConstruct(object));
            found = true;
        }
    }
}

BTextSegment::BTextSegment(PageAnalysisRecord& record, CEDOCObList& lineList, const BTextSegment& source,
                           CEDOCPage& page, const CEDOCRect& clipRect)
    : BTextSegment(record)
{
    kind = source.GetKind();
    lineCount = lineList.GetCount();
    // The caller's list is emptied: this segment owns the lines from here on and its destructor
    // deletes them.
    while (!lineList.IsEmpty()) {
        auto* line = LineOf(lineList.RemoveHead());
        // The line's paths and images go back to the page's lists, where the insertion below looks
        // for graphics to place against the new clip rectangle.
        line->TakeGraphics(page.paths, page.images);
        lines.AddTail(line);
    }
    InsertGraphicsIntoLines(lines, &page.paths, &page.images, clipRect);
    CEDOCRect bounds;
    if (UnionLineBounds(lines, bounds))
        CEDOCRect::CopyFrom(bounds);
    // The rectangle must be set by now, since backdrops are both chosen and cut by it. They are
    // copied, not shared, because the source and this segment each delete their own.
    for (ListPosition p = source.backdrops.GetHeadPosition(); p;) {
        const CEDOCConstruct* backdrop = AsConstruct(source.backdrops.GetNextValue(p));
        if (!OverlapsMoreThan(*backdrop, 0))
            continue;
        CEDOCConstruct* copy = CopyBackdrop(*backdrop);
        copy->IntersectWith(*this);
        backdrops.AddTail(copy);
    }
    // Writers turn a paragraph by this angle; left at 0, text set at 90 degrees would be
    // written upright in a column as narrow as the turned line.
    angle = GetTextAngle();
}

BTextSegment::~BTextSegment()
{
    // Until ownsObjects is set the objects belong to the page lists, and deleting them here would
    // free them twice. They must go before the lines, whose lists are the only way to reach them.
    if (ownsObjects) {
        DeleteElements(graphics);
        for (ListPosition p = lines.GetHeadPosition(); p;)
            DeleteElements(LineOf(lines.GetNextValue(p))->objects);
    }
    DeleteElements(lines);
    DeleteElements(backdrops);
}

bool BTextSegment::HasNoPlainWords() const
{
    CEDOCObList phrases;
    CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    // The leading :: picks the free function; without it the name would find this method, which
    // takes no list.
    return ::HasNoPlainWords(phrases);
}

void BTextSegment::CollectObjectsByType(CEDOCObList* phrases, CEDOCObList* paths, CEDOCObList* images,
                                        CEDOCObList* fields) const
{
    for (ListPosition p = lines.GetHeadPosition(); p;)
        LineOf(lines.GetNextValue(p))->CollectObjectsByType(phrases, paths, images, fields);
}

void BTextSegment::TakeObjectsByType(CEDOCObList& phrases, CEDOCObList& paths, CEDOCObList& images,
                                     CEDOCObList& fields)
{
    // Only the line shells are deleted. Their objects live on in the caller's four lists.
    while (!lines.IsEmpty()) {
        BHybridLine* line = LineOf(lines.RemoveHead());
        line->TakeObjectsByType(phrases, paths, images, fields);
        delete line;
    }
    lines.RemoveAll();
}

int BTextSegment::GetObjectCount() const
{
    int count = 0;
    for (ListPosition p = lines.GetHeadPosition(); p;)
        count += LineOf(lines.GetNextValue(p))->objects.GetCount();
    return count;
}

float BTextSegment::GetObjectArea() const
{
    // Each object adds its own box, so overlapping objects count twice and the sum can differ from
    // the segment's area.
    float area = 0;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        for (ListPosition q = line->objects.GetHeadPosition(); q;)
            area += AsConstruct(line->objects.GetNextValue(q))->Area();
    }
    return area;
}

void BTextSegment::ClipTop(float y)
{
    // A y at or above the top has nothing to cut. With top 700 and y 680, the segment and an
    // object reaching 690 both come down to 680, while an object with its top at 650 is left as it
    // is.
    if (!(y < top))
        return;
    top = y;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            CEDOCConstruct* object = AsConstruct(line->objects.GetNextValue(q));
            if (object->top > y)
                object->top = y;
        }
    }
    for (ListPosition p = backdrops.GetHeadPosition(); p;) {
        CEDOCConstruct* backdrop = AsConstruct(backdrops.GetNextValue(p));
        if (backdrop->top > y)
            backdrop->top = y;
    }
}

void BTextSegment::MergeFrom(BTextSegment& other, CEDOCPage& page)
{
    // The objects taken over land in this segment's last line, whatever their height, so
    // BuildLines has to run before the lines are measured.
    CEDOCObList texts;
    other.TakeObjectsBack(texts, page);
    for (ListPosition p = texts.GetHeadPosition(); p;)
        AddPhrase(texts.GetNextValue(p));
    backdrops.AddTailList(other.backdrops);
    // The other segment's destructor deletes its backdrops, so its list must be emptied once they
    // have moved here.
    other.backdrops.RemoveAll();
    UnionWith(other);
}

void BTextSegment::RecomputeBounds()
{
    // The first object is assigned rather than united, so the initial value of the rectangle never
    // takes part in the bounds.
    bool any = false;
    CEDOCRect bounds;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            const CEDOCConstruct* object = AsConstruct(line->objects.GetNextValue(q));
            if (!any)
                bounds = *object;
            else
                bounds.UnionWith(*object);
            any = true;
        }
    }
    CEDOCRect::CopyFrom(bounds);
    for (ListPosition p = backdrops.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCConstruct* backdrop = AsConstruct(backdrops.GetNextValue(p));
        // Backdrops are cut to the new rectangle, and one with no part left inside it is dropped
        // from the list and deleted.
        if (!backdrop->IntersectWith(*this)) {
            backdrops.RemoveAt(at);
            delete backdrop;
        }
    }
}

void BTextSegment::BuildLines(CEDOCPage& page, const CEDOCRect& clipRect)
{
    // Objects leave the old lines first, so a second call regroups them instead of adding them
    // twice. The angle test needs them in this list, before the line builder receives it.
    CEDOCObList texts;
    TakeObjectsBack(texts, page);
    const bool rotated = SharesTurnedAngle(texts);
    BuildHybridLines(texts, lines, false, false, nullptr, false, false, false, rotated, Record().additions.LineJoin());
    PlaceGraphicsAmongLines(page, clipRect);
}

void BTextSegment::PlaceGraphicsAmongLines(CEDOCPage& page, const CEDOCRect& clipRect)
{
    InsertGraphicsIntoLines(lines, &page.paths, &page.images, clipRect);
    CEDOCRect bounds;
    // This can only widen the rectangle. Shrinking it to the content is left to RecomputeBounds.
    if (UnionLineBounds(lines, bounds) && !bounds.IsEmpty())
        UnionWith(bounds);
}

BTextSegment* BTextSegment::SplitAtEdge(int side, float value, CEDOCPage& page)
{
    if (side < 0 || side > 3)
        return nullptr;
    // The new segment starts with the full rectangle, and the switch then moves one edge of each.
    // For side 2 and value 500 on a segment from 300 to 700, the new one gets 500 to 700 and this
    // one keeps 300 to 500.
    auto* split = new BTextSegment(Record(), left, right, top, bottom);
    split->kind = kind;
    switch (side) {
    case 0: split->right = value; left = value; break;
    case 1: split->left = value; right = value; break;
    case 2: split->bottom = value; top = value; break;
    default: split->top = value; bottom = value; break;
    }
    for (ListPosition p = backdrops.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCConstruct* backdrop = AsConstruct(backdrops.GetNextValue(p));
        // A backdrop that lies only on this side stays, one that lies only on the other side moves
        // over, and one that lies on both is divided by way of a copy.
        if (!split->OverlapsMoreThan(*backdrop, 0))
            continue;
        if (OverlapsMoreThan(*backdrop, 0)) {
            // The copy has to be made before the original is cut to this side, or the part for the
            // new segment would be lost.
            CEDOCConstruct* copy = CopyBackdrop(*backdrop);
            copy->IntersectWith(*split);
            split->backdrops.AddTail(copy);
            backdrop->IntersectWith(*this);
        } else {
            backdrops.RemoveAt(at);
            split->backdrops.AddTail(backdrop);
        }
    }
    CEDOCObList texts;
    TakeObjectsBack(texts, page);
    for (ListPosition p = texts.GetHeadPosition(); p;) {
        CEDOCConstruct* object = AsConstruct(texts.GetNextValue(p));
        // An object goes to the new segment only when its overlap with it passes the 0.5 bar;
        // otherwise it stays. It is then cut to its owner's rectangle, which changes the object
        // itself, so that it no longer reaches across the edge.
        BTextSegment* owner = split->OverlapsMoreThan(*object, 0.5f) ? split : this;
        object->IntersectWith(*owner);
        owner->AddPhrase(object);
    }
    // The clip rectangles are copies because BuildLines may widen the segment, and a reference to
    // the segment itself would change along with it.
    const CEDOCRect ownRect = *this;
    const CEDOCRect splitRect = *split;
    BuildLines(page, ownRect);
    RecomputeBounds();
    split->BuildLines(page, splitRect);
    split->RecomputeBounds();
    return split;
}

CEDOCObject* BTextSegment::FirstObject()
{
    // The cursor lives in the segment, so only one walk can run at a time, and changing the lines
    // during a walk leaves it pointing at old nodes.
    cursorLine_ = lines.GetHeadPosition();
    cursorObject_ = nullptr;
    return NextObject();
}

CEDOCObject* BTextSegment::NextObject()
{
    // A null object cursor means the current line is used up. The loop, rather than a single step,
    // passes over lines without objects.
    while (!cursorObject_) {
        if (!cursorLine_)
            return nullptr;
        cursorObject_ = LineOf(lines.GetNextValue(cursorLine_))->objects.GetHeadPosition();
    }
    // The line of the cursor is the one before cursorLine_; its list hands out the node.
    CEDOCObject* object = cursorObject_->element;
    cursorObject_ = cursorObject_->next;
    return object;
}

void BTextSegment::CollectObjects(CEDOCObList& list) const
{
    for (ListPosition p = lines.GetHeadPosition(); p;)
        list.AddTailList(LineOf(lines.GetNextValue(p))->objects);
}

float BTextSegment::GetTextAngle() const
{
    // The common angle of the lines' phrases (0 when they differ), read in place.
    bool any = false;
    float common = 0;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const CEDOCObList& objects = LineOf(lines.GetNextValue(p))->objects;
        for (ListPosition q = objects.GetHeadPosition(); q;) {
            const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(q));
            if (!phrase)
                continue;
            if (!any) {
                common = phrase->angle;
                any = true;
                // A first angle of +0 is the answer whether or not the rest share it.
                if (common == 0 && !std::signbit(common))
                    return common;
            } else if (phrase->angle != common) {
                // Angles are compared exactly, so one differing phrase settles it: 90, 90, 0 gives
                // 0 at the third phrase.
                return 0;
            }
        }
    }
    return common;
}

bool BTextSegment::Touches(const CEDOCRect& rect, bool overlapMode, float grow, bool objectMode) const
{
    // Growth applies only to the height: with grow 2, a rectangle from 100 to 110 is tested as 98
    // to 112, at its old width. Overlap mode tests the segment's own rectangle and wins over
    // object mode, which tests each object's extended box; with neither, the backdrops decide.
    CEDOCRect grown = rect;
    grown.top += grow;
    grown.bottom -= grow;
    if (overlapMode)
        return OverlapsMoreThan(grown, 0) != 0;
    if (objectMode) {
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            const BHybridLine* line = LineOf(lines.GetNextValue(p));
            for (ListPosition q = line->objects.GetHeadPosition(); q;)
                if (ExtendedObjectRect(line->objects.GetNextValue(q)).OverlapsMoreThan(grown, 0))
                    return true;
        }
        return false;
    }
    for (ListPosition p = backdrops.GetHeadPosition(); p;)
        if (AsConstruct(backdrops.GetNextValue(p))->OverlapsMoreThan(grown, 0))
            return true;
    return false;
}

void BTextSegment::ComputeStatistics()
{
    lineCount = lines.GetCount();
    std::vector<std::pair<float, int>> angles;
    int best = 0;
    bool first = true;
    for (ListPosition l = lines.GetHeadPosition(); l;) {
        const CEDOCObList& objects = LineOf(lines.GetNextValue(l))->objects;
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
            if (!phrase)
                continue;
            // The first phrase sets both sizes outright, since a leftover 0 would otherwise win as
            // the minimum. Without phrases, the sizes and angle keep their earlier values.
            if (first) {
                minFontSize = maxFontSize = phrase->size;
                angle = phrase->angle;
                best = 1;
                angles.push_back({phrase->angle, 1});
                first = false;
                continue;
            }
            minFontSize = std::min(minFontSize, phrase->size);
            maxFontSize = std::max(maxFontSize, phrase->size);
            auto it = angles.begin();
            while (it != angles.end() && it->first != phrase->angle)
                ++it;
            // A new angle counts as 1, a known one goes up by one. The iterator must not be used
            // after this, as push_back may have invalidated it.
            int count = it == angles.end() ? (angles.push_back({phrase->angle, 1}), 1) : ++it->second;
            // The strict comparison leaves a tie with the angle that got there first: 0, 90, 90, 0
            // gives 90, because the second 0 only draws level.
            if (count > best) {
                best = count;
                angle = phrase->angle;
            }
        }
    }

    alignFlags = kAlignAll;
    paragraphArea = otherArea = 0;
    CEDOCObList group;
    int bits = kAlignAll;
    float l1 = left, r1 = right, l2 = left, r2 = right;
    // Ends the current paragraph: its area goes to prose or to the rest, and only prose narrows
    // the segment's alignments. The group merely borrows the lines, so it is emptied, not deleted.
    auto close = [&]() {
        if (group.IsEmpty())
            return;
        // One or two lines cannot show justified setting, so that bit goes before the group is
        // classified.
        if (group.GetCount() < 3)
            bits &= ~kAlignJustified;
        // Height from the first line's top to the last line's bottom, times the widest extent: 700
        // to 640 and 50 to 300 give 60 × 250 = 15000.
        const float area = (LineOf(group.GetHead())->GetTop() - LineOf(group.GetTail())->GetBottom()) *
                           (RightmostLineEnd(group) - LeftmostLineStart(group));
        if (ClassifyLineGroup(group, bits, Record().additions.rightToLeftProse) == 2) {
            paragraphArea += area;
            alignFlags &= bits;
        } else {
            otherArea += area;
        }
        group.RemoveAll();
    };
    // Each line ends the group in the test of the line after it.
    JoinDominantMemo dominants;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        // A line that cannot join closes the group before it and starts the next, so the alignment
        // bits and the limits go back to the segment's edges.
        if (!group.IsEmpty() &&
            !CanLineJoinParagraph(group, *line, bits, l1, r1, l2, r2, -1, left, right, &dominants)) {
            close();
            bits = kAlignAll;
            l1 = l2 = left;
            r1 = r2 = right;
        }
        group.AddTail(const_cast<BHybridLine*>(line));
    }
    // No later line ends the last group, so it is closed here.
    close();
}

namespace {

bool IsPlainWordText(const CEDOCString& text)
{
    // Only unaccented Latin letters pass. A digit, hyphen, apostrophe or accented letter makes the
    // text no plain word, and an empty text is none either.
    const int length = text.GetLength();
    if (length == 0)
        return false;
    const char16_t* units = text.GetData();
    for (int i = 0; i < length; ++i) {
        // Folded to lower case, an ASCII letter is one range: tested in line for every unit.
        const char16_t folded = units[i] | 0x20;
        if (!(folded >= u'a' && folded <= u'z'))
            return false;
    }
    return true;
}

} // namespace

int BTextSegment::ClassifyLineGroup(const CEDOCObList& lineList, int groupFlags, bool rightToLeftProse)
{
    if (lineList.IsEmpty())
        return 0;
    int amounts = 0;
    int words = 0;
    for (ListPosition p = lineList.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lineList.GetNextValue(p));
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            const CEDOCPhrase* phrase = AsPhrase(line->objects.GetNextValue(q));
            if (!phrase)
                continue;
            // A plain word has no digit, so it is never an amount: the cheaper test goes first.
            if (IsPlainWordText(phrase->text))
                ++words;
            else if (IsAmountText(phrase->text))
                ++amounts;
        }
    }
    // Figures outnumbering words settle it at once: two amounts and one word are not prose.
    if (amounts > words)
        return 1;
    const BHybridLine* first = LineOf(lineList.GetHead());
    if (lineList.GetCount() == 1) {
        const CEDOCObList& objects = first->objects;
        // A single line has to earn it: a sentence end, at least five objects, and neither title
        // case, capitals nor the look of an address.
        if (!IsSentenceEnd(first->GetLastChar()) || objects.GetCount() < 5 || IsTitleCaseLine(objects) ||
            IsUpperCaseLine(objects) || first->IsAddressLine())
            return 1;
        if (first->GetFirstChar() == u'(' && first->GetLastChar() == u')' && first->CountWords() < 10)
            return 1;
        return 2;
    }
    if (lineList.GetCount() == 2) {
        // Here a draw is enough to refuse. Two lines with neither plain words nor amounts, 0
        // against 0, therefore end here too.
        if (amounts >= words || first->CountWords() < 5)
            return 1;
        float start = first->GetFirstObjectLeft();
        if (first->objects.GetCount() > 1) {
            const CEDOCPhrase* marker = AsPhrase(first->objects.GetHead());
            // After a list marker the text starts at the second object. With the marker at 50 and
            // the text at 70, a second line at 70 is flush; measured from the marker it would look
            // indented.
            if (marker && ClassifyListMarker(*marker) >= 0)
                start = AsConstruct(first->objects.GetAtValue(first->objects.GetHeadPosition()->next))->left;
        }
        const BHybridLine* second = LineOf(lineList.GetTail());
        const char16_t lead = second->GetFirstChar();
        // A short, indented second line that does not start in lower case reads as a separate
        // label rather than as the first line carried on.
        if (second->GetFirstObjectLeft() > start && !(lead >= u'a' && lead <= u'z') && second->CountWords() < 5 &&
            first->CountWords() < 10)
            return 1;
    }
    bool allTitle = true;
    for (ListPosition p = lineList.GetHeadPosition(); p && allTitle;)
        allTitle = IsTitleCaseLine(LineOf(lineList.GetNextValue(p))->objects);
    if (allTitle)
        return 1;
    const bool leftOrJustified = groupFlags & (kAlignLeft | kAlignJustified);
    const bool flushRight = rightToLeftProse && (groupFlags & kAlignRight);
    if (!leftOrJustified && !flushRight)
        return 1;
    // Enough objects for prose: a mostly CJK phrase counts its characters. The count only
    // grows, so it stops at the bar.
    const int enough = 3 * lineList.GetCount();
    // The bar is three objects a line on average, so three lines need nine. One mostly CJK phrase
    // of twelve characters clears that alone, while an object that is not a phrase counts as one.
    int objects = 0;
    for (ListPosition p = lineList.GetHeadPosition(); p && objects < enough;) {
        const BHybridLine* line = LineOf(lineList.GetNextValue(p));
        for (ListPosition q = line->objects.GetHeadPosition(); q && objects < enough;) {
            const CEDOCPhrase* phrase = AsPhrase(line->objects.GetNextValue(q));
            objects += phrase && IsMostlyCjk(*phrase) ? phrase->text.GetLength() : 1;
        }
    }
    if (objects < enough)
        return 1;
    if (leftOrJustified)
        return 2;
    // Right-to-left text comes to the analysis mirrored, its paragraphs flush right: read
    // otherwise, two such columns on common baselines made one table.
    {
        CEDOCObList phrases(10);
        for (ListPosition p = lineList.GetHeadPosition(); p;) {
            const BHybridLine* line = LineOf(lineList.GetNextValue(p));
            for (ListPosition q = line->objects.GetHeadPosition(); q;)
                if (CEDOCPhrase* phrase = AsPhrase(line->objects.GetNextValue(q)))
                    phrases.AddTail(phrase);
        }
        const bool rightToLeft = IsRightToLeftDominant(phrases);
        // The phrases are only borrowed from the lines, so the list is emptied before it goes.
        phrases.RemoveAll();
        if (rightToLeft)
            return 2;
    }
    return 1;
}

void BTextSegment::ComputeAlignmentFlags()
{
    alignFlags = kAlignAll;
    firstLineIndent = 0;
    // Fewer than two lines give nothing to compare: all alignments stay and the indent is 0.
    if (lines.GetCount() < 2)
        return;
    // Until a line shows its character width, one point stands in.
    float tol = 1.0f;
    float maxRight = 0;
    float minLeft = 0;
    float firstLeft = 0;
    int index = 0;
    for (ListPosition p = lines.GetHeadPosition(); p; ++index) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        const float l = line->GetFirstObjectLeft();
        const float r = line->GetLastObjectRight();
        if (index == 0) {
            maxRight = r;
            firstLeft = l;
        } else {
            // The first line is kept out of the left minimum so that the indent can be measured
            // against the others: lefts of 72, 54, 54 give 18, and a hanging 54, 72, 72 gives -18.
            if (index == 1)
                minLeft = l;
            if (std::fabs(r - maxRight) > tol) {
                alignFlags &= ~kAlignRight;
                // p is already null on the last line, so a short last line rules out flush right
                // but not justified.
                if (p)
                    alignFlags &= ~kAlignJustified;
            }
            maxRight = std::max(maxRight, r);
            // The line's middle is held against the middle of the extent so far. The right edge
            // already includes this line, but from the third line on the left one does not.
            if (std::fabs((maxRight + minLeft) / 2 - (r + l) / 2) > tol)
                alignFlags &= ~kAlignCentred;
            if (index >= 2)
                minLeft = std::min(minLeft, l);
        }
        // The tolerance thus comes from the nearest line above that has a dominant phrase, not
        // from the line being tested.
        if (const CEDOCPhrase* dominant = FindDominantPhrase(line->objects))
            tol = CharWidth(*dominant);
    }
    firstLineIndent = firstLeft - minLeft;
}

int BTextSegment::GetLongestPhraseLength() const
{
    int longest = 0;
    for (ListPosition p = lines.GetHeadPosition(); p;)
        longest = std::max(longest, LineOf(lines.GetNextValue(p))->MaxPhraseLength());
    return longest;
}

bool BTextSegment::AllLinesTitleCase() const
{
    for (ListPosition p = lines.GetHeadPosition(); p;)
        if (!IsTitleCaseLine(LineOf(lines.GetNextValue(p))->objects))
            return false;
    // A segment without lines passes as well.
    return true;
}

bool BTextSegment::IsMarkerColumn() const
{
    // The lines' objects are read in place: most segments fail on their first phrase.
    const CEDOCPhrase* first = nullptr;
    int firstKind = 0;
    for (ListPosition l = lines.GetHeadPosition(); l;) {
        const CEDOCObList& objects = LineOf(lines.GetNextValue(l))->objects;
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
            if (!phrase || phrase->angle != 0)
                return false;
            if (!first) {
                first = phrase;
                firstKind = ClassifyListMarker(*first);
            }
            const int k = ClassifyListMarker(*phrase);
            // Each phrase must be a marker of the first one's kind and stand in the same column,
            // by an overlap of 0.9 with that first phrase.
            if (k < 0 || k != firstKind || !ProjectionsOverlap(*first, *phrase, false, 0.9f))
                return false;
            if (MarkerKindBase(k) == kMarkerDecimal) {
                for (int i = 0; i < phrase->text.GetLength(); ++i)
                    if (phrase->text[i] == u'.') {
                        // At most two characters may precede the first full stop: "12." passes,
                        // "123." does not. A number without one is not limited here.
                        if (i > 2)
                            return false;
                        break;
                    }
            }
        }
    }
    return first != nullptr;
}

bool BTextSegment::ReadsAsRunningText(bool rotatedLineIsLabel) const
{
    const int objects = GetObjectCount();
    const int count = lines.GetCount();
    if (objects <= 2 || count == 0)
        return false;
    CEDOCObList all;
    CollectObjects(all);
    if (HasMostlyNonWordPhrases(all))
        return false;
    if (count == 1) {
        if (static_cast<const BHybridLine*>(lines.GetHead())->MaxPhraseLength() <= 3)
            return false;
        if (rotatedLineIsLabel && GetTextAngle() != 0)
            return false;
    }
    // The division drops the remainder: three lines with five objects give 1 and fail, with six
    // they give 2 and pass.
    return count > 3 || objects / count >= 2;
}

bool BTextSegment::IsStandaloneText(const CEDOCRect& areaRect) const
{
    if (areaRect.Width() > 1.5f * Width() && AllLinesTitleCase())
        return true;
    // In a segment under three quarters of the area's width, each line that opens with text must
    // begin with a capital from A to Z.
    if (Width() < 0.75f * areaRect.Width()) {
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            const BHybridLine* line = LineOf(lines.GetNextValue(p));
            const CEDOCPhrase* phrase = line->objects.IsEmpty() ? nullptr : AsPhrase(line->objects.GetHead());
            if (!phrase || phrase->text.GetLength() == 0)
                continue;
            const CEDOCString& text = phrase->text;
            auto startsWith = [&](const char16_t* prefix) {
                for (int i = 0; prefix[i]; ++i)
                    if (i >= text.GetLength() || text[i] != prefix[i])
                        return false;
                return true;
            };
            // Web addresses start in lower case and would fail the capital test, so their lines
            // are passed over.
            if (startsWith(u"www.") || startsWith(u"http://"))
                continue;
            if (text[0] < u'A' || text[0] > u'Z')
                return false;
        }
        return true;
    }
    float titleLeft = -1;
    bool seenTitle = false;
    int words = 0;
    int notTitle = 0;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        words += line->CountWords();
        if (IsTitleCaseLine(line->objects)) {
            titleLeft = line->GetFirstObjectLeft();
            seenTitle = true;
            continue;
        }
        ++notTitle;
        // A line that is not in title case must be all capitals or sit further right than the
        // latest title line; the first that does neither ends the test.
        if (!IsUpperCaseLine(line->objects) && !(seenTitle && line->GetFirstObjectLeft() > titleLeft))
            return false;
    }
    const int count = lines.GetCount();
    // At most five words a line on average, and at least half the lines in title case: four lines
    // with 18 words, two of them titles, pass with 20 against 18 and 4 against 4.
    return 5 * count >= words && count >= 2 * notTitle;
}

void CollectPhrasesAndBuildLines(const CEDOCObList& segments, BHybridLineList& lines)
{
    CEDOCObList phrases;
    // Only phrases are asked for, so paths, images and form fields play no part in these lines.
    CollectObjectsOfSegments(segments, &phrases, nullptr, nullptr, nullptr);
    BuildHybridLines(phrases, lines, true, true, nullptr, false, false, false, true);
}
