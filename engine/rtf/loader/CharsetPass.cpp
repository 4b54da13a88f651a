#include "engine/rtf/loader/CharsetPass.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PhraseKinds.h"
#include "engine/rtf/measure/FindCharSet.h"
#include "engine/rtf/measure/MeasureContext.h"

#include <unordered_map>
#include <unordered_set>

bool ChooseFontCharsets(CEDOCPage& page, const InstalledFontTable* installed, const ConversionSettings& settings,
                        bool kinds)
{
    // One walk of the phrases counts every font's characters. A split moves phrases of the
    // font being chosen onto a copy appended to the list, which the walk then reaches too:
    // the copy, and a font reached a second time, are counted afresh.
    bool spacesLeft = false;
    const int before = page.phrases.GetCount();
    std::unordered_map<const CEDOCFont*, CharacterCounts> counts =
        kinds ? CharactersByFont(
                    page.phrases,
                    [](CEDOCPhrase& phrase, void* left) {
                        *static_cast<bool*>(left) |= UnderscoresToTextAndNormalizeKindLeavingSpaces(phrase);
                    },
                    &spacesLeft)
              : CharactersByFont(page.phrases);
    // Every unit of the phrases is counted: a right-to-left one is among a font's characters.
    bool rightToLeft = false;
    for (const auto& [font, characters] : counts)
        for (const auto& [c, n] : characters)
            rightToLeft |= c < 0x10000 && RtlCharClass(static_cast<char16_t>(c)) == 1;
    page.noRightToLeftText = !rightToLeft;
    std::unordered_set<const CEDOCFont*> fresh;
    for (ListPosition p = page.fonts.GetHeadPosition(); p;)
        fresh.insert(dynamic_cast<const CEDOCFont*>(page.fonts.GetNextValue(p)));
    const CharacterCounts none;
    for (ListPosition p = page.fonts.GetHeadPosition(); p;) {
        auto* font = dynamic_cast<CEDOCFont*>(page.fonts.GetNextValue(p));
        if (!font)
            continue;
        AdjustPhrase::MeasureContext context;
        context.Open(&page.fonts, &settings);
        const bool unchanged = fresh.erase(font) > 0;
        const auto it = counts.find(font);
        FindCharSet(context, *font, page.phrases, installed, &settings, page.fonts,
                    !unchanged ? nullptr : it != counts.end() ? &it->second : &none);
    }
    // A split cuts phrases, whose kinds then hang on new lengths: the kind pass sees them again.
    return kinds && !spacesLeft && page.phrases.GetCount() == before;
}
