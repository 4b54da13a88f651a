// Points against segments and polygons, and scans joined into contours.
#include "htmlengine/reader/render/RenderGeometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace glean;

// The result tells where the point lies: 0 outside, 1 inside, 2 on the first edge, and 10 plus the
// index for a nearby vertex. A vertex wins over the inside, so (9.5,9.5) gives 12.
TEST(RenderGeometry, PointInPolygon)
{
    // The closing point repeats vertex 0; a point near both must report the first, 10 and not 14.
    const std::vector<FloatPoint> closed{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const std::vector<FloatPoint> open{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char* name;
        const std::vector<FloatPoint>* polygon;
        float x, y;
        int32_t expected;
    };
    // The edge band is much narrower than the vertex distance of 2.0: 0.2 from the edge already
    // counts as inside.
    const Case cases[] = {
        {"centre", &closed, 5, 5, 1},
        {"outside", &closed, 20, 5, 0},
        {"near vertex 0", &closed, 0.5f, 0.5f, 10},
        {"near vertex 2", &closed, 9.5f, 9.5f, 12},
        {"on the first edge", &closed, 5, 0.01f, 2},
        {"just inside the first edge", &closed, 5, 0.2f, 1},
        {"open outline still turns", &open, 5, 5, 1},
        {"open outline, outside", &open, -5, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointInPolygon(*c.polygon, c.x, c.y, 2.0), c.expected);
    }
    EXPECT_EQ(PointInPolygon({}, 1, 1, 2.0), 0);
}

TEST(RenderGeometry, PointsAgainstSegments)
{
    // Starts at a value no projection here yields, so an untouched foot can be told from a written
    // one.
    FloatPoint foot{-1, -1};
    EXPECT_TRUE(ProjectPointOnSegment(5, 5, 0, 0, 10, 0, 0.5, &foot));
    EXPECT_FLOAT_EQ(foot.x, 5);
    EXPECT_FLOAT_EQ(foot.y, 0);
    foot = {-1, -1};
    EXPECT_FALSE(ProjectPointOnSegment(5, 5, 0, 0, 0.1f, 0, 1.0, &foot));
    EXPECT_FLOAT_EQ(foot.x, -1) << "a segment shorter than eps writes no foot";
    EXPECT_FALSE(ProjectPointOnSegment(20, 5, 0, 0, 10, 0, 0.5, &foot)) << "foot beyond the end";

    struct Case {
        float px, py;
        double eps;
        bool near;
    };
    // The limit is exclusive: a distance of 0.5 fails with eps 0.5. Past the end, the line's
    // extension does not count, so (11,0) is not near.
    const Case cases[] = {{5, 0.5f, 1.0, true}, {5, 0.5f, 0.5, false}, {5, 0, 0.1, true}, {11, 0, 0.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.px << "," << c.py << " eps " << c.eps);
        EXPECT_EQ(IsPointNearSegment(c.px, c.py, 0, 0, 10, 0, c.eps), c.near);
    }
}

// The arguments after the limit are x, y, width and height. The second scan starts at y 5, where
// the first ends, and joins it; the third touches neither and opens a new contour.
TEST(RenderGeometry, BuildContours)
{
    std::vector<Contour> contours;
    BuildContours(contours, 8, 0, 0, 10, 5);
    BuildContours(contours, 8, 0, 5, 10, 5);
    BuildContours(contours, 8, 20, 0, 5, 5);
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0].rects.size(), 2u);
    EXPECT_EQ(contours[0].side, 0);
    EXPECT_EQ(contours[1].rects[0], (ContourRect{20, 0, 5, 5}));

    // To the right, then a full contour takes no more.
    BuildContours(contours, 2, 25, 0, 5, 5);
    EXPECT_EQ(contours[1].rects.size(), 2u);
    EXPECT_EQ(contours[1].side, 1);
    // This one touches the scan at 25, but contour 1 already holds its limit of 2, so a third
    // contour is opened.
    BuildContours(contours, 2, 30, 0, 5, 5);
    EXPECT_EQ(contours[1].rects.size(), 2u);
    EXPECT_EQ(contours.size(), 3u);
}
