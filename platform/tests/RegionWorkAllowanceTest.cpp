// Regions built against a caller's allowance of work: the work done is taken from it, a
// conversion that would pass it is refused at the cost of its edges only (however far the
// polygons reach), and an unlimited build is unchanged.
#include "platform/region/Region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::FillRule;
using platform::Region;
using platform::RegionPoint;

TEST(RegionWorkAllowance, WorkIsTakenFromTheAllowance)
{
    // A triangle of two slanted edges: every row is converted on its own.
    const std::vector<RegionPoint> triangle = {{0, 0}, {100, 0}, {50, 100}};
    const std::vector<int> counts = {3};
    struct Case {
        int64_t allowance;
        bool built;
    };
    const Case cases[] = {{int64_t{1} << 30, true}, {400, true}, {100, false}, {0, false}, {-5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowance);
        int64_t left = c.allowance;
        auto region = Region::FromPolygons(triangle, counts, FillRule::Winding, &left);
        EXPECT_EQ(region.has_value(), c.built);
        if (c.built) {
            EXPECT_LT(left, c.allowance);
            EXPECT_GT(left, 0);
            EXPECT_TRUE(region->MeetsRect(48, 50, 52, 54));
            EXPECT_FALSE(region->MeetsRect(0, 90, 5, 99));
        } else {
            EXPECT_EQ(left, std::max<int64_t>(c.allowance - 2, 0));
        }
    }
    // Polygons reaching far beyond the allowance are refused at once.
    const std::vector<RegionPoint> far = {{0, 0}, {1 << 26, -(1 << 26)}, {1 << 26, 1 << 26}};
    int64_t plenty = int64_t{1} << 40;
    EXPECT_FALSE(Region::FromPolygons(far, counts, FillRule::Winding, &plenty));
    EXPECT_EQ(plenty, (int64_t{1} << 40) - 3);
    EXPECT_FALSE(Region::FromPolygons(far, counts, FillRule::Winding));
    // Refusals before any conversion cost nothing.
    int64_t left = 1000;
    const std::vector<int> wrong = {4};
    EXPECT_FALSE(Region::FromPolygons(triangle, wrong, FillRule::Winding, &left));
    EXPECT_EQ(left, 1000);
}

TEST(RegionWorkAllowance, SameRegionWithOrWithoutAllowance)
{
    const std::vector<RegionPoint> star = {{50, 0}, {80, 100}, {0, 35}, {100, 35}, {20, 100}};
    const std::vector<int> counts = {5};
    for (FillRule rule : {FillRule::Alternate, FillRule::Winding}) {
        int64_t left = int64_t{1} << 20;
        auto limited = Region::FromPolygons(star, counts, rule, &left);
        auto free = Region::FromPolygons(star, counts, rule);
        ASSERT_TRUE(limited && free);
        for (int y = 0; y < 100; y += 3)
            for (int x = 0; x < 100; x += 3)
                ASSERT_EQ(limited->MeetsRect(x, y, x + 1, y + 1), free->MeetsRect(x, y, x + 1, y + 1)) << x << ' ' << y;
    }
}

} // namespace
