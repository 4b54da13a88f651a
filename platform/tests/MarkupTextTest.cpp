// Text as the writers put it into their files: escaping, percent-encoding, field targets and
// font-table face names.
#include "platform/text/MarkupText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Quotes become &quot; only when the attribute flag is set, a NUL unit ends the text ("ab\0cd"
// gives "ab"), and a surrogate without its partner is either replaced or, under Reference, written
// as a decimal number, 0xD800 becoming &#55296;.
TEST(MarkupTextTest, Utf16ToUtf8Escaped)
{
    struct Case {
        std::u16string text;
        bool attribute;
        std::string expected;
        // Cases that give no fourth value expect EF BF BD, the UTF-8 form of U+FFFD, for a lone
        // surrogate.
        platform::LoneSurrogate lone = platform::LoneSurrogate::Replace;
    };
    const std::vector<Case> cases = {
        {u"a<b & c>", false, "a&lt;b &amp; c&gt;"},
        {u"say \"hi\"", false, "say \"hi\""},
        {u"say \"hi\"", true, "say &quot;hi&quot;"},
        {u"\u00e9\u20ac", false, "\xc3\xa9\xe2\x82\xac"},
        {u"\U0001F600", false, "\xf0\x9f\x98\x80"},
        {std::u16string(1, u'\xD800') + u"x", false, "\xef\xbf\xbdx"},
        {std::u16string(1, u'\xDC00') + u"x", false, "\xef\xbf\xbdx"},
        {std::u16string(u"ab\0cd", 5), false, "ab"},
        {std::u16string(1, u'\xD800') + u"x\U0001F600", true, "&#55296;x\xf0\x9f\x98\x80",
         platform::LoneSurrogate::Reference},
        {u"\U0001F600" + std::u16string(1, u'\xDC00'), true, "\xf0\x9f\x98\x80&#56320;",
         platform::LoneSurrogate::Reference},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Utf16ToUtf8Escaped(c.text, c.attribute, c.lone), c.expected);
}

// Bytes outside the kept set come out one by one as % and two upper-case hex digits, so C3 A9
// gives %C3%A9. A question mark or # is encoded in a URL path but kept in a field target.
TEST(MarkupTextTest, PercentEncodingKeepsOnlyItsBytes)
{
    struct Case {
        const char* name;
        std::string text;
        platform::KeptBytes kept;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"url path", "r\xc3\xa9port \"1\"_files/image001.jpg", platform::UrlPathBytes(),
         "r%C3%A9port%20%221%22_files/image001.jpg"},
        {"url path punctuation", "a-b.c_d~e/f?g#h%i", platform::UrlPathBytes(), "a-b.c_d~e/f%3Fg%23h%25i"},
        {"field target", "a b\"c\\d{e}f\x7F\x1F\xFF?#", platform::FieldTargetBytes(),
         "a%20b%22c%5Cd%7Be%7Df%7F%1F%FF?#"},
        {"nothing kept", std::string("\0A", 2), platform::KeptBytes(), "%00%41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::PercentEncodePath(c.text, c.kept), c.expected);
    }
}

TEST(MarkupTextTest, LinkTargetAndFaceName)
{
    // The quote and the closing brace are encoded, so the words after them stay inside the one
    // quoted target.
    EXPECT_EQ(platform::LinkTarget("http://x.org/a b\"} HYPERLINK \"evil"),
              "\"http://x.org/a%20b%22%7D%20HYPERLINK%20%22evil\"");
    EXPECT_EQ(platform::LinkTarget(""), "\"\"");
    // Braces, semicolon and backslash are dropped, not escaped; the space stays.
    EXPECT_EQ(platform::RtfFaceName("Odd{Face};\\ Name"), "OddFace Name");
    EXPECT_EQ(platform::RtfFaceName("Times New Roman"), "Times New Roman");
}

} // namespace
