#include "platform/text/GlyphList.h"

#include <initializer_list>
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

namespace {

using Answers = std::unordered_map<std::string_view, uint16_t>;

// Text decoding asks glyph after glyph: one hashed look-up, not a walk of four lists.
Answers FirstAnswers(std::initializer_list<std::span<const GlyphListEntry>> lists)
{
    Answers answers;
    for (const std::span<const GlyphListEntry> list : lists)
        for (const GlyphListEntry& entry : list)
            if (entry.name && entry.code != 0) // ".notdef" is no character
                answers.emplace(entry.name, entry.code);
    return answers;
}

int Find(const Answers& answers, const char* name)
{
    if (!name)
        return -1;
    const auto found = answers.find(std::string_view(name));
    return found == answers.end() ? -1 : found->second;
}

} // namespace

int GlyphListUnicode(const char* name)
{
    static const Answers kAnswers =
        FirstAnswers({DingbatGlyphList(), PublishedGlyphList(), MathVariantGlyphList(), FurtherGlyphNames()});
    return Find(kAnswers, name);
}

int TextGlyphListUnicode(const char* name)
{
    static const Answers kAnswers = FirstAnswers({PublishedGlyphList(), MathVariantGlyphList(), FurtherGlyphNames()});
    return Find(kAnswers, name);
}

} // namespace platform
