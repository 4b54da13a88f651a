/*
 * Checks that points become twips, twenty to the point, cut toward zero and held at 31680: 1.04
 * points are 20.8 twips and give 20, while NaN gives 0.
 */
#include "platform/text/RtfUnits.h"

#include <gtest/gtest.h>
#include <limits>

TEST(RtfUnits, TruncatedAndHeldInRange)
{
    struct Case {
        double points;
        int32_t twips;
    };
    const Case cases[] = {{0.0, 0}, {1.04, 20}, {-1.04, -20}, {1584.0, 31680}, {2000.0, 31680}, {1e12, 31680},
                          {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::TwipsFromPoints(c.points), c.twips) << c.points;
    EXPECT_EQ(platform::TruncToInt32(-1e12), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(platform::TruncToInt32(-2.9), -2);
}
