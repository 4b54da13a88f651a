#include "platform/text/GlyphList.h"

#include <string_view>
#include <unordered_map>

namespace platform {

namespace {
#include "platform/text/GlyphListData.inc"
} // namespace

std::span<const GlyphListEntry> PublishedGlyphList() { return kGlyphListEntries; }
std::span<const GlyphListEntry> DingbatGlyphList() { return kZapfDingbatsListEntries; }
std::span<const GlyphListEntry> MathVariantGlyphList() { return kMathVariantsEntries; }
std::span<const GlyphListEntry> FurtherGlyphNames() { return kFurtherNamesEntries; }

int GlyphListUnicode(const char* name)
{
    // Text decoding asks glyph after glyph: one hashed look-up, not a walk of four lists.
    static const std::unordered_map<std::string_view, uint16_t> kFirstAnswers = [] {
        std::unordered_map<std::string_view, uint16_t> answers;
        for (const std::span<const GlyphListEntry> list :
             {DingbatGlyphList(), PublishedGlyphList(), MathVariantGlyphList(), FurtherGlyphNames()})
            for (const GlyphListEntry& entry : list)
                if (entry.name && entry.code != 0) // ".notdef" is no character
                    answers.emplace(entry.name, entry.code);
        return answers;
    }();
    if (!name)
        return -1;
    const auto found = kFirstAnswers.find(std::string_view(name));
    return found == kFirstAnswers.end() ? -1 : found->second;
}

} // namespace platform
