// The one list of glyph names to Unicode both engines read.
#include "platform/text/GlyphList.h"
#include "platform/text/GlyphNameText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

TEST(GlyphListTest, FirstListThatKnowsTheNameAnswers)
{
    struct Case {
        const char* name;
        int unicode;
    };
    const Case cases[] = {
        {"A", 0x41},
        {"space", 0x20},
        {"Delta", 0x394},         // named twice in the published list: the lower value
        {"afii10017", 0x410},     // the numbered Cyrillic names
        {"afii10018", 0x411},
        {"a1", 0x2701},           // dingbats
        {"a96", 0x2775},
        {"uni0028.alt1", 0xE004}, // math variants
        {"arrowvertex", 0xF8E6},  // the published list before the further names
        {"Bscript", 0x212C},
        {"uni0411", -1},          // names that spell their value are not in the lists
        {".notdef", -1},
        {"", -1},
        {"nosuchglyph", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::GlyphListUnicode(c.name), c.unicode);
    }
    EXPECT_EQ(platform::GlyphListUnicode(nullptr), -1);
    // Outside a dingbats font the dingbats' names are nobody's; every other name reads the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool dingbat = c.name[0] == 'a' && c.name[1] >= '1' && c.name[1] <= '9';
        EXPECT_EQ(platform::TextGlyphListUnicode(c.name), dingbat ? -1 : c.unicode);
    }
    EXPECT_EQ(platform::GlyphNameText("afii10018.sc", &platform::GlyphListUnicode), u"\u0411");
}

// Every name of every list against a walk of the lists in order: the look-up may sort and index,
// but must answer as the walk does, duplicates included.
TEST(GlyphListTest, EveryNameAnswersAsAWalkOfTheLists)
{
    const auto walk = [](std::initializer_list<std::span<const platform::GlyphListEntry>> lists, const char* name) {
        for (const auto list : lists)
            for (const auto& entry : list)
                if (entry.name && entry.code != 0 && std::strcmp(entry.name, name) == 0)
                    return static_cast<int>(entry.code);
        return -1;
    };
    const auto dingbats = platform::DingbatGlyphList(), published = platform::PublishedGlyphList(),
               math = platform::MathVariantGlyphList(), further = platform::FurtherGlyphNames();
    for (const auto list : {dingbats, published, math, further})
        for (const auto& entry : list) {
            if (!entry.name)
                continue;
            SCOPED_TRACE(entry.name);
            ASSERT_EQ(platform::GlyphListUnicode(entry.name), walk({dingbats, published, math, further}, entry.name));
            ASSERT_EQ(platform::TextGlyphListUnicode(entry.name), walk({published, math, further}, entry.name));
        }
}

TEST(GlyphListTest, ListsAreGroupedAndClosed)
{
    for (const auto list : {platform::PublishedGlyphList(), platform::DingbatGlyphList(),
                            platform::MathVariantGlyphList(), platform::FurtherGlyphNames()}) {
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.back().name, nullptr);
        EXPECT_EQ(list.back().code, 0);
    }
    EXPECT_GT(platform::PublishedGlyphList().size(), 4000u);
}

} // namespace
