#include "platform/gp/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/gp/Matrix.h"

namespace gp {
namespace {

// Path building the way the content operators drive it: the current point is kept beside the
// path, m only starts a figure, re starts one and closes it.
struct Builder {
    Path path;
    PointF current;
    void m(float x, float y) { current = {x, y}, path.StartFigure(); }
    void l(float x, float y) { path.AddLine(current.X, current.Y, x, y), current = {x, y}; }
    void c(float x1, float y1, float x2, float y2, float x3, float y3)
    {
        path.AddBezier(current.X, current.Y, x1, y1, x2, y2, x3, y3), current = {x3, y3};
    }
    void v(float x2, float y2, float x3, float y3) { c(current.X, current.Y, x2, y2, x3, y3); }
    void y(float x1, float y1, float x3, float y3) { c(x1, y1, x3, y3, x3, y3); }
    void h() { path.CloseFigure(); }
    void re(float x, float y, float w, float h)
    {
        current = {x, y};
        path.StartFigure();
        path.AddLine(x, y, x + w, y);
        path.AddLine(x + w, y, x + w, y + h);
        path.AddLine(x + w, y + h, x, y + h);
        path.CloseFigure();
    }
};

TEST(GpPath, PointsAndTypesAfterContentOperators)
{
    struct Case {
        const char* name;
        std::function<void(Builder&)> build;
        std::vector<PointF> points;
        std::vector<uint8_t> types;
    };
    const Case cases[] = {
        {"m only adds nothing", [](Builder& b) { b.m(1, 2); }, {}, {}},
        {"m l", [](Builder& b) { b.m(1, 2), b.l(3, 4); }, {{1, 2}, {3, 4}}, {0, 1}},
        {"m l l joins", [](Builder& b) { b.m(0, 0), b.l(10, 0), b.l(10, 10); }, {{0, 0}, {10, 0}, {10, 10}}, {0, 1, 1}},
        {"m l h", [](Builder& b) { b.m(0, 0), b.l(10, 0), b.h(); }, {{0, 0}, {10, 0}}, {0, 0x81}},
        {"h after m only closes nothing",
         [](Builder& b) { b.m(0, 0), b.l(10, 0), b.m(5, 5), b.h(); },
         {{0, 0}, {10, 0}},
         {0, 1}},
        {"m c",
         [](Builder& b) { b.m(0, 0), b.c(1, 1, 2, 2, 3, 0); },
         {{0, 0}, {1, 1}, {2, 2}, {3, 0}},
         {0, 3, 3, 3}},
        {"v takes the current point as first control",
         [](Builder& b) { b.m(1, 1), b.v(2, 2, 3, 0); },
         {{1, 1}, {1, 1}, {2, 2}, {3, 0}},
         {0, 3, 3, 3}},
        {"y takes the end as second control",
         [](Builder& b) { b.m(1, 1), b.y(2, 2, 3, 0); },
         {{1, 1}, {2, 2}, {3, 0}, {3, 0}},
         {0, 3, 3, 3}},
        {"l c h",
         [](Builder& b) { b.m(0, 0), b.l(5, 0), b.c(6, 1, 7, 2, 8, 3), b.h(); },
         {{0, 0}, {5, 0}, {6, 1}, {7, 2}, {8, 3}},
         {0, 1, 3, 3, 0x83}},
        {"re is four points closed",
         [](Builder& b) { b.re(10, 20, 30, 40); },
         {{10, 20}, {40, 20}, {40, 60}, {10, 60}},
         {0, 1, 1, 0x81}},
        {"l after re starts at the rectangle's origin",
         [](Builder& b) { b.re(10, 20, 30, 40), b.l(0, 0); },
         {{10, 20}, {40, 20}, {40, 60}, {10, 60}, {10, 20}, {0, 0}},
         {0, 1, 1, 0x81, 0, 1}},
        {"m l m l: a new figure even where the last one ended",
         [](Builder& b) { b.m(10, 10), b.l(20, 10), b.m(20, 10), b.l(30, 10); },
         {{10, 10}, {20, 10}, {20, 10}, {30, 10}},
         {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        c.build(b);
        EXPECT_EQ(std::vector<PointF>(b.path.Points().begin(), b.path.Points().end()), c.points);
        EXPECT_EQ(std::vector<uint8_t>(b.path.Types().begin(), b.path.Types().end()), c.types);
    }
}

TEST(GpPath, AddLineJoinsOnlyWhereTheFigureEnds)
{
    Path p;
    p.AddLine(0, 0, 10, 0);
    p.AddLine(20, 0, 30, 0);  // ends elsewhere: its start joins with a line
    EXPECT_EQ(p.PointCount(), 4);
    EXPECT_EQ(std::vector<uint8_t>(p.Types().begin(), p.Types().end()), (std::vector<uint8_t>{0, 1, 1, 1}));
    p.Reset();
    EXPECT_EQ(p.PointCount(), 0);
    EXPECT_EQ(p.GetFillMode(), FillMode::Alternate);
}

TEST(GpPath, FromPointsAndTypes)
{
    const PointF pts[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    struct Case {
        std::vector<uint8_t> types;
        std::vector<uint8_t> stored;  // empty: refused
    };
    const Case cases[] = {
        {{0, 1, 1, 0x81}, {0, 1, 1, 0x81}},
        {{0, 3, 3, 3}, {0, 3, 3, 3}},
        {{0, 0x81, 0, 1}, {0, 0x81, 0, 1}},
        {{1, 1, 1, 1}, {0, 1, 1, 1}},        // a figure needs its start
        {{0, 0x81, 1, 1}, {0, 0x81, 0, 1}},  // so does one after a close
        {{0, 1, 3, 3}, {}},                  // a Bézier short of its points
        {{0, 3, 0x83, 3}, {}},               // a Bézier cut by a close
        {{0, 2, 1, 1}, {}},                  // no such kind
        {{0, 1, 1, 1, 1}, {}},               // more types than points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.types));
        Path p(std::span<const PointF>(pts, 4), c.types, FillMode::Winding);
        EXPECT_EQ(p.LastStatus() == Status::Ok, !c.stored.empty());
        EXPECT_EQ(std::vector<uint8_t>(p.Types().begin(), p.Types().end()), c.stored);
        EXPECT_EQ(p.GetFillMode(), FillMode::Winding);
    }
    // A figure added to a stored path after its close starts anew.
    Path p(std::span<const PointF>(pts, 2), std::vector<uint8_t>{0, 0x81});
    p.AddLine(1, 1, 5, 5);
    EXPECT_EQ(p.Types()[2], PointType::kStart);
}

TEST(GpPath, FlattenStaysWithinFlatness)
{
    struct Case {
        float flatness;
        float scale;
    };
    for (Case c : {Case{1.0f, 1}, Case{0.25f, 1}, Case{1.0f, 100}, Case{0.1f, 10}}) {
        SCOPED_TRACE(c.flatness);
        SCOPED_TRACE(c.scale);
        // A quarter circle of radius r from (r, 0) to (0, r), closed back through the centre.
        float r = 10 * c.scale, k = 0.5523f * r;
        Path p;
        p.AddBezier(r, 0, r, k, k, r, 0, r);
        p.AddLine(0, r, 0, 0);
        p.CloseFigure();
        ASSERT_EQ(p.Flatten(nullptr, c.flatness), Status::Ok);
        std::span<const PointF> pts = p.Points();
        std::span<const uint8_t> types = p.Types();
        ASSERT_GE(pts.size(), 4u);
        EXPECT_EQ(pts.front(), (PointF{r, 0}));
        EXPECT_EQ(types.front(), PointType::kStart);
        EXPECT_EQ(types.back(), PointType::kLine | PointType::kCloseFlag);
        for (size_t i = 1; i < pts.size(); ++i) {
            EXPECT_EQ(types[i] & PointType::kMask, PointType::kLine);
            // Each chord of the arc keeps its middle within the flatness of the circle.
            if (i + 1 < pts.size() && pts[i].X > 0) {
                float mx = (pts[i - 1].X + pts[i].X) / 2, my = (pts[i - 1].Y + pts[i].Y) / 2;
                EXPECT_LT(r - std::hypot(mx, my), c.flatness * 1.01f);
            }
        }
        // Finer flatness, more points.
        Path q;
        q.AddBezier(r, 0, r, k, k, r, 0, r);
        q.Flatten(nullptr, c.flatness / 4);
        EXPECT_GT(q.PointCount(), static_cast<int>(pts.size()) - 2);
    }
    Path p;
    p.AddBezier(0, 0, 1e30f, -1e30f, NAN, 1e30f, 1, 1);
    EXPECT_EQ(p.Flatten(nullptr, 0.25f), Status::Ok);
    EXPECT_LE(p.PointCount(), 1 + (1 << 10));
    EXPECT_EQ(p.Flatten(nullptr, 0), Status::InvalidParameter);
}

// Arcs as a screen gives them: rays from the centre pick the ends, y grows downward, and the
// direction decides which side of the ellipse is taken.
TEST(GpPath, ArcsRunBetweenTheirRays)
{
    const RectF box{0, 0, 40, 20};  // centre (20, 10), radii 20 and 10
    struct Case {
        const char* name;
        PointF start, end;
        bool clockwise;
        size_t curves;
        PointF first, last, middle;  // the middle is the end point of the middle curve
    };
    const Case cases[] = {
        {"quarter counter-clockwise: right to top", {100, 10}, {20, -50}, false, 1, {40, 10}, {20, 0}, {20, 0}},
        {"the same rays clockwise: three quarters", {100, 10}, {20, -50}, true, 3, {40, 10}, {20, 0}, {0, 10}},
        {"a ray meets the ellipse, not the point", {25, 15}, {15, 15}, true, 1, {28.94f, 18.94f}, {11.06f, 18.94f},
         {11.06f, 18.94f}},
        {"equal rays: the whole ellipse", {0, 10}, {0, 10}, false, 4, {0, 10}, {0, 10}, {40, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        p.AddLine(0, 0, 1, 1);
        p.AddArc(box, c.start, c.end, c.clockwise);
        ASSERT_EQ(size_t(p.PointCount()), 2 + 1 + 3 * c.curves);
        EXPECT_EQ(p.Types()[2], PointType::kStart);  // a figure of its own
        auto near = [](PointF a, PointF b) { return std::abs(a.X - b.X) < 0.02f && std::abs(a.Y - b.Y) < 0.02f; };
        EXPECT_TRUE(near(p.Points()[2], c.first)) << p.Points()[2].X << ", " << p.Points()[2].Y;
        EXPECT_TRUE(near(p.Points().back(), c.last)) << p.Points().back().X << ", " << p.Points().back().Y;
        const size_t middle = 2 + 3 * ((c.curves + 1) / 2);
        EXPECT_TRUE(near(p.Points()[middle], c.middle)) << p.Points()[middle].X << ", " << p.Points()[middle].Y;
        // Every point of the flattened arc lies on the ellipse.
        p.Flatten(nullptr, 0.01f);
        for (int i = 2; i < p.PointCount(); ++i) {
            const double dx = (p.Points()[i].X - 20) / 20.0, dy = (p.Points()[i].Y - 10) / 10.0;
            EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.01);
        }
    }
    // No ellipse, or a ray that is not a number: nothing is added; a far ray still finds its end.
    const float nan = std::nanf("");
    struct Odd {
        RectF box;
        PointF start;
        bool adds;
    };
    for (const Odd& odd : {Odd{{5, 5, 0, 10}, {0, 0}, false}, Odd{{5, 5, nan, 10}, {0, 0}, false},
                           Odd{{0, 0, 10, 10}, {nan, 0}, false}, Odd{{0, 0, 10, 10}, {1e30f, -1e30f}, true}}) {
        Path p;
        p.AddArc(odd.box, odd.start, {1, 1}, false);
        EXPECT_EQ(p.PointCount() > 0, odd.adds);
        EXPECT_LE(p.PointCount(), 13);
    }
}

TEST(GpMatrix, PrependAndAppend)
{
    Matrix scale(2, 0, 0, 2, 0, 0), shift(1, 0, 0, 1, 10, 20);
    Matrix prepended = shift;
    prepended.Multiply(scale, MatrixOrder::Prepend);  // scale first, then shift
    EXPECT_EQ(prepended.Transform({1, 1}), (PointF{12, 22}));
    Matrix appended = shift;
    appended.Multiply(scale, MatrixOrder::Append);  // shift first, then scale
    EXPECT_EQ(appended.Transform({1, 1}), (PointF{22, 42}));
    float e[6];
    appended.GetElements(e);
    EXPECT_EQ(std::vector<float>(e, e + 6), (std::vector<float>{2, 0, 0, 2, 20, 40}));

    Matrix rotated(0, 1, -1, 0, 5, 5);
    Matrix inverse = rotated;
    ASSERT_EQ(inverse.Invert(), Status::Ok);
    EXPECT_EQ(inverse.Transform(rotated.Transform({3, 4})), (PointF{3, 4}));
    Matrix flat(1, 1, 1, 1, 0, 0);
    EXPECT_EQ(flat.Invert(), Status::NotInvertible);
    EXPECT_EQ(flat.M11(), 1);
}

} // namespace
} // namespace gp
