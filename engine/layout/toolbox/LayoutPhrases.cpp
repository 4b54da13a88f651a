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
    // Lines ask it by the thousand, with a font or two each: the totals start on the stack.
    std::byte room[16 * sizeof(Total)];
    std::pmr::monotonic_buffer_resource arena(room, sizeof(room));
    std::pmr::vector<Total> totals(&arena);
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase || !SameFontAndSize(*phrase, *phrase))
            continue;
        auto it = std::find_if(totals.begin(), totals.end(),
                               [&](const Total& t) { return SameFontAndSize(*t.first, *phrase); });
        if (it == totals.end())
            it = totals.insert(totals.end(), {phrase, 0});
        it->count += phrase->text.GetLength();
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
