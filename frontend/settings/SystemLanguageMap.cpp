/*
 * Splits a locale name into language and territory and looks up the language's position in a fixed
 * table, falling back to 1.
 */
#include "frontend/settings/SystemLanguageMap.h"

#include "platform/syslang/SystemLanguage.h"

namespace quillbox {

int MapSystemLanguage(std::string_view localeName)
{
    platform::LocaleParts parts = platform::SplitLocaleName(localeName);
    // Chinese is the one language where the territory matters: zh_CN gives 2, while zh_TW and a
    // bare zh give 3.
    if (parts.language == "zh")
        return parts.territory == "CN" ? 2 : 3;
    static constexpr struct {
        std::string_view code;
        int position;
    } kPositions[] = {
        {"cs", 17}, {"de", 7},  {"es", 4},  {"fr", 8},  {"it", 6},  {"ja", 10}, {"ko", 9},
        {"nl", 15}, {"pl", 18}, {"pt", 5},  {"rm", 16}, {"ru", 12}, {"hr", 11}, {"sr", 11},
        {"bs", 11}, {"sk", 19}, {"sv", 13}, {"sl", 20}, {"vi", 14},
    };
    for (const auto& entry : kPositions)
        if (parts.language == entry.code)
            return entry.position;
    return 1;
}

int MapSystemLanguage() { return MapSystemLanguage(platform::SystemLocaleName()); }

} // namespace quillbox
