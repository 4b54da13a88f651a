#include "engine/layout/toolbox/LayoutPhrases.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <vector>

namespace {

bool SameFontAndSize(const CEDOCPhrase& a, const CEDOCPhrase& b)
{
    if (a.size != b.size)
        return false;
    if (!a.font || !b.font)
        return a.font == b.font;
    return a.font == b.font || a.font->IsEqual(*b.font);
}

// Kept inline: with the lists of one call on its stack the compiler sees which arena they
// draw from and allocates without a virtual call.
template <class Totals, class Known>
[[gnu::always_inline]] inline void Tally(const CEDOCObList& objects, Totals& totals, Known& known, size_t& last)
{
    // A dense page's whole text is asked at once, so comparing every phrase with every other
    // is too slow.
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase || !SameFontAndSize(*phrase, *phrase))
            continue;
        auto same = [&](const auto& k) { return k.font == phrase->font && k.size == phrase->size; };
        if (last == known.size() || !same(known[last])) {
            last = static_cast<size_t>(std::find_if(known.begin(), known.end(), same) - known.begin());
            if (last == known.size()) {
                auto it = std::find_if(totals.begin(), totals.end(),
                                       [&](const auto& t) { return SameFontAndSize(*t.first, *phrase); });
                if (it == totals.end())
                    it = totals.insert(totals.end(), {phrase, 0});
                known.push_back({phrase->font, phrase->size, static_cast<size_t>(it - totals.begin())});
            }
        }
        totals[known[last].total].count += phrase->text.GetLength();
    }
}

} // namespace

CEDOCPhrase* FindDominantPhrase(const CEDOCObList& objects)
{
    DominantPhraseTally tally;
    Tally(objects, tally.totals_, tally.known_, tally.last_);
    return tally.Best();
}

void DominantPhraseTally::Add(const CEDOCObList& objects)
{
    Tally(objects, totals_, known_, last_);
}

CEDOCPhrase* DominantPhraseTally::Best() const
{
    // The first phrase of the largest total wins, an earlier one on a tie.
    CEDOCPhrase* best = nullptr;
    int bestCount = 0;
    for (const Total& t : totals_)
        if (t.count > bestCount) {
            best = t.first;
            bestCount = t.count;
        }
    return best;
}

bool FontsEqualIgnoringFlags(const CEDOCFont& a, const CEDOCFont& b)
{
    constexpr int kAddedByLayout = CEDOCFont::kUnderline | CEDOCFont::kStrikeThrough;
    return a.faceName.Compare(b.faceName.GetBuffer()) == 0 && a.kind == b.kind &&
           (a.flags | kAddedByLayout) == (b.flags | kAddedByLayout) && a.avgCharWidth == b.avgCharWidth &&
           a.maxCharWidth == b.maxCharWidth && a.descent == b.descent && a.italicAngle == b.italicAngle &&
           a.charsetRow == b.charsetRow && a.extentAbove == b.extentAbove && a.extentBelow == b.extentBelow;
}
