#pragma once
// What the cut tests of a subpage share: segments seen through their common base, the objects
// of segment lists, line building in the tests' mode, and page lines read with their ends in
// a fixed order (left before right, top before bottom). Nothing here throws except on
// allocation failure.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/page/model/CEDOCObList.h"

class BTextSegment;
class BStructSegment;
class CEDOCPath;
class CEDOCPhrase;

class DominantPhraseTally;

namespace cut_support {

inline BSegment* Seg(CEDOCObject* object)
{
    return static_cast<BSegment*>(object);
}
inline const BSegment* Seg(const CEDOCObject* object)
{
    return static_cast<const BSegment*>(object);
}
// Null for a structure segment.
const BTextSegment* AsText(const CEDOCObject* segment);
const BStructSegment* AsStruct(const CEDOCObject* segment);

// A page line's ends: x1 <= x2, y1 >= y2.
struct Ends {
    float x1, y1, x2, y2, width;
};
Ends EndsOf(const CEDOCPath& path);

// The phrases and form fields of the segments, in segment order.
void CollectTexts(const CEDOCObList& segments, CEDOCObList& out);
void CollectPhrases(const CEDOCObList& segments, CEDOCObList& out);
// Counts the segment's phrases as CollectObjectsByType lists them.
void TallyPhrases(const BSegment& segment, DominantPhraseTally& tally);
// Lines with the rotated-text switch on; leader extraction as asked.
int BuildLines(const CEDOCObList& objects, BHybridLineList& lines, bool leaders = false);
// A vertical ruling that crosses `strip` inside `node`.
bool RulingCrosses(const CEDOCObList& rulings, const CEDOCRect& strip, const CEDOCRect& node);
// Both lists, text first.
void Join(const CEDOCObList& a, const CEDOCObList& b, CEDOCObList& out);
float SpanX(const CEDOCRect& r);
float SpanY(const CEDOCRect& r);
// Every phrase italic (or bold); `any` tells whether one is.
bool AllStyled(const CEDOCObList& phrases, unsigned flag, bool& any);

} // namespace cut_support
