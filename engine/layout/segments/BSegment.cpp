/*
 * Gives a page segment its geometry tests and the means to gather or return its objects. Touch
 * tests compare whole rectangles, single objects or text backdrops, and hand over to BTextSegment
 * where that type has its own test. Both clamping functions share one helper that cuts a rectangle
 * back at each neighbour it runs into. Coordinates grow upwards, so top is the larger value and
 * growing a rectangle raises top and lowers bottom.
 */
#include "engine/layout/segments/BSegment.h"

#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

// Keeps a pointer to the record, not a copy, so the record must outlive every use of it.
BSegment::BSegment(PageAnalysisRecord& record) : record_(&record)
{
    id = record.TakeSegmentId();
}

// Works on a copy, so the object's own rectangle stays as it was. Only a phrase with a font is
// extended, and only vertically.
CEDOCRect ExtendedObjectRect(const CEDOCObject* object)
{
    CEDOCRect rect = *AsConstruct(object);
    if (const CEDOCPhrase* phrase = AsPhrase(object); phrase && phrase->font) {
        rect.top += phrase->font->extentAbove;
        rect.bottom -= phrase->font->extentBelow;
    }
    return rect;
}

// overlapMode wins over objectMode; with neither set, only two text segments can touch, through
// their backdrops. In object mode `grow` counts only when this is a text segment.
bool BSegment::TouchesSegment(const BSegment& other, bool overlapMode, float grow, bool objectMode) const
{
    const auto* self = dynamic_cast<const BTextSegment*>(this);
    if (overlapMode) {
        if (self)
            return self->Touches(other, true, grow, false);
        CEDOCRect grown = other;
        grown.top += grow;
        grown.bottom -= grow;
        return OverlapsMoreThan(grown, 0) != 0;
    }
    if (objectMode) {
        CEDOCObList objects;
        // One list receives all four kinds, since any object will do for a touch.
        other.CollectObjectsByType(&objects, &objects, &objects, &objects);
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            CEDOCRect rect = ExtendedObjectRect(objects.GetNextValue(p));
            if (self ? self->Touches(rect, false, grow, true) : OverlapsMoreThan(rect, 0) != 0)
                return true;
        }
        return false;
    }
    const auto* text = dynamic_cast<const BTextSegment*>(&other);
    if (!text || !self)
        return false;
    for (ListPosition p = text->backdrops.GetHeadPosition(); p;) {
        CEDOCRect rect = *AsConstruct(text->backdrops.GetNextValue(p));
        rect.top += grow;
        rect.bottom -= grow;
        for (ListPosition q = self->backdrops.GetHeadPosition(); q;)
            if (AsConstruct(self->backdrops.GetNextValue(q))->OverlapsMoreThan(rect, 0))
                return true;
    }
    return false;
}

namespace {

// The largest of the four signed gaps names the side where `other` lies most clearly apart from
// `self`, and `rect` is cut there. With self spanning 100 to 200 both ways and other at left 220,
// right 300, bottom 150, top 190, the gaps are -200, 20, -50 and -90, so rect.right becomes 220.
void PullBack(const CEDOCRect& self, const CEDOCRect& other, CEDOCRect& rect)
{
    const float a = self.left - other.right;
    const float b = other.left - self.right;
    const float c = other.bottom - self.top;
    const float d = self.bottom - other.top;
    if (a >= b && a >= c && a >= d)
        rect.left = other.right;
    else if (b >= c && b >= d)
        rect.right = other.left;
    else if (c > d)
        rect.top = other.bottom;
    else
        rect.bottom = other.top;
}

} // namespace

// `rect` shrinks as the loop runs, so later neighbours are tested against what is left and list
// order can affect the result.
void BSegment::ClampToNeighbours(const CEDOCObList& segments, CEDOCRect& rect) const
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const auto* other = static_cast<const BSegment*>(segments.GetNextValue(p));
        if (other == this || !rect.OverlapsMoreThan(*other, 0))
            continue;
        PullBack(*this, *other, rect);
    }
}

void ClampRectToNeighbours(const CEDOCRect& segmentRect, CEDOCRect& rect, const CEDOCObList& segments)
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const auto* other = static_cast<const BSegment*>(segments.GetNextValue(p));
        // No segment identity is available here, so whatever lies inside segmentRect is passed
        // over instead.
        if (segmentRect.Contains(*other) || !rect.OverlapsMoreThan(*other, 0))
            continue;
        PullBack(segmentRect, *other, rect);
    }
}

void CollectObjectsOfSegments(const CEDOCObList& segments, CEDOCObList* phrases, CEDOCObList* paths,
                              CEDOCObList* images, CEDOCObList* fields)
{
    for (ListPosition p = segments.GetHeadPosition(); p;)
        static_cast<const BSegment*>(segments.GetNextValue(p))->CollectObjectsByType(phrases, paths, images, fields);
}

// One phrase of two or more characters, all ASCII letters, settles it as false.
bool HasNoPlainWords(const CEDOCObList& phrases)
{
    bool longPhrase = false;
    int count = 0;
    int letters = 0;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        if (!phrase)
            continue;
        ++count;
        const CEDOCString& text = phrase->text;
        if (text.GetLength() >= 2) {
            longPhrase = true;
            bool word = true;
            for (int i = 0; i < text.GetLength() && word; ++i)
                word = IsAsciiLetter(text[i]);
            if (word)
                return false;
        } else if (text.GetLength() == 1 && IsAsciiLetter(text[0])) {
            ++letters;
        }
    }
    if (longPhrase)
        return true;
    // Only phrases shorter than two characters get here. Three phrases with two letters give 3 >=
    // 4, false; five with two give true, as does an empty list.
    return count >= 2 * letters;
}

void BSegment::TakeObjectsBack(CEDOCObList& texts, CEDOCPage& page)
{
    // Every kind is appended in the order taken: phrases go straight to the texts and
    // graphics to the page; only the fields wait, to follow the phrases.
    CEDOCObList fields(10);
    TakeObjectsByType(texts, page.paths, page.images, fields);
    texts.AddTailList(fields);
}
