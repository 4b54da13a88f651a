// Regions: the pixels that polygons cover under both fill rules (shown as pictures), rectangles
// and polygons that agree, the rectangle test's edges, refusals and the bounds on work.
#include "platform/region/Region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::FillRule;
using platform::Region;
using platform::RegionPoint;

// Rows of '#' (pixel in the region) and '.' for the pixels 0..width-1 x 0..height-1.
std::string Picture(const Region& region, int width, int height)
{
    std::string picture;
    for (int y = 0; y < height; ++y) {
        // Pixel (x, y) is queried as the rectangle from (x, y) to (x + 1, y + 1), so a picture
        // depends on MeetsRect as well as on how the region was built.
        for (int x = 0; x < width; ++x)
            picture += region.MeetsRect(x, y, x + 1, y + 1) ? '#' : '.';
        picture += '\n';
    }
    return picture;
}

// Every row ends in a newline, the last one too, to match what Picture returns.
std::string Rows(std::initializer_list<const char*> rows)
{
    std::string picture;
    for (const char* row : rows)
        picture += std::string(row) + '\n';
    return picture;
}

// Flattens the polygons into one run of points plus a vertex count for each, the form FromPolygons
// takes. A refusal is recorded as a failure but does not stop the test: the caller goes on with an
// empty region.
Region Build(const std::vector<std::vector<RegionPoint>>& polygons, FillRule rule)
{
    std::vector<RegionPoint> points;
    std::vector<int> counts;
    for (const auto& polygon : polygons) {
        points.insert(points.end(), polygon.begin(), polygon.end());
        counts.push_back(static_cast<int>(polygon.size()));
    }
    auto region = Region::FromPolygons(points, counts, rule);
    EXPECT_TRUE(region.has_value());
    return region.value_or(Region());
}

TEST(Region, PolygonPixels)
{
    // The outer square and innerSame run the same way round, innerReversed the other way. Inside
    // the inner square the winding sum is therefore 1 + 1 = 2, still filled, or 1 - 1 = 0, a hole.
    // The alternate rule only looks at whether the number of crossings is odd, so it leaves a hole
    // for innerSame.
    const std::vector<RegionPoint> outer{{0, 0}, {6, 0}, {6, 6}, {0, 6}};
    const std::vector<RegionPoint> innerSame{{2, 2}, {4, 2}, {4, 4}, {2, 4}};
    const std::vector<RegionPoint> innerReversed{{2, 2}, {2, 4}, {4, 4}, {4, 2}};
    const std::string full = Rows({"######", "######", "######", "######", "######", "######"});
    const std::string holed = Rows({"######", "######", "##..##", "##..##", "######", "######"});
    // Two squares overlapping in the middle, both clockwise.
    const std::vector<RegionPoint> left{{0, 1}, {4, 1}, {4, 5}, {0, 5}};
    // Columns 2 and 3 lie in both squares: wound twice, they are filled under the winding rule and
    // empty under the alternate one.
    const std::vector<RegionPoint> right{{2, 1}, {6, 1}, {6, 5}, {2, 5}};
    // A five-pointed star drawn in one stroke: its centre is wound twice.
    const std::vector<RegionPoint> star{{5, 0}, {8, 10}, {0, 4}, {10, 4}, {2, 10}};

    struct Case {
        const char* name;
        std::vector<std::vector<RegionPoint>> polygons;
        FillRule rule;
        int width, height;
        std::string picture;
    };
    // A pixel is decided at its centre. The triangle's slanted edge is x + y = 4: pixel (2, 0) has
    // its centre at (2.5, 0.5), sum 3, and is inside; pixel (3, 0) has its centre at (3.5, 0.5),
    // sum 4, exactly on the edge, and is left out.
    const Case cases[] = {
        {"square", {{{1, 1}, {4, 1}, {4, 3}, {1, 3}}}, FillRule::Alternate, 6, 4,
         Rows({"......", ".###..", ".###..", "......"})},
        // A centre exactly on the slanted edge belongs to the left side only.
        {"triangle", {{{0, 0}, {4, 0}, {0, 4}}}, FillRule::Winding, 4, 4, Rows({"###.", "##..", "#...", "...."})},
        {"hole drawn the same way, winding", {outer, innerSame}, FillRule::Winding, 6, 6, full},
        {"hole drawn the same way, alternate", {outer, innerSame}, FillRule::Alternate, 6, 6, holed},
        {"hole drawn reversed, winding", {outer, innerReversed}, FillRule::Winding, 6, 6, holed},
        {"overlap, winding", {left, right}, FillRule::Winding, 6, 6,
         Rows({"......", "######", "######", "######", "######", "......"})},
        {"overlap, alternate", {left, right}, FillRule::Alternate, 6, 6,
         Rows({"......", "##..##", "##..##", "##..##", "##..##", "......"})},
        {"star, winding", {star}, FillRule::Winding, 10, 10,
         Rows({"..........", "..........", "....##....", "....##....", ".########.", "..######..", "...####...",
               "...####...", "..##..##..", "..#....#.."})},
        {"star, alternate", {star}, FillRule::Alternate, 10, 10,
         Rows({"..........", "..........", "....##....", "....##....", ".###..###.", "..#....#..", "..........",
               "...####...", "..##..##..", "..#....#.."})},
        {"a line encloses nothing", {{{0, 0}, {5, 5}}}, FillRule::Winding, 3, 3, Rows({"...", "...", "..."})},
        {"a point encloses nothing", {{{1, 1}}}, FillRule::Alternate, 3, 3, Rows({"...", "...", "..."})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Picture(Build(c.polygons, c.rule), c.width, c.height), c.picture);
    }
}

