// The shrinking schedule, the rewritten size words, line spacing and character scale.
#include "engine/rtf/fitting/FitArithmetic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace AdjustPhrase;

TEST(ShrinkSchedule, TwoSizesOverflowingByAFifth)
{
    ShrinkSchedule schedule(24, 20, 0.8);
    EXPECT_EQ(schedule.Protected(), 3);
    EXPECT_EQ(schedule.Target(), 19);
    EXPECT_DOUBLE_EQ(schedule.Factor(), 16.0 / 21.0);
    EXPECT_EQ(schedule.ShrinkHalfPoints(24), 19);
    EXPECT_EQ(schedule.ShrinkHalfPoints(20), 16);
    EXPECT_EQ(schedule.ShrinkHalfPoints(2), 2);  // below the protected size nothing shrinks
    EXPECT_EQ(static_cast<int>(schedule.ShrinkPoints(12) * 2 + 0.5f), 19);
    EXPECT_EQ(static_cast<int>(schedule.ShrinkPoints(10) * 2 + 0.5f), 16);
    EXPECT_FLOAT_EQ(schedule.ShrinkPoints(1), 1);
    EXPECT_TRUE(schedule.Next());
    EXPECT_EQ(schedule.Target(), 18);
}

TEST(ShrinkSchedule, Targets)
{
    struct Case {
        int largest, smallest;
        double ratio;
        int target;
    };
    const std::vector<Case> cases = {
        {24, 20, 0.8, 19},
        {24, 24, 1.0, 23},   // a fit in width but not in lines still loses a half point
        {24, 24, 0.01, 1},   // never below 1
        {1, 1, 0.5, 1},
        {20, 0, 0.5, 10},    // a zero size protects nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        EXPECT_EQ(ShrinkSchedule(c.largest, c.smallest, c.ratio).Target(), c.target);
    }
}

TEST(ShrinkSchedule, NeverFittingStopsAtTheSmallestReadableSize)
{
    ShrinkSchedule schedule(24, 24, 0.9);
    int passes = 1;
    int last = schedule.Target();
    long fs = schedule.ShrinkHalfPoints(24);
    while (schedule.Next()) {
        ++passes;
        EXPECT_EQ(schedule.Target(), last - 1);
        last = schedule.Target();
        fs = schedule.ShrinkHalfPoints(24);
    }
    EXPECT_EQ(last, 17);
    EXPECT_EQ(fs, 17);  // 70 % of 12 points, in whole half points
    EXPECT_EQ(passes, 5);  // 21 down to 17
}

TEST(ShrinkSchedule, NoRunBelowItsSmallest)
{
    struct Case {
        long halfPoints;
        long smallest;
    };
    // 70 % of the size, but not below 5 points where the size was larger.
    const Case cases[] = {{24, 17}, {40, 28}, {14, 10}, {12, 10}, {10, 10}, {9, 7}, {8, 6}, {2, 2}, {1, 1}};
    // A schedule that would take everything down to a tenth.
    const ShrinkSchedule schedule(40, 40, 0.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfPoints);
        EXPECT_EQ(SmallestHalfPoints(c.halfPoints), c.smallest);
        EXPECT_EQ(schedule.ShrinkHalfPoints(c.halfPoints), c.smallest);
        EXPECT_GE(schedule.ShrinkPoints(c.halfPoints / 2.0f) * 2 + 1e-4f, c.halfPoints * 0.7f);
    }
    EXPECT_FLOAT_EQ(SmallestPoints(12), 8.4f);
    EXPECT_FLOAT_EQ(SmallestPoints(6), 5);
    EXPECT_FLOAT_EQ(SmallestPoints(4), 2.8f);
}

TEST(ShrinkSchedule, OnAPageWrittenSmallerNoRunBelow70PercentOfItsPdfSize)
{
    struct Case {
        float pageScale;
        long halfPoints;  // as written on the scaled page
        long smallest;
    };
    // At 0.7 a run is already at its floor; at 0.9 it may go down to 0.7 / 0.9 of its size.
    const Case cases[] = {{0.7f, 34, 34}, {0.7f, 10, 10}, {0.7f, 3, 3}, {0.9f, 45, 35}, {0.9f, 10, 10}, {1, 24, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfPoints);
        const ShrinkSchedule schedule(40, 40, 0.1, c.pageScale);
        EXPECT_EQ(SmallestHalfPoints(c.halfPoints, c.pageScale), c.smallest);
        EXPECT_EQ(schedule.ShrinkHalfPoints(c.halfPoints), c.smallest);
        EXPECT_GE(schedule.ShrinkPoints(c.halfPoints / 2.0f) * 2 + 1e-3f, 0.7f * c.halfPoints / c.pageScale);
    }
}

