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

} // namespace

CEDOCPhrase* FindDominantPhrase(const CEDOCObList& objects)
{
    // One total per font and size, in the order each first appears: a dense page's whole
    // text is asked at once, so comparing every phrase with every other is too slow. The
    // first phrase of the largest total wins, an earlier one on a tie.
    struct Total {
        CEDOCPhrase* first;
        int count;
    };
    // A phrase's total depends only on its font object and size, and totals are only ever
    // added at the end: the total found for a pair stays the first that matches it.
    struct Known {
        const CEDOCFont* font;
        float size;
        size_t total;
    };
    // Asked of every line, which mostly holds a few fonts: the lists stay on the stack then.
    std::byte room[64 * sizeof(Known)];
    std::pmr::monotonic_buffer_resource arena(room, sizeof(room));
    std::pmr::vector<Total> totals(&arena);
    std::pmr::vector<Known> known(&arena);
    size_t last = 0; // the pair of the phrase before
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase || !SameFontAndSize(*phrase, *phrase))
            continue;
        auto same = [&](const Known& k) { return k.font == phrase->font && k.size == phrase->size; };
        if (last == known.size() || !same(known[last])) {
            last = static_cast<size_t>(std::find_if(known.begin(), known.end(), same) - known.begin());
            if (last == known.size()) {
                auto it = std::find_if(totals.begin(), totals.end(),
                                       [&](const Total& t) { return SameFontAndSize(*t.first, *phrase); });
                if (it == totals.end())
                    it = totals.insert(totals.end(), {phrase, 0});
                known.push_back({phrase->font, phrase->size, static_cast<size_t>(it - totals.begin())});
            }
        }
        totals[known[last].total].count += phrase->text.GetLength();
    }
    CEDOCPhrase* best = nullptr;
    int bestCount = 0;
    for (const Total& t : totals)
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
