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

// Room for the font and size pairs of a short list, filled in place without an arena.
template <class T, std::size_t N>
struct FixedRoom {
    T items[N];
    std::size_t count = 0;

    T* begin() { return items; }
    T* end() { return items + count; }
    std::size_t size() const { return count; }
    bool full() const { return count == N; }
    T& operator[](std::size_t i) { return items[i]; }
    T* insert(T* at, const T& value)
    {
        *at = value;
        ++count;
        return at;
    }
    void push_back(const T& value) { items[count++] = value; }
};

template <class C>
bool IsFull(const C& room)
{
    if constexpr (requires { room.full(); })
        return room.full();
    else
        return false;
}

// Kept inline: with the lists of one call on its stack the compiler sees which arena they
// draw from and allocates without a virtual call. False when a fixed room ran out first.
template <class Totals, class Known>
[[gnu::always_inline]] inline bool Tally(const CEDOCObList& objects, Totals& totals, Known& known, size_t& last)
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
                if (IsFull(known) || IsFull(totals))
                    return false;
                auto it = std::find_if(totals.begin(), totals.end(),
                                       [&](const auto& t) { return SameFontAndSize(*t.first, *phrase); });
                if (it == totals.end())
                    it = totals.insert(totals.end(), {phrase, 0});
                known.push_back({phrase->font, phrase->size, static_cast<size_t>(it - totals.begin())});
            }
        }
        totals[known[last].total].count += phrase->text.GetLength();
    }
    return true;
}

template <class Totals>
CEDOCPhrase* BestOf(Totals& totals)
{
    // The first phrase of the largest total wins, an earlier one on a tie.
    CEDOCPhrase* best = nullptr;
    int bestCount = 0;
    for (const auto& t : totals)
        if (t.count > bestCount) {
            best = t.first;
            bestCount = t.count;
        }
    return best;
}

} // namespace

CEDOCPhrase* FindDominantPhrase(const CEDOCObList& objects)
{
    // Most lists are a line's, with a few fonts: those are counted in fixed rooms; a list
    // with more is counted again from the start in the tally's growing lists.
    {
        FixedRoom<DominantPhraseTally::Total, 8> totals;
        FixedRoom<DominantPhraseTally::Known, 8> known;
        size_t last = 0;
        if (Tally(objects, totals, known, last))
            return BestOf(totals);
    }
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
    return BestOf(totals_);
}

bool FontsEqualIgnoringFlags(const CEDOCFont& a, const CEDOCFont& b)
{
    constexpr int kAddedByLayout = CEDOCFont::kUnderline | CEDOCFont::kStrikeThrough;
    // Most pairs share one font: its name equals itself, but its measures are still compared,
    // as a measure that is not a number equals nothing.
    return (&a == &b || a.OwnFaceName().Compare(b.OwnFaceName().GetBuffer()) == 0) && a.kind == b.kind &&
           (a.flags | kAddedByLayout) == (b.flags | kAddedByLayout) && a.avgCharWidth == b.avgCharWidth &&
           a.maxCharWidth == b.maxCharWidth && a.descent == b.descent && a.italicAngle == b.italicAngle &&
           a.charsetRow == b.charsetRow && a.extentAbove == b.extentAbove && a.extentBelow == b.extentBelow;
}
