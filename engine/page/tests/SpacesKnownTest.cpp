// The ring of (font, size) keys that are known to draw spaces: a space unit or code 32 puts the
// key in; a later string of the same key needs none; the eleventh key pushes out the first.
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/text/SpacesKnown.h"

#include <gtest/gtest.h>

namespace {

DecodedString Text(const std::u16string& text)
{
    DecodedString s;
    s.text = text;
    s.codes.assign(text.begin(), text.end());
    return s;
}

TEST(SpacesKnown, KeysAndRing)
{
    EXPECT_EQ(SpaceKey("AB", 12.34), 65 + 66 + 123);
    EXPECT_EQ(SpaceKey("\xE9", 0), -23);  // bytes count as signed characters
    EXPECT_EQ(SpaceKey(nullptr, 1), 10);

    ExtractionContext context(1, "", 0);
    struct Step {
        const char* name;
        const char* font;
        double size;
        std::vector<DecodedString> strings;
        bool expected;
    };
    DecodedString code32;
    code32.text = u"x";
    code32.codes = {32};
    const Step steps[] = {
        {"no space, unknown key", "F", 10, {Text(u"ab")}, false},
        {"a space in the second string", "F", 10, {Text(u"ab"), Text(u"c d")}, true},
        {"known key needs no space", "F", 10, {Text(u"ab")}, true},
        {"another size is another key", "F", 11, {Text(u"ab")}, false},
        {"no-break and ideographic spaces", "G", 10, {Text(u"a\u3000")}, true},
        {"code 32 without a space unit", "H", 10, {code32}, true},
        {"a tab is no space", "I", 10, {Text(u"a\tb")}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(SpacesKnown(s.font, s.size, s.strings, context), s.expected);
    }

    // Ten more keys push out the first one ("F" at 10).
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(SpacesKnown("K", 20 + i, {Text(u" ")}, context));
    EXPECT_FALSE(SpacesKnown("F", 10, {Text(u"ab")}, context));
    EXPECT_TRUE(SpacesKnown("K", 29, {Text(u"ab")}, context));
}

}  // namespace
