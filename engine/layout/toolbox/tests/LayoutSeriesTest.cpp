#include "engine/layout/toolbox/LayoutSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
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
    // A rare run between two common ones: the run after it keeps its own values.
    std::vector<float> nineAndNine(9, 1.1f);
    nineAndNine.insert(nineAndNine.end(), 9, 3.2f);
    std::vector<float> nineRareNine(9, 1.1f);
    nineRareNine.push_back(2.5f);
    nineRareNine.insert(nineRareNine.end(), 9, 3.2f);
    tenAndTwo.insert(tenAndTwo.end(), {5.1f, 5.2f});
    tenAndTwoKept.insert(tenAndTwoKept.end(), {5.1f, 5.2f});
    const Case cases[] = {
        {nineteenAndFive, nineteen},      // the run of nineteen alone reaches 90 % of 20
        {tenAndTwo, tenAndTwoKept},       // ten are fewer than 90 % of 12: nothing dropped
        {{-0.5f, 2, 2, 2}, {2, 2, 2}},    // a negative value never survives
        {nineRareNine, nineAndNine},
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

// The sort ends in the order adjacent swaps of larger values leave, bit for bit: equal values
// keep their order, which shows in 0 and -0, and a NaN stays where the swaps leave it.
TEST(BubbleSorts, FloatsEndAsTheSwapsLeaveThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::pair<const char*, std::vector<float>>> cases = {
        {"one value", {-0.0f}},
        {"zeros of both signs among others", {0.0f, -0.0f, 3, -0.0f, 0.0f, -1, 0.0f}},
        {"negative zeros first", {-0.0f, -0.0f, 0.0f, 2, -0.0f}},
        {"zeros of one sign", {-0.0f, 1, -0.0f, -2}},
        {"ties and infinities", {2, -inf, 2, inf, -3, 2, -inf}},
        {"a NaN among zeros", {0.0f, nan, -0.0f, 1, -1}},
        {"already sorted", {-2, -0.0f, 0.0f, 1, 1, 5}},
    };
    // Many values with many ties, as a page's gaps have.
    std::vector<float> many;
    uint32_t state = 12345;
    for (int i = 0; i < 500; ++i) {
        state = state * 1103515245u + 12345u;
        const int pick = static_cast<int>((state >> 16) % 9);
        many.push_back(pick == 0 ? -0.0f : pick == 1 ? 0.0f : static_cast<float>(pick % 4) * 1.5f - 2);
    }
    cases.emplace_back("many values with ties", many);
    auto bits = [](const std::vector<float>& values) {
        std::vector<uint32_t> out(values.size());
        if (!values.empty())
            std::memcpy(out.data(), values.data(), values.size() * sizeof(float));
        return out;
    };
    for (auto& [name, values] : cases) {
        SCOPED_TRACE(name);
        std::vector<float> expected = values;
        for (size_t end = expected.size(); end-- > 1;)
            for (size_t i = 0; i < end; ++i)
                if (expected[i + 1] < expected[i])
                    std::swap(expected[i], expected[i + 1]);
        std::vector<float> sorted = values;
        BubbleSortFloats(sorted.data(), static_cast<int>(sorted.size()));
        EXPECT_EQ(bits(sorted), bits(expected));
    }
}

} // namespace
