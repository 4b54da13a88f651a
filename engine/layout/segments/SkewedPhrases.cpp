/*
 * Puts the phrases of a page with skewed text into baseline order, after moving large skewed
 * phrases to a separate list. The move holds only if those phrases share one style and one slope;
 * otherwise they all go back before the sort. If no phrase is skewed, or none is large enough to
 * be moved, the list keeps its order.
 */
#include "engine/layout/cleaning/UprightPages.h"
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The angle brought into -45..45 by quarter turns.
float ReducedAngle(float angle)
{
    // Nearly every phrase is level: the remainder is not worth computing for it.
    if (angle == 0)
        return angle;
    // fmod keeps the sign, so the remainder lies between -90 and 90 before the correction: 92
    // gives 2, 88 gives -2 and -50 gives 40. Text turned by a quarter therefore counts as level.
    float reduced = std::fmod(angle, 90.0f);
    if (reduced > 45)
        reduced -= 90;
    else if (reduced < -45)
        reduced += 90;
    return reduced;
}

// Rise over run from the start of the first letter's baseline to the end of the last one's.
// Phrases without letters and exactly vertical ones give 0.
float Slope(const CEDOCPhrase& phrase)
{
    if (phrase.letters.IsEmpty())
        return 0;
    const auto* first = dynamic_cast<const CEDOCLetter*>(phrase.letters.GetHead());
    const auto* last = dynamic_cast<const CEDOCLetter*>(phrase.letters.GetTail());
    if (!first || !last)
        return 0;
    const float dx = last->baselineEnd.x - first->baselineStart.x;
    return dx == 0 ? 0.0f : (last->baselineEnd.y - first->baselineStart.y) / dx;
}

bool SameStyle(const CEDOCPhrase& a, const CEDOCPhrase& b)
{
    const bool fonts = a.font == b.font || (a.font && b.font && FontsEqualIgnoringFlags(*a.font, *b.font));
    return fonts && a.textColor == b.textColor && a.size == b.size && a.angle == b.angle;
}

} // namespace

void BZoneDetect::OrderSkewedPhrases(CEDOCObList& phrases, CEDOCObList& setApart) const
{
    double weighted = 0, weight = 0;
    int skewed = 0;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        if (!phrase)
            continue;
        // Sizes are weighted by text length, so a short heading hardly raises the mean: 90
        // characters at 10 points and 10 at 30 give 12, and phrases from 24 points up count as
        // large.
        weighted += static_cast<double>(phrase->size) * phrase->text.GetLength();
        weight += phrase->text.GetLength();
        if (std::fabs(ReducedAngle(phrase->angle)) > 1.0f)
            ++skewed;
    }
    if (skewed == 0)
        return;
    const float mean = weight > 0 ? static_cast<float>(weighted / weight) : 0.0f;
    bool mismatch = false;
    // The caller's list may already hold phrases; only those from this index on are compared, and
    // put back if need be.
    const int before = setApart.GetCount();
    for (ListPosition p = phrases.GetHeadPosition(); p && !mismatch;) {
        ListPosition at = p;
        CEDOCPhrase* phrase = AsPhrase(phrases.GetNext(p));
        if (!phrase || phrase->size < 2 * mean || std::fabs(ReducedAngle(phrase->angle)) < 1.0f)
            continue;
        if (setApart.GetCount() > before) {
            const CEDOCPhrase* first = AsPhrase(setApart.GetAtValue(setApart.FindIndex(before)));
            mismatch = first && !SameStyle(*first, *phrase);
        }
        // The phrase is moved even when its style has just failed to match; the loop then ends and
        // the step below returns it with the others.
        phrases.RemoveAt(at);
        setApart.AddTail(phrase);
    }
    if (setApart.GetCount() == before)
        return;
    ListPosition firstAt = setApart.FindIndex(before);
    const CEDOCPhrase* first = AsPhrase(setApart.GetAtValue(firstAt));
    if (!mismatch && first) {
        const float slope = Slope(*first);
        for (ListPosition p = firstAt; p && !mismatch;) {
            const CEDOCPhrase* phrase = AsPhrase(setApart.GetNextValue(p));
            // Slopes of 0.052 and 0.070, about 3 and 4 degrees, differ by 0.018 and so do not
            // match.
            mismatch = phrase && std::fabs(Slope(*phrase) - slope) >= 0.01f;
        }
    }
    if (mismatch) {
        for (ListPosition p = firstAt; p;) {
            ListPosition at = p;
            // Returned phrases go to the tail, not to their old places; the sort below gives them
            // their position.
            phrases.AddTail(setApart.GetNext(p));
            setApart.RemoveAt(at);
        }
    }
    std::vector<CEDOCObject*> order;
    while (!phrases.IsEmpty())
        order.push_back(phrases.RemoveHead());
    // The sort is stable, so phrases that compare equal keep their list order.
    std::stable_sort(order.begin(), order.end(), [](CEDOCObject* a, CEDOCObject* b) {
        const CEDOCPhrase* pa = AsPhrase(a);
        const CEDOCPhrase* pb = AsPhrase(b);
        return pa && pb && CompareByBaselinePosition(*pa, *pb) < 0;
    });
    for (CEDOCObject* object : order)
        phrases.AddTail(object);
}
