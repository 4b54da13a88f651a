#include "engine/rtf/runs/RunText.h"
#include "engine/rtf/runs/TextRunBuilder.h"

#include <gtest/gtest.h>

TEST(RunText, EscapeTable)
{
    EXPECT_EQ(EscapeRtfText(u"a\\b{c}d"), u"a\\\\b\\{c\\}d");
    EXPECT_EQ(EscapeRtfText(u"\u2013\u2014\u2018\u2019\u201C\u201D"),
              u"\\endash \\emdash \\lquote \\rquote \\ldblquote \\rdblquote ");
    EXPECT_EQ(EscapeRtfText(u"\uFB01x\uFB02"), u"fixfl");
    EXPECT_EQ(EscapeRtfText(u"\u00E9\u4E2D"), u"\u00E9\u4E2D");
    EXPECT_EQ(BookmarkName(u"Part one {a}"), u"Part_one_\\{a\\}");
}

TEST(RunText, GapSpaces)
{
    struct Case {
        float gap;
        float step;
        int spaces;
    };
    const Case cases[] = {
        {2, 10, 0},   {4, 10, 1},  {25, 10, 3},  {2.4f, 10, 1}, {10, 10, 1}, {12, 10, 1}, {13, 10, 2},
        {-5, 10, 0},  {50, 0, 0},  {50, -1, 0},  {1e30f, 10, kMaxGapSpaces}, {1e9f, 0.001f, kMaxGapSpaces},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GapSpaceCount(c.gap, c.step), c.spaces) << c.gap << " " << c.step;
    EXPECT_EQ(GapSpaceCount(2.4f, 10, false), 0);
}

// A drawn blank marks the gap it reaches across, also when it overlaps the words a little,
// but not one on another line, nor one beyond either word.
TEST(RunText, BlankBetweenWords)
{
    const CEDOCRect left(439.07f, 257.5f, 450.32f, 253.1f);
    const CEDOCRect right(451.46f, 257.5f, 467.24f, 253.1f);
    struct Case {
        CEDOCRect blank;
        bool between;
    };
    const Case cases[] = {
        {CEDOCRect(450.29f, 257.5f, 451.62f, 253.1f), true},
        {CEDOCRect(450.5f, 257.5f, 451.2f, 253.1f), true},
        {CEDOCRect(450.29f, 250.5f, 451.62f, 246.1f), false},
        {CEDOCRect(467.21f, 257.5f, 468.54f, 253.1f), false},
        {CEDOCRect(437.0f, 257.5f, 438.3f, 253.1f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlankLiesBetween({c.blank}, c.blank.right - c.blank.left, left, right), c.between)
            << c.blank.left << " " << c.blank.bottom;
}
