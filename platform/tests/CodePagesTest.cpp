/*
 * Tables of code page, UTF-16 text and bytes drive the conversions in both directions, and the
 * rows check the result together with the flag that tells whether a default was put in. Further
 * tests cover output larger than its input, conversion after closing, and eight threads converting
 * at once. The converters are shared by the whole process: CloseCodePages takes no argument, and
 * the next conversion has to work with no call to open anything.
 */
#include "platform/text/CodePages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using platform::CodePageToUtf16;
using platform::Utf16ToCodePage;

TEST(CodePages, EncodeAndDecodeEachPage)
{
    struct Case {
        int codePage;
        std::u16string text;
        std::string bytes;
    };
    // A hex escape takes in every hex digit after it, so the "a" of the 932 row is a literal of
    // its own; joined on, \x7Ba would read as one oversized escape.
    const Case cases[] = {
        {1250, u"Žluťoučký kůň", "\x8El\x75\x9Do\x75\xE8k\xFD k\xF9\xF2"},
        {1251, u"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {1252, u"€ é", "\x80 \xE9"},
        {1253, u"αΩ", "\xE1\xD9"},
        {1254, u"ğŞ", "\xF0\xDE"},
        {1255, u"אש", "\xE0\xF9"},
        {1256, u"ع", "\xDA"},
        {1257, u"ā", "\xE2"},
        {1258, u"đ", "\xF0"},
        {874, u"ก€", "\xA1\x80"},
        {932, u"日本a", "\x93\xFA\x96\x7B" "a"},
        {936, u"中", "\xD6\xD0"},
        {949, u"한", "\xC7\xD1"},
        {950, u"中", "\xA4\xA4"},
        {1361, u"가", "\x88\x61"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_TRUE(platform::IsSupportedCodePage(c.codePage));
        // The flag starts at the wrong answer, so a conversion that never writes it fails the row.
        bool defaulted = true;
        EXPECT_EQ(Utf16ToCodePage(c.codePage, c.text, &defaulted), c.bytes);
        EXPECT_FALSE(defaulted);
        defaulted = true;
        EXPECT_EQ(CodePageToUtf16(c.codePage, c.bytes, &defaulted), c.text);
        EXPECT_FALSE(defaulted);
    }
}

TEST(CodePages, MissingCharactersTakeTheDefaultAndSaySo)
{
    struct Case {
        int codePage;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {1252, u"aЖb", "a?b"},
        {1251, u"中", "?"},
        {936, u"x\U0001F600", "x?"}, // one default for the whole pair
        {932, u"\xD800z", "?z"},     // a lone surrogate
        {437, u"ab", "??"},          // not a supported page
        {0, u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        bool defaulted = false;
        EXPECT_EQ(Utf16ToCodePage(c.codePage, c.text, &defaulted), c.bytes);
        // Only the row with empty text expects a clear flag, even though its page is 0; the rest
        // lose at least one character.
        EXPECT_EQ(defaulted, !c.text.empty());
    }
    EXPECT_FALSE(platform::IsSupportedCodePage(437));
    bool defaulted = false;
    // D0 96 is U+0416, which page 1251 writes as C6. FF cannot occur in UTF-8, so it becomes the
    // default and sets the flag.
    EXPECT_EQ(platform::Utf8ToCodePage(1251, "\xD0\x96\xFF", &defaulted), "\xC6?");
    EXPECT_TRUE(defaulted);
}

TEST(CodePages, UndefinedAndCutOffBytesDecodeAsReplacement)
{
    struct Case {
        int codePage;
        std::string bytes;
        std::u16string text;
        bool defaulted;
    };
    // In page 936 D6 is the first byte of a pair, so at the end of the input it is a character cut
    // off.
    const Case cases[] = {
        {1252, "a\x81" "b", u"a\uFFFDb", true},
        {936, "a\xD6", u"a\uFFFD", true},
        {1258, "abc", u"abc", false},      // the last letter is held back until the flush
        {1258, "e\xEC", u"\u00E9", false}, // a base and its combining accent compose
        {437, "a", u"\uFFFD", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        bool defaulted = !c.defaulted;
        EXPECT_EQ(CodePageToUtf16(c.codePage, c.bytes, &defaulted), c.text);
        EXPECT_EQ(defaulted, c.defaulted);
    }
    EXPECT_EQ(platform::CodePageToUtf8(1251, "\xCF"), "\xD0\x9F");
}

TEST(CodePages, LongTextGrowsTheOutput)
{
    // Each character takes two bytes in page 936, so 5000 units become 10000 bytes: a buffer sized
    // by the count of units would be too small.
    std::u16string text(5000, u'中');
    const std::string bytes = Utf16ToCodePage(936, text);
    EXPECT_EQ(bytes.size(), 10000u);
    EXPECT_EQ(CodePageToUtf16(936, bytes), text);
}

TEST(CodePages, ConvertersOpenAgainAfterClosing)
{
    EXPECT_EQ(Utf16ToCodePage(1252, u"caf\u00e9"), "caf\xe9");
    platform::CloseCodePages();
    // The second close finds nothing open and still has to return normally.
    platform::CloseCodePages();
    EXPECT_EQ(Utf16ToCodePage(1252, u"caf\u00e9"), "caf\xe9");
    EXPECT_EQ(CodePageToUtf16(1251, "\xc0"), u"\u0410");
}

TEST(CodePages, ThreadsShareTheConverters)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    // Even threads use 936 and odd ones 1251, so four threads compete for each page. Each thread
    // counts in its own element of a vector sized beforehand, so the counting needs no lock.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &failures] {
            const int codePage = t % 2 ? 1251 : 936;
            const std::u16string text = t % 2 ? u"Привет мир" : u"中文字";
            for (int i = 0; i < 500; ++i)
                if (CodePageToUtf16(codePage, Utf16ToCodePage(codePage, text)) != text)
                    ++failures[t];
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

} // namespace
