/*
 * Checks how the arguments of a conversion call are normalised before use: page ranges resolved
 * against the page count, caller option blocks copied over defaults, and the output format picked
 * from the path's ending.
 */
#include "engine/api/ConversionArguments.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tideconv;

TEST(ConversionArgumentsTest, PageRanges)
{
    struct Case {
        int first, last, pageCount;
        int result, wantFirst, wantLast;
    };
    // One negative end selects the whole document, even when the other end is out of range, as in
    // -1..5 of 3. Reversed ranges, a last page equal to the count and an empty document are
    // refused.
    const Case cases[] = {
        {-1, 5, 3, CPI_OK, 0, 2},   {-1, -1, 3, CPI_OK, 0, 2}, {1, -1, 3, CPI_OK, 0, 2},
        {0, 2, 3, CPI_OK, 0, 2},    {1, 1, 3, CPI_OK, 1, 1},   {2, 1, 3, CPI_ERR_RANGE, 0, 0},
        {0, 3, 3, CPI_ERR_RANGE, 0, 0}, {0, 0, 0, CPI_ERR_RANGE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " of " << c.pageCount);
        PageRange range;
        ASSERT_EQ(ResolvePageRange(c.first, c.last, c.pageCount, range), c.result);
        if (c.result == CPI_OK) {
            EXPECT_EQ(range.first, c.wantFirst);
            EXPECT_EQ(range.last, c.wantLast);
            EXPECT_EQ(range.pageCount, c.pageCount);
        }
    }
}

TEST(ConversionArgumentsTest, OptionBlocksAreCopiedUpToTheirStamp)
{
    CPIRTFOPTIONS caller{};
    // Twelve bytes cover cbSize, jpegQuality and flags, so keywordFile, which starts at offset 12,
    // keeps its empty default.
    caller.cbSize = 12;
    caller.jpegQuality = 40;
    caller.flags = 0x20;
    std::strcpy(caller.keywordFile, "keywords.xml");
    CPIRTFOPTIONS copy = CopyRtfOptions(&caller);
    EXPECT_EQ(copy.jpegQuality, 40);
    EXPECT_EQ(copy.flags, 0x20u);
    EXPECT_STREQ(copy.keywordFile, "");
    EXPECT_EQ(copy.cbSize, CPI_RTFOPTIONS_SIZE);

    // A stamp above the full 276 bytes still copies the whole block.
    caller.cbSize = 280;
    EXPECT_STREQ(CopyRtfOptions(&caller).keywordFile, "keywords.xml");
    // A negative stamp copies nothing, so quality is the default 75, not the caller's 40.
    caller.cbSize = -5;
    EXPECT_EQ(CopyRtfOptions(&caller).jpegQuality, 75);
    CPIRTFOPTIONS defaults = CopyRtfOptions(nullptr);
    EXPECT_EQ(defaults.jpegQuality, 75);
    EXPECT_EQ(defaults.flags, 0u);

    CPIHTML4OPTIONS html = CopyHtml4Options(nullptr);
    EXPECT_EQ(html.flags, 0u);
    EXPECT_EQ(html.jpegQuality, 75);
    EXPECT_EQ(html.resolution, 96.0f);
}

TEST(ConversionArgumentsTest, TextOutputsByName)
{
    struct Case {
        const char16_t* path;
        bool text;
    };
    // Only the final extension counts, in any case, and its dot is required.
    const Case cases[] = {
        {u"out.txt", true}, {u"/a/OUT.TXT", true}, {u"a.Txt", true}, {u"a.rtf", false},
        {u"txt", false},    {u"a.txt.rtf", false}, {u"atxt", false}, {nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsTextOutput(c.path), c.text);
}
