#include "engine/layout/toolbox/LayoutPhrases.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPhrase.h"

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
    std::vector<CEDOCPhrase*> phrases;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p)))
            phrases.push_back(phrase);
    CEDOCPhrase* best = nullptr;
    int bestCount = 0;
    for (CEDOCPhrase* phrase : phrases) {
        int count = 0;
        for (const CEDOCPhrase* other : phrases)
            if (SameFontAndSize(*phrase, *other))
                count += other->text.GetLength();
        if (count > bestCount) {
            best = phrase;
            bestCount = count;
        }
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
