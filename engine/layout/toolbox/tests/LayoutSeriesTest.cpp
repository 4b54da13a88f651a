#include "engine/layout/toolbox/LayoutSeries.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FindRatioJump, Cases)
{
    struct Case {
        std::vector<float> values;
        bool firstMatch;
        float ratio;
        int start;
        float minimum;
        int expected;
    };
    const Case cases[] = {
        {{10, 11, 12, 30, 31}, false, 0, 0, 0, 2}, // 30 / 12 is the largest ratio
        {{10, 11, 12}, false, 0, 0, 0, -1},        // nothing reaches 1.25
        {{10, 11, 12}, true, 1.05f, 0, 0, 0},      // 11 / 10 at once
        {{10, 11, 12, 30, 31}, false, 0, 0, 20, -1}, // the jump's value is below the minimum
        {{0, 0, 5, 20}, false, 0, 0, 0, 1},        // after a zero the value itself is the ratio
        {{0, 0, 5}, false, 0, 0, 0, -1},           // skipping reached the last index
        {{5}, false, 0, 0, 0, -1},
        {{10, 11, 12, 30}, false, 0, 3, 0, -1},    // the start is the last index
        {{10, 20, 21, 50}, true, 2.2f, 0, 0, 2},   // first match later in the series
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values) + " start " + std::to_string(c.start));
        EXPECT_EQ(FindRatioJump(c.values.data(), static_cast<int>(c.values.size()), c.firstMatch, c.ratio, c.start,
                                c.minimum),
                  c.expected);
    }
}

TEST(DropRareValues, Cases)
{
    struct Case {
        std::vector<float> values;
        std::vector<float> kept;
    };
    std::vector<float> nineteen(19, 1.5f);
    std::vector<float> nineteenAndFive = nineteen;
    nineteenAndFive.push_back(5.0f);
    std::vector<float> tenAndTwo(10, 1.2f);
    std::vector<float> tenAndTwoKept = tenAndTwo;
    tenAndTwo.insert(tenAndTwo.end(), {5.1f, 5.2f});
    tenAndTwoKept.insert(tenAndTwoKept.end(), {5.1f, 5.2f});
    const Case cases[] = {
        {nineteenAndFive, nineteen},      // the run of nineteen alone reaches 90 % of 20
        {tenAndTwo, tenAndTwoKept},       // ten are fewer than 90 % of 12: nothing dropped
        {{-0.5f, 2, 2, 2}, {2, 2, 2}},    // a negative value never survives
        {{3}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        std::vector<float> values = c.values;
        int count = static_cast<int>(values.size());
        EXPECT_TRUE(DropRareValues(values.data(), &count));
        values.resize(static_cast<size_t>(count));
        EXPECT_EQ(values, c.kept);
    }
}

TEST(BubbleSorts, PartnersMoveInStep)
{
    int keys[] = {3, 1, 2};
    int partners[] = {30, 10, 20};
    BubbleSortWithPartner(keys, partners, 3);
    EXPECT_EQ(std::vector<int>(keys, keys + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(std::vector<int>(partners, partners + 3), (std::vector<int>{10, 20, 30}));
    float values[] = {2.5f, -1, 0};
    BubbleSortFloats(values, 3);
    EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{-1, 0, 2.5f}));
}

} // namespace
