/*
 * Checks how clip regions turn into bounds and pixel rectangles, and how they hold up when the
 * transform changes, when they are saved and put back, and when they are copied. A clip is set on
 * a Graphics in the world coordinates of the moment; DeviceClip gives it in device coordinates,
 * while GetClip takes it back through whatever transform is current when it is called. The order
 * of SetWorldTransform and SetClip calls therefore decides the numbers expected. Scan lists are
 * compared exactly where the rectangles are spelled out, otherwise by count and total area.
 */
#include "platform/gp/Region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/gp/Graphics.h"

namespace gp {
namespace {

// The two directions cover the same rectangle and differ only in the sign of their winding, which
// matters once two figures share a path filled with FillMode::Winding. Three sides are drawn and
// CloseFigure supplies the fourth.
Path RectPath(float x, float y, float w, float h, bool clockwise = true)
{
    Path p;
    if (clockwise) {
        p.AddLine(x, y, x + w, y);
        p.AddLine(x + w, y, x + w, y + h);
        p.AddLine(x + w, y + h, x, y + h);
    } else {
        p.AddLine(x, y, x, y + h);
        p.AddLine(x, y + h, x + w, y + h);
        p.AddLine(x + w, y + h, x + w, y);
    }
    p.CloseFigure();
    return p;
}

// Points are taken as rows, so x' = x cos - y sin + dx and y' = x sin + y cos + dy. Rotation(90,
// 100, 0) sends (x, y) to (100 - y, x), which maps the square 0..100 onto itself.
Matrix Rotation(double degrees, float dx = 0, float dy = 0)
{
    double r = degrees * M_PI / 180;
    return Matrix(float(std::cos(r)), float(std::sin(r)), float(-std::sin(r)), float(std::cos(r)), dx, dy);
}

// Adds the rectangles up without looking for overlap, so it equals the covered area only for
// disjoint scans. The sum is 64 bits wide because the infinite region's 8388608 * 8388608 does not
// fit in 32.
long long Area(const std::vector<Rect>& scans)
{
    long long area = 0;
    for (const Rect& r : scans)
        area += static_cast<long long>(r.Width) * r.Height;
    return area;
}

TEST(GpRegion, ClipBoundsSeenThroughTheWorldTransform)
{
    struct Case {
        const char* name;
        Matrix world;
        RectF expected;
    };
    // Half the diagonal of the 100 square, about 70.7. Turned back by 45 degrees, the square spans
    // x from 0 to 2d and y from -d to d.
    const double d = 100 / std::sqrt(2.0);
    const Case cases[] = {
        {"identity", Matrix(), {0, 0, 100, 100}},
        {"scale and shift", Matrix(2, 0, 0, 4, 10, 20), {-5, -5, 50, 25}},
        {"quarter turn", Rotation(90, 100, 0), {0, 0, 100, 100}},
        {"y turned down", Matrix(1, 0, 0, -1, 0, 100), {0, 0, 100, 100}},
        {"eighth turn", Rotation(45), {0, float(-d), float(2 * d), float(2 * d)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g{GeometryTarget(100, 100)};
        // Set while the transform is still the identity, so the clip is 0..100 in device pixels.
        // The transform that follows only changes how GetClip reports it: for scale and shift, x
        // runs from (0 - 10) / 2 = -5 to (100 - 10) / 2 = 45, a width of 50.
        g.SetClip(RectF{0, 0, 100, 100}, CombineMode::Replace);
        g.SetWorldTransform(c.world);
        RectF b = g.GetClip().GetBounds();
        EXPECT_NEAR(b.X, c.expected.X, 1e-3);
        EXPECT_NEAR(b.Y, c.expected.Y, 1e-3);
        EXPECT_NEAR(b.Width, c.expected.Width, 1e-3);
        EXPECT_NEAR(b.Height, c.expected.Height, 1e-3);
    }
    // The infinite clip stays infinite; a flat transform gives an empty clip.
    Graphics g{GeometryTarget(10, 10)};
    g.SetWorldTransform(Rotation(30));
    EXPECT_TRUE(g.GetClip().IsInfinite());
    EXPECT_EQ(g.GetClip().GetBounds().Width, 2 * kMaxCoordinate);
    // With its linear part all zero this matrix has no inverse, so there is no way to bring the
    // device clip back to world coordinates.
    g.SetWorldTransform(Matrix(0, 0, 0, 0, 5, 5));
    EXPECT_EQ(g.GetClip().GetBounds(), RectF{});
    EXPECT_EQ(g.LastStatus(), Status::NotInvertible);
}

TEST(GpRegion, Scans)
{
    struct Case {
        const char* name;
        Region region;
        Matrix matrix;
        std::vector<Rect> expected;  // empty: checked by count and area below
        // A lower bound, not an exact count: how many rows of a slanted shape merge into one
        // rectangle depends on pixel rounding.
        int minCount;
        long long area;
    };
    Path frame = RectPath(0, 0, 30, 30);
    frame.StartFigure();
    Path inner = RectPath(10, 10, 10, 10);
    Path frameWinding = RectPath(0, 0, 30, 30);
    Path innerReversed = RectPath(10, 10, 10, 10, false);
    // Appends the points and type bytes of one path to another's, giving a single path of two
    // figures under one fill mode. The outer path is a copy, so frame serves for three joins.
    auto join = [](Path outer, const Path& in, FillMode mode) {
        std::vector<PointF> pts(outer.Points().begin(), outer.Points().end());
        std::vector<uint8_t> types(outer.Types().begin(), outer.Types().end());
        pts.insert(pts.end(), in.Points().begin(), in.Points().end());
        types.insert(types.end(), in.Types().begin(), in.Types().end());
        return Path(pts, types, mode);
    };
    Path evenOdd = join(frame, inner, FillMode::Alternate);
    // Both figures turn the same way, so the winding number inside the inner square is 2 and it
    // stays filled: 900. With the inner one reversed the turns cancel to 0 and leave a hole: 900 -
    // 100 = 800.
    Path nonZeroSame = join(frame, inner, FillMode::Winding);
    Path nonZeroReversed = join(frame, innerReversed, FillMode::Winding);

    const Case cases[] = {
        {"rectangle", Region(RectF{2, 3, 10, 5}), Matrix(), {{2, 3, 10, 5}}, 1, 50},
        {"rectangle path", Region(RectPath(2, 3, 10, 5)), Matrix(), {{2, 3, 10, 5}}, 1, 50},
        {"scaled rectangle", Region(RectF{1, 1, 5, 5}), Matrix(2, 0, 0, 2, 0, 0), {{2, 2, 10, 10}}, 1, 100},
        {"rotated rectangle", Region(RectF{0, 0, 40, 40}), Rotation(45, 50, 0), {}, 40, 1600},
        {"even-odd frame",
         Region(evenOdd),
         Matrix(),
         {{0, 0, 30, 10}, {0, 10, 10, 10}, {20, 10, 10, 10}, {0, 20, 30, 10}},
         4,
         800},
        {"winding frame, inner turning the same way", Region(nonZeroSame), Matrix(), {{0, 0, 30, 30}}, 1, 900},
        {"winding frame, inner turning back", Region(nonZeroReversed), Matrix(), {}, 4, 800},
        {"infinite", Region(), Rotation(10), {{-4194304, -4194304, 8388608, 8388608}}, 1, 8388608LL * 8388608},
        {"intersection of rectangles",
         [] {
             // Built in a lambda called on the spot, because Combine changes a region in place and
             // the table needs a finished value.
             Region r(RectF{0, 0, 10, 10});
             r.Combine(RectF{5, 5, 10, 10}, CombineMode::Intersect);
             return r;
         }(),
         Matrix(),
         {{5, 5, 5, 5}},
         1,
         25},
        {"disjoint", [] {
             Region r(RectF{0, 0, 10, 10});
             r.Combine(RectPath(20, 20, 5, 5), CombineMode::Intersect);
             return r;
         }(), Matrix(), {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rect> scans = c.region.GetScans(c.matrix);
        if (!c.expected.empty()) {
            EXPECT_EQ(scans, c.expected);
        }
        EXPECT_GE(static_cast<int>(scans.size()), c.minCount);
        // The area limit separates an expected list left out from one that is truly empty: the
        // disjoint case, with area 0, must still match exactly. The tolerance is 5 percent, so
        // 1600 allows 80 pixels either way.
        if (c.expected.empty() && c.area > 100) {
            EXPECT_NEAR(Area(scans), c.area, c.area / 20);  // pixel rounding along slanted edges
        } else {
            EXPECT_EQ(Area(scans), c.area);
        }
        for (size_t i = 1; i < scans.size(); ++i) {
            const Rect &a = scans[i - 1], &b = scans[i];
            // Scans must come top to bottom, then left to right. Neighbours in one row share their
            // height and need a gap between them: the strict comparison fails for two rectangles
            // that touch and should have been one.
            EXPECT_TRUE(a.Y < b.Y || (a.Y == b.Y && a.Height == b.Height && a.X + a.Width < b.X));
        }
    }
}

TEST(GpRegion, ClipReplaceAndIntersect)
{
    Graphics g{GeometryTarget(100, 100)};
    g.SetClip(RectF{0, 0, 100, 100}, CombineMode::Replace);
    g.SetWorldTransform(Matrix(2, 0, 0, 2, 0, 0));
    g.SetClip(RectPath(10, 10, 20, 20), CombineMode::Intersect);  // device 20..60
    EXPECT_EQ(g.DeviceClip().GetScans(Matrix()), (std::vector<Rect>{{20, 20, 40, 40}}));

    // Saved in world coordinates and put back under another transform, the clip lands on the
    // same pixels, as a state saved by q and restored by Q must.
    Region saved = g.GetClip();
    EXPECT_EQ(saved.GetBounds(), (RectF{10, 10, 20, 20}));
    // Changes the transform and narrows the clip, so that the restore below has something to undo.
    g.MultiplyWorldTransform(Rotation(30, 5, 5));
    g.SetClip(RectPath(0, 0, 1, 1), CombineMode::Intersect);
    EXPECT_LT(Area(g.DeviceClip().GetScans(Matrix())), 40 * 40);
    // The saved region holds world coordinates 10..30, so the scale in force when it was taken has
    // to be set again first; only then does SetClip bring it to device 20..60.
    g.SetWorldTransform(Matrix(2, 0, 0, 2, 0, 0));
    g.SetClip(saved, CombineMode::Replace);
    EXPECT_EQ(g.DeviceClip().GetScans(Matrix()), (std::vector<Rect>{{20, 20, 40, 40}}));
    // The world clip's scans through the world transform are the device's.
    EXPECT_EQ(g.GetClip().GetScans(g.GetWorldTransform()), (std::vector<Rect>{{20, 20, 40, 40}}));

    // Replace by a region made in world coordinates; then an even-odd intersection.
    g.SetClip(Region(RectF{0, 0, 5, 5}), CombineMode::Replace);
    EXPECT_EQ(g.DeviceClip().GetScans(Matrix()), (std::vector<Rect>{{0, 0, 10, 10}}));
    g.ResetClip();
    EXPECT_TRUE(g.GetClip().IsInfinite());

    // A long run of intersections keeps the clip small and its pixels right.
    g.SetWorldTransform(Matrix());
    // The left edge moves through 0..6 and the right edge through 50..56, so what remains is
    // 6..50, 44 wide, however many rounds repeat the same seven rectangles.
    for (int i = 0; i < 200; ++i)
        g.SetClip(RectPath(float(i % 7), 0, 50, 50), CombineMode::Intersect);
    EXPECT_LE(g.DeviceClip().Parts().size(), Graphics::kMaxClipParts);
    EXPECT_EQ(g.GetClipScans(), (std::vector<Rect>{{6, 0, 44, 50}}));
    EXPECT_EQ(g.GetClip().GetScans(Matrix()), (std::vector<Rect>{{6, 0, 44, 50}}));
}

// A clip put back after a save answers the scans it had, and a different clip its own.
TEST(GpRegion, RestoredClipKeepsItsScans)
{
    Graphics g{GeometryTarget(100, 100)};
    g.SetWorldTransform(Rotation(30, 40, 0));
    g.SetClip(RectPath(10, 10, 50, 50), CombineMode::Replace);
    // Back to the identity, so that the device clip saved below can be handed to SetClip, which
    // reads world coordinates, without being moved.
    g.SetWorldTransform(Matrix());
    const std::vector<Rect> rotated = g.GetClipScans();
    // Stops here if the turned square gave a single rectangle, since the later comparisons rely on
    // a scan list that a plain rectangle cannot match.
    ASSERT_GT(rotated.size(), 1u);
    const Region saved = g.DeviceClip();
    EXPECT_TRUE(saved.SameGeometry(g.DeviceClip()));
    // The turned square's topmost corner is at y = 10 sin 30 + 10 cos 30, about 13.7, so nothing
    // of it lies within 0..10 and the clip becomes empty.
    g.SetClip(RectF{0, 0, 10, 10}, CombineMode::Intersect);
    EXPECT_FALSE(saved.SameGeometry(g.DeviceClip()));
    EXPECT_NE(g.GetClipScans(), rotated);
    g.SetClip(saved, CombineMode::Replace);
    EXPECT_EQ(g.GetClipScans(), rotated);
    g.SetClip(RectF{0, 0, 10, 10}, CombineMode::Replace);
    EXPECT_EQ(g.GetClipScans(), (std::vector<Rect>{{0, 0, 10, 10}}));
}

// A copy is changed alone, whichever of the two changes.
TEST(GpRegion, CopiesChangeAlone)
{
    // One entry for each way of altering a region tried here. Each must really change a 40 by 40
    // square, or the SameGeometry check after it would fail.
    const std::vector<std::function<void(Region&)>> changes = {
        [](Region& r) { r.Combine(RectF{0, 0, 10, 10}, CombineMode::Intersect); },
        [](Region& r) { r.Combine(RectPath(0, 0, 5, 5), CombineMode::Replace); },
        [](Region& r) { r.Combine(Region(RectF{0, 0, 10, 10}), CombineMode::Intersect); },
        [](Region& r) { r.Transform(Matrix(2, 0, 0, 2, 0, 0)); },
        [](Region& r) { r.MakeInfinite(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        Region original(RectPath(0, 0, 40, 40));
        Region copy = original;
        EXPECT_TRUE(copy.SameGeometry(original));
        changes[i](copy);
        EXPECT_EQ(original.GetScans(Matrix()), (std::vector<Rect>{{0, 0, 40, 40}}));
        EXPECT_FALSE(copy.SameGeometry(original));
        // A new copy is taken for the opposite direction, because the first one has already been
        // changed.
        Region other = original;
        changes[i](original);
        EXPECT_EQ(other.GetScans(Matrix()), (std::vector<Rect>{{0, 0, 40, 40}}));
    }
}

} // namespace
} // namespace gp