TEST(Region, RectanglesAndRectanglePolygonsAgree)
{
    Region rect = Region::FromRect(7, 5, 2, 1);  // corners in any order
    // The same block of 5 by 4 pixels is built both ways. The 9 by 7 picture leaves a margin on
    // all four sides, so a pixel too many would show as well as one too few.
    Region polygon = Build({{{2, 1}, {7, 1}, {7, 5}, {2, 5}}}, FillRule::Winding);
    EXPECT_EQ(Picture(rect, 9, 7), Picture(polygon, 9, 7));
    // A rectangle of zero width holds no pixel, whatever its height.
    EXPECT_TRUE(Region::FromRect(3, 3, 3, 8).IsEmpty());
    EXPECT_TRUE(Region().IsEmpty());
    EXPECT_FALSE(Region().MeetsRect(-100, -100, 100, 100));
}

TEST(Region, MeetsRect)
{
    // Covers pixels 10 to 19 in both directions, as the right and bottom edges are exclusive. A
    // query starting at 19 shares the last column, while one starting at 20 or ending at 10 only
    // touches an edge and does not meet the region.
    const Region region = Region::FromRect(10, 10, 20, 20);
    struct Case {
        const char* name;
        int left, top, right, bottom;
        bool meets;
    };
    const Case cases[] = {
        {"inside", 12, 12, 14, 14, true},
        {"around", 0, 0, 100, 100, true},
        {"corners in any order", 14, 14, 12, 12, true},
        {"overlapping the last column", 19, 0, 30, 30, true},
        {"touching the right edge", 20, 0, 30, 30, false},
        {"touching the bottom edge", 0, 20, 30, 30, false},
        {"ending at the left edge", 0, 0, 10, 30, false},
        {"empty", 15, 15, 15, 18, false},
        {"far away", -50, -50, -40, -40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(region.MeetsRect(c.left, c.top, c.right, c.bottom), c.meets);
    }

    // A rectangle that lies in the hole of a ring meets nothing; one across the ring meets it.
    Region ring = Build({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{10, 10}, {90, 10}, {90, 90}, {10, 90}}},
                        FillRule::Alternate);
    // Rows 10 to 89 hold two spans, columns 0 to 9 and 90 to 99. The query over 20 to 80 falls
    // between them although it lies within the region's bounds, so comparing bounds alone would
    // answer wrongly; the query over 5 to 15 shares columns 5 to 9.
    EXPECT_FALSE(ring.MeetsRect(20, 20, 80, 80));
    EXPECT_TRUE(ring.MeetsRect(5, 20, 15, 80));
}

// A refusal is an empty optional, which is not the same as an empty region: a line or a single
// point builds and covers nothing, while these inputs do not build at all.
TEST(Region, RefusedInputs)
{
    const std::vector<RegionPoint> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    struct Case {
        const char* name;
        std::vector<RegionPoint> points;
        std::vector<int> counts;
    };
    // The square has 4 points, so its counts must add up to 4 with no zero among them: {4, 0} has
    // the right sum but a zero, 5 asks for a point too many and 3 leaves one over.
    const Case cases[] = {
        {"no polygon", {}, {}},
        {"a count of zero", square, {4, 0}},
        {"counts beyond the points", square, {5}},
        {"counts short of the points", square, {3}},
        // Two slanted edges across 2^26 rows: too much work row by row.
        {"long slanted edges", {{0, 0}, {1, 1 << 26}, {2, 0}}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Region::FromPolygons(c.points, c.counts, FillRule::Winding).has_value());
    }
}

TEST(Region, LargeUprightShapesAreCheap)
{
    // Upright edges share their spans over whole bands, whatever their length; far coordinates
    // are clamped.
    Region huge = Build({{{-100000000, -100000000}, {100000000, -100000000}, {100000000, 100000000},
                          {-100000000, 100000000}}},
                        FillRule::Winding);
    // The square is 200,000,000 rows high, more than the 2^26 (67,108,864) rows that are refused
    // for slanted edges, and still builds.
    EXPECT_TRUE(huge.MeetsRect(0, 0, 1, 1));
    EXPECT_TRUE(huge.MeetsRect(-99999999, 99999998, -99999998, 99999999));
    EXPECT_FALSE(huge.MeetsRect(100000000, 0, 100000010, 10));
    Region clamped = Build({{{-2000000000, 0}, {2000000000, 0}, {2000000000, 10}, {-2000000000, 10}}},
                           FillRule::Alternate);
    // The right edge of 2,000,000,000 is pulled in to kMaxCoordinate and stays exclusive: the
    // pixel just before it is covered, the pixel at it is not.
    EXPECT_TRUE(clamped.MeetsRect(Region::kMaxCoordinate - 1, 0, Region::kMaxCoordinate, 1));
    EXPECT_FALSE(clamped.MeetsRect(Region::kMaxCoordinate, 0, Region::kMaxCoordinate + 1, 1));
}

} // namespace
