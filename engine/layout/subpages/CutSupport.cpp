/*
 * Gathers the small queries used when deciding where page content may be split: telling segment
 * kinds apart, collecting and tallying phrases, building lines, and testing rulings and styles.
 * The functions keep no state between calls; results go into lists or tallies the caller owns.
 * Rectangles and path ends share one convention, with y growing upwards, so a top edge has the
 * larger value.
 */
#include "engine/layout/subpages/CutSupport.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <typeinfo>

namespace cut_support {

namespace {

// A segment is mostly one of the two classes itself, and neither derives from the other:
// comparing type ids costs a fraction of the cast, which stays for any other class.
template <class Wanted, class Other>
const Wanted* AsSegment(const CEDOCObject* segment)
{
    // Null must skip this block, since typeid on a dereferenced null pointer throws; the
    // dynamic_cast below simply turns it into null.
    if (segment) {
        const std::type_info& type = typeid(*segment);
        if (type == typeid(Wanted))
            return static_cast<const Wanted*>(segment);
        if (type == typeid(Other))
            return nullptr;
    }
    return dynamic_cast<const Wanted*>(segment);
}

} // namespace

const BTextSegment* AsText(const CEDOCObject* segment)
{
    return AsSegment<BTextSegment, BStructSegment>(segment);
}

const BStructSegment* AsStruct(const CEDOCObject* segment)
{
    return AsSegment<BStructSegment, BTextSegment>(segment);
}

// Orders the ends whichever way the path was drawn: (300,50) to (100,80) gives x1=100, y1=80,
// x2=300, y2=50. A slanted path is thereby reduced to its bounding box.
Ends EndsOf(const CEDOCPath& path)
{
    return {std::min(path.x1, path.x2), std::max(path.y1, path.y2), std::max(path.x1, path.x2),
            std::min(path.y1, path.y2), path.lineWidth};
}

void CollectTexts(const CEDOCObList& segments, CEDOCObList& out)
{
    for (ListPosition p = segments.GetHeadPosition(); p;)
        Seg(segments.GetNextValue(p))->CollectObjectsByType(&out, nullptr, nullptr, &out);
}

void CollectPhrases(const CEDOCObList& segments, CEDOCObList& out)
{
    for (ListPosition p = segments.GetHeadPosition(); p;)
        Seg(segments.GetNextValue(p))->CollectObjectsByType(&out, nullptr, nullptr, nullptr);
}

void TallyPhrases(const BSegment& segment, DominantPhraseTally& tally)
{
    // A text segment lists its lines' phrases in line order, which the tally reads in place.
    if (const BTextSegment* text = AsText(&segment)) {
        for (ListPosition p = text->lines.GetHeadPosition(); p;)
            tally.Add(LineOf(text->lines.GetNextValue(p))->objects);
        return;
    }
    CEDOCObList phrases(10);
    segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    tally.Add(phrases);
}

int BuildLines(const CEDOCObList& objects, BHybridLineList& lines, bool leaders)
{
    // With no objects, lines is left untouched and the builder is not run.
    if (objects.IsEmpty())
        return 0;
    return BuildHybridLines(objects, lines, false, leaders, nullptr, false, false, false, true);
}

// True when a ruling overshoots s both above and below while lying strictly between the sides of
// n. With s from 700 down to 650 and n from 100 to 300, a ruling at x=200 from 710 to 640 counts;
// one that stops at exactly 700 does not. The list must hold only paths, as the cast is unchecked.
bool RulingCrosses(const CEDOCObList& rulings, const CEDOCRect& s, const CEDOCRect& n)
{
    for (ListPosition p = rulings.GetHeadPosition(); p;) {
        const Ends r = EndsOf(*static_cast<const CEDOCPath*>(rulings.GetNextValue(p)));
        if (r.y1 > s.top && r.y2 < s.bottom && n.left < r.x1 && r.x2 < n.right)
            return true;
    }
    return false;
}

void Join(const CEDOCObList& a, const CEDOCObList& b, CEDOCObList& out)
{
    out.AddTailList(a);
    out.AddTailList(b);
}

float SpanX(const CEDOCRect& r)
{
    return r.right - r.left;
}

float SpanY(const CEDOCRect& r)
{
    return r.top - r.bottom;
}

// An empty list returns true with any set to false, so callers need both results to tell "all
// styled" from "nothing to judge".
bool AllStyled(const CEDOCObList& phrases, unsigned flag, bool& any)
{
    bool all = true;
    any = false;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        // Objects that are not phrases affect neither result.
        if (!phrase)
            continue;
        // A phrase without a font counts as unstyled; if flag has several bits, one match is
        // enough.
        const bool styled = phrase->font && (phrase->font->flags & flag);
        all = all && styled;
        any = any || styled;
    }
    return all;
}

} // namespace cut_support
