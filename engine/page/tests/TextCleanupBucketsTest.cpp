// The rectangle buckets behind the clean-up passes: every key whose rectangle meets the query
// comes back (edges included), also for grown, huge, far-off and non-finite rectangles.
#include "engine/page/extract/RectBuckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

bool Meets(const CEDOCRect& a, const CEDOCRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

TEST(TextCleanupBuckets, EveryMeetingRectangleIsReturned)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> position(-50, 650);
    std::uniform_real_distribution<float> extent(0, 40);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<CEDOCRect> rects;
        for (int i = 0; i < 300; ++i) {
            const float x = position(random), y = position(random);
            rects.emplace_back(x, y + extent(random), x + extent(random), y);
        }
        // A few page-wide ones, one beyond the area and one on another's edge.
        rects.emplace_back(0, 800, 612, 0);
        rects.emplace_back(5000, 5010, 5010, 5000);
        rects.emplace_back(rects[0].right, rects[0].top, rects[0].right + 10, rects[0].bottom);
        // Odd rounds expect few keys, so the grid is coarser than the rectangles ask for.
        RectBuckets buckets(CEDOCRect(0, 792, 612, 0), RectBuckets::Typical(rects), round % 2 ? 3 : rects.size());
        for (size_t i = 0; i < rects.size(); ++i)
            buckets.Insert(static_cast<int>(i), rects[i]);
        // Some grow, as merged rectangles do.
        for (size_t i = 0; i < rects.size(); i += 7) {
            rects[i].UnionWith(CEDOCRect(rects[i].left, rects[i].top, rects[i].right + 100, rects[i].bottom));
            buckets.Insert(static_cast<int>(i), rects[i]);
        }
        auto checkAll = [&] {
            for (const CEDOCRect& query : rects) {
                const std::vector<int> keys = buckets.Query(query);
                ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
                ASSERT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
                for (size_t i = 0; i < rects.size(); ++i) {
                    if (Meets(query, rects[i])) {
                        ASSERT_TRUE(std::binary_search(keys.begin(), keys.end(), static_cast<int>(i))) << i;
                    }
                }
                // Asked for the keys above its own, it gives those of the full answer alone.
                const int after = static_cast<int>(&query - rects.data());
                std::vector<int> later;
                buckets.Query(query, later, after);
                std::vector<int> above;
                std::copy_if(keys.begin(), keys.end(), std::back_inserter(above), [after](int key) { return key > after; });
                ASSERT_EQ(later, above);
            }
        };
        checkAll();
        // Growing on after the first queries, some for the second time.
        for (size_t i = 0; i < rects.size(); i += 5) {
            rects[i].UnionWith(CEDOCRect(rects[i].left, rects[i].top + 60, rects[i].right, rects[i].bottom));
            buckets.Insert(static_cast<int>(i), rects[i]);
        }
        checkAll();
    }
}

TEST(TextCleanupBuckets, OddRectanglesAndAreas)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        CEDOCRect area;
    };
    const Case cases[] = {
        {"page", {0, 792, 612, 0}},
        {"empty area", {0, 0, 0, 0}},
        {"infinite area", {-inf, inf, inf, -inf}},
        {"NaN area", {nan, 10, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CEDOCRect> rects = {
            {10, 20, 20, 10}, {-inf, inf, inf, -inf}, {nan, 5, 5, 0}, {1e30f, 1e30f, 1e30f, 1e30f}, {20, 20, 30, 10}};
        RectBuckets buckets(c.area, RectBuckets::Typical(rects), rects.size());
        for (size_t i = 0; i < rects.size(); ++i)
            buckets.Insert(static_cast<int>(i), rects[i]);
        // The touching neighbour and the rectangles that cannot be placed come back.
        const std::vector<int> keys = buckets.Query(rects[0]);
        for (int key : {0, 1, 2, 4})
            EXPECT_TRUE(std::binary_search(keys.begin(), keys.end(), key)) << key;
        // A query that cannot be placed gets every key.
        EXPECT_EQ(buckets.Query(rects[2]).size(), rects.size());
        // Keys above 1 only: those that cannot be placed are left out below it as well.
        std::vector<int> later;
        buckets.Query(rects[0], later, 1);
        std::vector<int> above;
        std::copy_if(keys.begin(), keys.end(), std::back_inserter(above), [](int key) { return key > 1; });
        EXPECT_EQ(later, above);
        EXPECT_TRUE(std::binary_search(later.begin(), later.end(), 2));
    }
}

} // namespace
