#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ASCII at the start, in the middle and after a lone surrogate, beside every length of
// sequence: the bytes are those the general rule gives unit by unit.
TEST(TextCodecTest, Utf16ToUtf8)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::string expected;
    };
    const Case cases[] = {
        {"empty", u"", ""},
        {"ASCII only", u"Hello, 1", "Hello, 1"},
        {"ASCII then two bytes", u"ab\u00E9c", "ab\xC3\xA9" "c"},
        {"three bytes first", u"\u20ACx", "\xE2\x82\xAC" "x"},
        {"surrogate pair after ASCII", u"A\U0001F600B", "A\xF0\x9F\x98\x80" "B"},
        {"lone high surrogate at the end", std::u16string(u"ok") + char16_t(0xD83D), "ok\xEF\xBF\xBD"},
        {"lone low surrogate then ASCII", std::u16string(1, char16_t(0xDE00)) + u"z", "\xEF\xBF\xBD" "z"},
        {"the last ASCII unit and the first beyond", u"\u007F\u0080", "\x7F\xC2\x80"},
        {"ASCII between quotes", u"\u201Cab\u201D c\u2019d", "\xE2\x80\x9C" "ab\xE2\x80\x9D c\xE2\x80\x99" "d"},
        {"lone high surrogate then ASCII", std::u16string(u"a") + char16_t(0xD83D) + u"b", "a\xEF\xBF\xBD" "b"},
        {"ASCII longer than a buffer after a pair", u"\U0001F600" + std::u16string(70, u'x') + u"\u00E9",
         "\xF0\x9F\x98\x80" + std::string(70, 'x') + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::Utf16ToUtf8(c.text), c.expected);
        // Appended after other bytes, the same bytes follow them unchanged.
        std::string appended = "\xC3\xA9z";
        platform::AppendUtf16AsUtf8(appended, c.text);
        EXPECT_EQ(appended, "\xC3\xA9z" + c.expected);
    }
}

} // namespace