TEST(ShrinkFontSizeWords, RewritesOnlySizes)
{
    const ShrinkSchedule schedule(24, 20, 0.8);
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    const std::vector<Case> cases = {
        {u"{\\fs24 big}\\fs20 small", u"{\\fs19 big}\\fs16 small"},
        {u"\\fsx \\f24 \\\\fs24 \\fs", u"\\fsx \\f24 \\\\fs24 \\fs"},
        {u"\\fs0 a", u"\\fs1 a"},
        {u"\\rtlch\\afs24\\ltrch \\fs24 a", u"\\rtlch\\afs19\\ltrch \\fs19 a"},  // both script modes
        {u"\\fs99999999 a", u"\\fs2497 a"},  // counted as the largest size there is
        {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
        EXPECT_EQ(ShrinkFontSizeWords(c.in, schedule), c.out);
    }
}

// Raises, lowerings and spacings are lengths in the size they stand in, and shrink with it.
TEST(ShrinkFontSizeWords, LengthsShrinkWithTheirSize)
{
    // 22 half points become 17 and 11 become 10 in this pass.
    const ShrinkSchedule schedule(24, 20, 0.8);
    struct Case {
        std::u16string in;
        long base;
        std::u16string out;
    };
    const std::vector<Case> cases = {
        {u"{\\fs22 e{\\up12 n}}", 0, u"{\\fs17 e{\\up9 n}}"},
        {u"{\\fs11 \\up7 n}{\\fs11 \\dn7 n}", 0, u"{\\fs10 \\up6 n}{\\fs10 \\dn6 n}"},
        {u"{\\fs22 a}{\\up12 b}", 22, u"{\\fs17 a}{\\up9 b}"},   // the size outside the group
        {u"{\\fs22 a}{\\up12 b}", 0, u"{\\fs17 a}{\\up12 b}"},   // no size known: kept
        {u"\\fs22 {\\expndtw-20 a}\\expnd4 b", 0, u"\\fs17 {\\expndtw-15 a}\\expnd3 b"},
        {u"\\fs22 \\up0 a\\up b\\expndtw0 c", 0, u"\\fs17 \\up0 a\\up b\\expndtw0 c"},
        {u"\\fs11 \\up1 a", 0, u"\\fs10 \\up1 a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
        EXPECT_EQ(ShrinkFontSizeWords(c.in, schedule, c.base), c.out);
    }
}

TEST(SpreadLines, TwoLinesOfNaturalHeight24)
{
    const std::vector<LineHeights> lines = {{9, 9, 3}, {9, 9, 3}};
    struct Case {
        float boxHeight;
        int spacing;
        float height;
        bool wide;  // expansion of at least 0.75
    };
    const std::vector<Case> cases = {
        {30, 300, 30, true},
        {17, 170, 17, false},
        {24, 240, 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxHeight);
        const LineSpread spread = SpreadLines(lines, 2, c.boxHeight, c.boxHeight);
        EXPECT_EQ(spread.spacing, c.spacing);
        EXPECT_FLOAT_EQ(spread.height, c.height);
        EXPECT_EQ(spread.expansion >= 0.75f, c.wide);
    }
}

TEST(SpreadLines, PicturesKeepTheirHeight)
{
    // A picture raises the first line by 6 points; only the text's share is spread.
    const std::vector<LineHeights> lines = {{15, 9, 3}, {9, 9, 3}};
    const LineSpread spread = SpreadLines(lines, 2, 36, 36);
    EXPECT_EQ(spread.spacing, 300);
    EXPECT_FLOAT_EQ(spread.height, 36);
}

TEST(SpreadLines, DegenerateHeightsEnd)
{
    EXPECT_EQ(SpreadLines({}, 2, 30, 30).spacing, 240);
    EXPECT_EQ(SpreadLines({{0, 0, 0}, {0, 0, 0}}, 2, 30, 30).spacing, 240);
    // Only raised heights, taller than the box: no spacing can help, and the search ends.
    const LineSpread spread = SpreadLines({{40, 0, 0}, {0, 0, 0}}, 2, 30, 30);
    EXPECT_GE(spread.spacing, 0);
}

TEST(CharacterScale, SqueezesOneLine)
{
    struct Case {
        float width, box;
        int scale;
    };
    const std::vector<Case> cases = {{100, 100, 100}, {90, 100, 100}, {125, 100.001f, 80}, {150, 100, 66}, {0, 100, 100},
                                     // Never below what a reader takes, however narrow the box.
                                     {1000, 1, 1}, {100, 0, 1}, {100, -5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(CharacterScale(c.width, c.box), c.scale);
    }
}

} // namespace
