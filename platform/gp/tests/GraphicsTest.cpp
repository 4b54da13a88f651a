/*
 * Draws small shapes and pictures through Graphics onto raster targets and reads single pixels
 * back. Most tests are tables: a case holds a function that draws, or the settings for a drawing,
 * and the loop below runs it on a fresh target and Graphics so that no clip, pen or transform
 * carries over. Smoothed drawing is compared within a tolerance, drawing with smoothing off
 * exactly. The last tests cover extreme numbers, a target without pixels and the limits of a
 * target's size.
 */
#include "platform/gp/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

namespace gp {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// Three sides are added and CloseFigure supplies the fourth. On whole coordinates the edges fall
// between pixels, so Rectangle(5, 5, 10, 10) covers exactly pixels 5 to 14 each way.
Path Rectangle(float x, float y, float w, float h, FillMode mode = FillMode::Alternate)
{
    Path p(mode);
    p.AddLine(x, y, x + w, y);
    p.AddLine(x + w, y, x + w, y + h);
    p.AddLine(x + w, y + h, x, y + h);
    p.CloseFigure();
    return p;
}

Path Line(float x1, float y1, float x2, float y2)
{
    Path p;
    p.AddLine(x1, y1, x2, y2);
    return p;
}

// The rectangle's outline walked in many short steps, so that the clip it makes is a long path.
Path LongRectangle(float x, float y, float w, float h, FillMode mode = FillMode::Alternate)
{
    // The step count is taken from the constant, so the path stays long enough should the constant
    // change. The steps lie on the straight top edge, and the shape still equals Rectangle's.
    const int steps = int(Graphics::kMaskedClipPoints);
    Path p(mode);
    for (int i = 0; i < steps; ++i)
        p.AddLine(x + w * float(i) / float(steps), y, x + w * float(i + 1) / float(steps), y);
    p.AddLine(x + w, y, x + w, y + h);
    p.AddLine(x + w, y + h, x, y + h);
    p.CloseFigure();
    return p;
}

struct Probe {
    int x, y;
    uint32_t rgb;
};

// Each channel within a small tolerance: antialiasing may leave a pixel near an edge slightly off.
void ExpectPixels(const RasterTarget& t, const std::vector<Probe>& probes)
{
    for (const Probe& p : probes) {
        uint32_t got = t.GetPixel(p.x, p.y);
        // The tolerance of 0x30 is taken a channel at a time: an expected 0x7F accepts 0x4F to
        // 0xAF, which still tells half strength from black and from white.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((p.rgb >> shift) & 0xFF), 0x30)
                << "at " << p.x << ", " << p.y << ": " << std::hex << got;
    }
}

TEST(GpGraphics, FillAndStrokePixels)
{
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        std::vector<Probe> probes;
    };
    // The returned function runs long after stroke has returned, so pen, path and world are
    // captured by value.
    auto stroke = [](Pen pen, Path path, Matrix world = Matrix()) {
        return [=](Graphics& g) {
            g.SetWorldTransform(world);
            g.DrawPath(pen, path);
        };
    };
    // A square from 2 to 18 with a second one from 6 to 14 inside, joined into one path. Points
    // and types are appended in step, since each point needs its type. Both squares run the same
    // way round, so the middle has winding number 2: even, hence a hole under even-odd, and not
    // zero, hence filled under winding.
    Path frame = Rectangle(2, 2, 16, 16);
    frame.StartFigure();
    Path inner = Rectangle(6, 6, 8, 8);
    std::vector<PointF> pts(frame.Points().begin(), frame.Points().end());
    std::vector<uint8_t> types(frame.Types().begin(), frame.Types().end());
    pts.insert(pts.end(), inner.Points().begin(), inner.Points().end());
    types.insert(types.end(), inner.Types().begin(), inner.Types().end());
    Path evenOdd(pts, types, FillMode::Alternate);

    // The pen cases rest on a stroke reaching half its width to each side. Width 0 at y 2.625,
    // scaled by 4, is centred on 10.5 and lights row 10 alone; width 1 at y 2.5 becomes rows 8 to
    // 11. With width 8 from x 10 to 15, a flat cap stops at 10, while a square one reaches back to
    // 6 and on to 19.
    const Case cases[] = {
        {"fill",
         [](Graphics& g) { g.FillPath(0xFF0000FF, Rectangle(5, 5, 10, 10)); },
         {{5, 5, 0x0000FF}, {14, 14, 0x0000FF}, {4, 10, kWhite}, {15, 10, kWhite}}},
        {"fill through a world transform",
         [](Graphics& g) {
             // A point (x, y) goes to (2x, 20 - 2y), so the 5 by 2 rectangle lands on columns 0 to
             // 9 and rows 16 to 19. The white probes sit one pixel past its right and top edges.
             g.SetWorldTransform(Matrix(2, 0, 0, -2, 0, 20));  // y up, two pixels a unit
             g.FillPath(0xFF000000, Rectangle(0, 0, 5, 2));
         },
         {{0, 19, kBlack}, {9, 16, kBlack}, {10, 19, kWhite}, {0, 15, kWhite}}},
        {"fill under a clip",
         [](Graphics& g) {
             g.SetClip(RectF{0, 0, 10, 20}, CombineMode::Replace);
             g.FillPath(0xFF000000, Rectangle(0, 0, 20, 20));
         },
         {{9, 10, kBlack}, {10, 10, kWhite}}},
        {"fill under many clips",
         [](Graphics& g) {
             // Fifty equal clips and a different one must keep their common area, pixels 4 to 11,
             // while the list of parts stays within kMaxClipParts. The bound is checked inside the
             // function because the Graphics is at hand there.
             for (int i = 0; i < 50; ++i)
                 g.SetClip(Rectangle(2, 2, 10, 10), CombineMode::Intersect);
             g.SetClip(Rectangle(4, 4, 20, 20), CombineMode::Intersect);
             g.FillPath(0xFF000000, Rectangle(0, 0, 20, 20));
             EXPECT_LE(g.DeviceClip().Parts().size(), Graphics::kMaxClipParts);
         },
         {{4, 4, kBlack}, {11, 11, kBlack}, {3, 5, kWhite}, {12, 5, kWhite}}},
        {"fill under a long clip path",
         [](Graphics& g) {
             g.SetClip(LongRectangle(0, 0, 10, 20), CombineMode::Replace);
             g.FillPath(0xFF000000, Rectangle(0, 0, 20, 20));
         },
         {{9, 10, kBlack}, {0, 19, kBlack}, {10, 10, kWhite}, {19, 0, kWhite}}},
        {"stroke under a long clip path and a rectangle, through a world transform",
         [](Graphics& g) {
             g.SetClip(LongRectangle(0, 0, 10, 20), CombineMode::Replace);
             g.SetClip(RectF{0, 0, 20, 10}, CombineMode::Intersect);
             // Set after the clips, the transform scales the lines but must leave the clips where
             // they are. The strokes then cover rows 4 and 5 and columns 4 and 5, each cut off at
             // 10, and (2, 2) lies inside both clips but off both lines.
             g.SetWorldTransform(Matrix(2, 0, 0, 2, 0, 0));
             g.DrawPath(Pen{.width = 1}, Line(0, 2.5f, 10, 2.5f));
             g.DrawPath(Pen{.width = 1}, Line(2.5f, 0, 2.5f, 10));
         },
         {{8, 5, kBlack}, {12, 5, kWhite}, {5, 8, kBlack}, {5, 12, kWhite}, {2, 2, kWhite}}},
        {"translucent fill under a long even-odd clip with a hole",
         [](Graphics& g) {
             // The hole runs from 5 to 15 inside a square from 0 to 20. Black at alpha 0x80 over
             // white leaves 255 - 128 = 127, which is 0x7F; a clip that painted the fill twice
             // would come out darker.
             Path outer = LongRectangle(0, 0, 20, 20);
             Path hole = Rectangle(5, 5, 10, 10);
             std::vector<PointF> pts(outer.Points().begin(), outer.Points().end());
             std::vector<uint8_t> types(outer.Types().begin(), outer.Types().end());
             pts.insert(pts.end(), hole.Points().begin(), hole.Points().end());
             types.insert(types.end(), hole.Types().begin(), hole.Types().end());
             g.SetClip(Path(pts, types, FillMode::Alternate), CombineMode::Replace);
             g.FillPath(0x80000000, Rectangle(0, 0, 20, 20));
         },
         {{2, 2, 0x7F7F7F}, {10, 10, kWhite}, {17, 17, 0x7F7F7F}}},
        {"fill half transparent",
         [](Graphics& g) { g.FillPath(0x80000000, Rectangle(0, 0, 20, 20)); },
         {{10, 10, 0x7F7F7F}}},
        {"even-odd fill leaves the hole",
         [evenOdd](Graphics& g) { g.FillPath(0xFF000000, evenOdd); },
         {{3, 3, kBlack}, {10, 10, kWhite}, {16, 10, kBlack}}},
        {"winding fill covers the hole",
         [evenOdd](Graphics& g) {
             // The captured path is const inside the lambda, so the fill mode is changed on a
             // copy.
             Path p = evenOdd;
             p.SetFillMode(FillMode::Winding);
             g.FillPath(0xFF000000, p);
         },
         {{10, 10, kBlack}}},
        {"width 0 is one device pixel at any scale",
         stroke(Pen{.width = 0}, Line(0.5f, 2.625f, 4.5f, 2.625f), Matrix(4, 0, 0, 4, 0, 0)),
         {{10, 10, kBlack}, {10, 9, kWhite}, {10, 11, kWhite}}},
        {"width in world units",
         stroke(Pen{.width = 1}, Line(1, 2.5f, 4, 2.5f), Matrix(4, 0, 0, 4, 0, 0)),
         {{10, 8, kBlack}, {10, 11, kBlack}, {10, 7, kWhite}, {10, 12, kWhite}}},
        {"flat cap",
         stroke(Pen{.width = 8, .cap = LineCap::Flat}, Line(10, 10, 15, 10)),
         {{10, 6, kBlack}, {9, 9, kWhite}, {15, 9, kWhite}}},
        {"square cap",
         stroke(Pen{.width = 8, .cap = LineCap::Square}, Line(10, 10, 15, 10)),
         {{6, 6, kBlack}, {18, 13, kBlack}, {5, 9, kWhite}}},
        {"round cap",
         stroke(Pen{.width = 8, .cap = LineCap::Round}, Line(10, 10, 15, 10)),
         {{7, 9, kBlack}, {6, 6, kWhite}, {5, 9, kWhite}}},
        {"miter join",
         stroke(Pen{.width = 4, .join = LineJoin::Miter}, [] {
             // The outer corner of this join is (12, 8). A miter fills up to it, so pixel (11, 8)
             // is black.
             Path p;
             p.AddLine(4, 10, 10, 10);
             p.AddLine(10, 10, 10, 18);
             return p;
         }()),
         {{11, 8, kBlack}}},
        {"bevel join",
         stroke(Pen{.width = 4, .join = LineJoin::Bevel}, [] {
             // A bevel cuts the corner along the line from (10, 8) to (12, 10). Pixel (11, 8) lies
             // beyond the cut and pixel (10, 9) within it.
             Path p;
             p.AddLine(4, 10, 10, 10);
             p.AddLine(10, 10, 10, 18);
             return p;
         }()),
         {{11, 8, kWhite}, {10, 9, kBlack}}},
        {"miter past its limit bevels",
         stroke(Pen{.width = 4, .join = LineJoin::Miter, .miterLimit = 1}, [] {
             // At a right angle the miter is about 1.41 times the pen's width, more than the limit
             // of 1, so the join falls back to the bevel.
             Path p;
             p.AddLine(4, 10, 10, 10);
             p.AddLine(10, 10, 10, 18);
             return p;
         }()),
         {{11, 8, kWhite}}},
        {"smoothing off",
         [](Graphics& g) {
             // The square spans 2.4 to 7.4. The centres 2.5 to 6.5 lie inside and 7.5 does not, so
             // pixels 2 to 6 turn fully black with no grey edge.
             g.SetSmoothing(false);
             g.FillPath(0xFF000000, Rectangle(2.4f, 2.4f, 5, 5));
         },
         {{2, 2, kBlack}, {6, 6, kBlack}, {7, 7, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterTarget target(20, 20);
        Graphics g(target);
        c.draw(g);
        EXPECT_EQ(g.LastStatus(), Status::Ok);
        ExpectPixels(target, c.probes);
    }
}

// Pixel-exact drawing with smoothing off, as a screen renderer needs it: which pixels a pen,
// a fill rule, a clip, an arc or a keyed picture light, each pixel black or white.
TEST(GpGraphics, AliasedPixels)
{
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        std::vector<std::pair<int, int>> black, white;
    };
    auto stroke = [](Pen pen, Path path) { return [=](Graphics& g) { g.DrawPath(pen, path); }; };
    // A five-pointed star drawn in one stroke, its pentagon in the middle crossed twice.
    Path star;
    // Each step turns by 144 degrees, two fifths of a circle, so the lines join every second
    // corner of a pentagon. It starts at the top, (20, 2), and the sixth point comes back to the
    // first.
    for (int i = 0; i <= 5; ++i) {
        const double a = -3.14159265358979 / 2 + i * 4 * 3.14159265358979 / 5;
        const PointF p{float(20 + 18 * std::cos(a)), float(20 + 18 * std::sin(a))};
        // AddLine takes both ends, so each line starts from the last point stored. The first turn
        // has none yet and lays down a line of no length to give the next one its start.
        if (i > 0)
            star.AddLine(star.Points().back().X, star.Points().back().Y, p.X, p.Y);
        else
            star.StartFigure(), star.AddLine(p.X, p.Y, p.X, p.Y);
    }
    star.CloseFigure();
    // Two circles about (20, 20), radii 15 and 8, in the directions given.
    auto ring = [](bool innerClockwise) {
        // Equal start and end directions make each arc a whole circle. Inside the inner one the
        // windings add up to 2 when both run the same way and cancel to 0 when they are opposed,
        // which is what decides pixel (20, 20).
        Path p(FillMode::Winding);
        p.AddArc(RectF{5, 5, 30, 30}, {5, 5}, {5, 5}, false);
        p.AddArc(RectF{12, 12, 16, 16}, {12, 12}, {12, 12}, innerClockwise);
        return p;
    };
    Pen dashed{.width = 0, .dash = DashStyle::Dash};
    // The dash probes follow from the pattern's period. At width 0 it is 24: pixels 0 to 17 drawn,
    // 18 to 23 left, then drawn from 24. At width 4 it is 16: 0 to 11 drawn, 12 to 15 left. Square
    // caps add 2 at both ends of each dash, which closes the gap of 4, so 14 and 17 are black.
    const Case cases[] = {
        {"one-pixel line along a row",
         stroke(Pen{.width = 0}, Line(2, 5.5f, 8, 5.5f)),
         {{2, 5}, {7, 5}},
         {{1, 5}, {8, 5}, {4, 4}, {4, 6}}},
        {"one-pixel line down a column",
         stroke(Pen{.width = 0}, Line(5.5f, 2, 5.5f, 8)),
         {{5, 2}, {5, 7}},
         {{5, 1}, {5, 8}, {4, 4}, {6, 4}}},
        {"one-pixel diagonal: one pixel a row",
         stroke(Pen{.width = 0}, Line(2.5f, 2.5f, 9.5f, 9.5f)),
         {{3, 3}, {5, 5}, {8, 8}},
         {{4, 3}, {3, 4}, {6, 5}, {5, 6}}},
        {"one-pixel dashes: 18 drawn, 6 left",
         stroke(dashed, Line(0, 5.5f, 40, 5.5f)),
         {{0, 5}, {17, 5}, {24, 5}, {39, 5}},
         {{18, 5}, {23, 5}}},
        {"wide dashes: three widths drawn, one left",
         stroke(Pen{.width = 4, .cap = LineCap::Flat, .dash = DashStyle::Dash}, Line(0, 10, 40, 10)),
         {{0, 8}, {11, 11}, {16, 8}, {27, 11}},
         {{12, 8}, {15, 11}, {28, 10}, {0, 12}}},
        {"wide dashes take the square cap",
         stroke(Pen{.width = 4, .cap = LineCap::Square, .dash = DashStyle::Dash}, Line(2, 10, 40, 10)),
         {{0, 10}, {14, 10}, {17, 10}},
         {{0, 7}}},
        {"a solid pen after a dashed one has no gaps",
         [=](Graphics& g) {
             // The dashed line comes first so that a dash pattern left set in the Graphics would
             // show as a gap at (20, 5), while (20, 2) proves that the first line really was
             // dashed.
             g.DrawPath(dashed, Line(0, 2.5f, 40, 2.5f));
             g.DrawPath(Pen{.width = 0}, Line(0, 5.5f, 40, 5.5f));
         },
         {{20, 5}},
         {{20, 2}}},
        {"even-odd star leaves its middle",
         [=](Graphics& g) { g.FillPath(0xFF000000, star); },
         {{20, 5}, {6, 15}, {33, 15}},
         {{20, 20}, {2, 2}}},
        {"winding star fills its middle",
         [=](Graphics& g) {
             Path p = star;
             p.SetFillMode(FillMode::Winding);
             g.FillPath(0xFF000000, p);
         },
         {{20, 5}, {20, 20}},
         {{2, 2}}},
        {"a rectangle one pixel high covers one row; one of no height none",
         [](Graphics& g) {
             // The first rectangle spans 5 to 6 and holds the row centres at 5.5. The second has
             // no height, so no centre lies inside it and nothing may be lit.
             g.FillPath(0xFF000000, Rectangle(2, 5, 6, 1));
             g.FillPath(0xFF000000, Rectangle(2, 9, 6, 0));
         },
         {{2, 5}, {7, 5}},
         {{1, 5}, {8, 5}, {4, 4}, {4, 6}, {4, 9}, {4, 8}}},
        {"clip replaced, then intersected",
         [](Graphics& g) {
             // The first clip has to vanish at the Replace, which the white probe at (22, 22)
             // shows. The other two overlap from 5 to 10, so pixels 5 to 9 remain.
             g.SetClip(RectF{20, 20, 5, 5}, CombineMode::Replace);
             g.SetClip(Rectangle(0, 0, 10, 10), CombineMode::Replace);
             g.SetClip(RectF{5, 5, 20, 20}, CombineMode::Intersect);
             g.FillPath(0xFF000000, Rectangle(0, 0, 40, 40));
         },
         {{5, 5}, {9, 9}},
         {{4, 5}, {5, 4}, {10, 9}, {9, 10}, {22, 22}}},
        {"circles in opposite directions leave a hole under winding",
         [=](Graphics& g) { g.FillPath(0xFF000000, ring(true)); },
         {{7, 20}, {20, 33}, {31, 20}},
         {{20, 20}, {14, 20}, {2, 20}}},
        {"circles in one direction fill under winding",
         [=](Graphics& g) { g.FillPath(0xFF000000, ring(false)); },
         {{7, 20}, {20, 20}},
         {{2, 20}}},
        {"a quarter arc counter-clockwise from the right to the top",
         [](Graphics& g) {
             // The two points give directions from the centre (20, 20) and lie off the circle, one
             // to the right and one above. The arc between them passes (30, 9); the probes in the
             // other quarters fail if it runs the long way round.
             Path p;
             p.AddArc(RectF{5, 5, 30, 30}, {40, 20.5f}, {20.5f, 0}, false);
             g.DrawPath(Pen{.width = 2}, p);
         },
         {{30, 9}, {34, 17}},
         {{9, 30}, {20, 34}, {9, 9}}},
        {"a key-colour picture leaves its key's pixels alone",
         [](Graphics& g) {
             // The black ground shows where the picture leaves pixels alone. Stretched to 40 by
             // 20, the white pixel covers columns 0 to 19 and the keyed green one columns 20 to
             // 39. Nearest-neighbour drawing keeps the seam sharp, so exact probes at 19 and 20
             // are possible.
             g.FillPath(0xFF000000, Rectangle(0, 0, 40, 40));
             Bitmap b(2, 1, {0xFFFFFFFF, 0xFF00FF00});
             b.KeyOut(0x00FF00);
             g.SetInterpolation(Interpolation::NearestNeighbor);
             g.DrawImage(b, RectF{0, 0, 40, 20});
         },
         {{20, 5}, {39, 19}, {5, 20}},
         {{19, 5}, {0, 19}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterTarget target(40, 40);
        Graphics g(target);
        g.SetSmoothing(false);
        c.draw(g);
        EXPECT_EQ(g.LastStatus(), Status::Ok);
        for (auto [x, y] : c.black)
            EXPECT_EQ(target.GetPixel(x, y), kBlack) << "at " << x << ", " << y;
        for (auto [x, y] : c.white)
            EXPECT_EQ(target.GetPixel(x, y), kWhite) << "at " << x << ", " << y;
    }
}

TEST(GpGraphics, DrawImage)
{
    // Straight alpha: the half-transparent red must blend as red at half strength.
    Bitmap bitmap(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80800000});
    struct Case {
        const char* name;
        Interpolation mode;
        bool flip;
        Matrix world;
        std::vector<Probe> probes;
    };
    // In the nearest case (15, 15) blends the translucent pixel over white: red is 128 * 128 /
    // 255, about 64, plus 127 from the white, giving 0xBF, and the other channels keep 0x7F. Read
    // as premultiplied, its red would come to 0xFF.
    const Case cases[] = {
        {"nearest", Interpolation::NearestNeighbor, false, Matrix(),
         {{0, 0, 0xFF0000}, {9, 9, 0xFF0000}, {10, 0, 0x00FF00}, {0, 10, 0x0000FF}, {15, 15, 0xBF7F7F}}},
        {"flipped", Interpolation::NearestNeighbor, true, Matrix(), {{0, 0, 0x0000FF}, {0, 15, 0xFF0000}}},
        {"smooth keeps the corners' colours", Interpolation::Smooth, false, Matrix(),
         {{0, 0, 0xFF0000}, {19, 0, 0x00FF00}}},
        {"unit square through the transform", Interpolation::NearestNeighbor, false, Matrix(20, 0, 0, -20, 0, 20),
         {{0, 19, 0xFF0000}, {0, 0, 0x0000FF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own bitmap, because FlipTopToBottom changes it in place and would
        // upset the cases after it.
        Bitmap b(2, 2, std::vector<uint32_t>(bitmap.Pixels().begin(), bitmap.Pixels().end()));
        if (c.flip)
            b.FlipTopToBottom();
        RasterTarget target(20, 20);
        Graphics g(target);
        g.SetInterpolation(c.mode);
        g.SetWorldTransform(c.world);
        // The transformed case draws into the unit square, which the matrix enlarges to 20 by 20
        // and turns upside down: (x, y) goes to (20x, 20 - 20y), so the picture's top row ends up
        // at the bottom.
        RectF dst = c.world.IsIdentity() ? RectF{0, 0, 20, 20} : RectF{0, 0, 1, 1};
        g.DrawImage(b, dst);
        EXPECT_EQ(g.LastStatus(), Status::Ok);
        ExpectPixels(target, c.probes);
    }

    // A picture without pixels and a matrix that cannot be inverted must each report their own
    // status and leave the target white.
    RasterTarget target(4, 4);
    Graphics g(target);
    g.DrawImage(Bitmap(0, 5), RectF{0, 0, 4, 4});
    EXPECT_EQ(g.LastStatus(), Status::InvalidParameter);
    g.SetWorldTransform(Matrix(0, 0, 0, 0, 0, 0));
    g.DrawImage(bitmap, RectF{0, 0, 4, 4});
    EXPECT_EQ(g.LastStatus(), Status::NotInvertible);
    EXPECT_EQ(target.GetPixel(1, 1), kWhite);

    // An opaque bitmap drawn, changed and moved: each drawing shows its pixels as they are then.
    Bitmap opaque(1, 1, {0xFF0000FF});
    RasterTarget small(2, 2);
    Graphics h(small);
    h.DrawImage(opaque, RectF{0, 0, 2, 2});
    EXPECT_EQ(small.GetPixel(0, 0), 0x0000FFu);
    opaque.SetPixel(0, 0, 0xFF00FF00);
    const Bitmap moved = std::move(opaque);
    h.DrawImage(moved, RectF{0, 0, 2, 2});
    EXPECT_EQ(small.GetPixel(1, 1), 0x00FF00u);

    // A bitmap vouched opaque draws as it is; a translucent pixel set later blends again (half
    // red over green: a quarter of red, read as premultiplied it would be half).
    Bitmap vouched(1, 1, {0xFF0000FF});
    vouched.MarkOpaque();
    h.DrawImage(vouched, RectF{0, 0, 2, 2});
    EXPECT_EQ(small.GetPixel(0, 0), 0x0000FFu);
    h.DrawImage(moved, RectF{0, 0, 2, 2});
    vouched.SetPixel(0, 0, 0x80800000);
    h.DrawImage(vouched, RectF{0, 0, 2, 2});
    EXPECT_NEAR(int(small.GetPixel(0, 0) >> 16 & 0xFF), 0x40, 1);
}

// A shrunk picture shows the mean of the area each device pixel covers, also far past a
// sixteenth and through a turned transform; nearest-neighbour drawing is left as it is.
TEST(GpGraphics, ShrunkImagesAreAreaAveraged)
{
    // Black and white pixels scattered at random, a little over half of them white.
    const int side = 400;
    std::vector<uint32_t> pixels(size_t(side) * side);
    // The fixed seed gives the same picture on each run, so a failure can be repeated. The
    // arithmetic is unsigned, where overflow wraps by definition.
    uint32_t seed = 12345;
    for (uint32_t& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        p = (seed >> 16) % 100 < 55 ? 0xFFFFFFFF : 0xFF000000;
    }
    // The pixels are black or white, so the lowest channel stands for all three. The caller keeps
    // the block inside the picture; there is no bounds check.
    auto areaMean = [&](int x0, int y0, int n) {
        double sum = 0;
        for (int y = y0; y < y0 + n; ++y)
            for (int x = x0; x < x0 + n; ++x)
                sum += pixels[size_t(y) * side + x] & 0xFF;
        return sum / (n * n);
    };
    struct Case {
        const char* name;
        int device;   // device pixels the picture covers per side
        bool turned;  // drawn through a quarter turn
    };
    // 400 pixels onto 250 is a shrink by 1.6, onto 20 a shrink by 20. A block's mean lies near
    // 140, while a single source pixel is 0 or 255, so sampling in place of averaging would miss
    // by far more than the tolerance.
    const Case cases[] = {{"by 1.6", 250, false}, {"by 20", 20, false}, {"by 20 turned", 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterTarget target(c.device, c.device);
        Graphics g(target);
        // A quarter turn about the target's centre maps the picture's columns onto rows.
        if (c.turned)
            g.SetWorldTransform(Matrix(0, 1, -1, 0, float(c.device), 0));
        g.DrawImage(Bitmap(side, side, pixels), RectF{0, 0, float(c.device), float(c.device)});
        EXPECT_EQ(g.LastStatus(), Status::Ok);
        if (c.device == 20) {
            // Each device pixel covers a 20 x 20 block: it shows that block's mean.
            int worst = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) {
                    // The matrix takes (x, y) to (20 - y, x), so device column x shows block row
                    // 19 - x and device row y shows block column y. Device pixel (19, 0), for
                    // example, shows block (0, 0).
                    const int bx = c.turned ? y : x, by = c.turned ? 19 - x : y;
                    const int got = int(target.GetPixel(x, y) & 0xFF);
                    worst = std::max(worst, std::abs(got - int(std::lround(areaMean(bx * 20, by * 20, 20)))));
                }
            EXPECT_LE(worst, 2);
        }
        // Overall brightness is checked for every case. It is the only pixel check for the shrink
        // by 1.6, where device pixels do not line up with whole source pixels.
        double mean = 0;
        for (int y = 0; y < c.device; ++y)
            for (int x = 0; x < c.device; ++x)
                mean += target.GetPixel(x, y) & 0xFF;
        EXPECT_NEAR(mean / (c.device * c.device), areaMean(0, 0, side), 1.0);
    }
}

// A cairo context that has once met an error draws nothing more, so one bad number could silence
// the rest of a page. The status after the bad call is left open; what counts is that an ordinary
// fill still works once the transform and the clip are reset.
TEST(GpGraphics, HostileNumbersLeaveTheGraphicsDrawing)
{
    const float huge = 1e30f, nan = std::nanf("");
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
    };
    const Case cases[] = {
        {"huge path", [=](Graphics& g) { g.FillPath(0xFF000000, Rectangle(-huge, -huge, 2 * huge, huge)); }},
        {"not-a-number path", [=](Graphics& g) { g.DrawPath(Pen{}, Line(nan, 0, 5, nan)); }},
        {"huge pen", [=](Graphics& g) { g.DrawPath(Pen{.width = huge}, Line(0, 0, 5, 5)); }},
        {"huge world", [=](Graphics& g) {
             // The picture's tiny side times the huge scale is about one device pixel, so the
             // extremes cancel out only if both are carried through.
             g.SetWorldTransform(Matrix(huge, 0, 0, huge, 0, 0));
             g.DrawPath(Pen{.width = 2}, Line(0, 0, 5, 5));
             g.DrawImage(Bitmap(1, 1, {0xFF000000}), RectF{0, 0, 1e-30f, 1e-30f});
         }},
        {"not-a-number world", [=](Graphics& g) {
             g.SetWorldTransform(Matrix(nan, 0, 0, 1, 0, 0));
             g.DrawPath(Pen{.width = 2}, Line(0, 0, 5, 5));
             g.SetClip(Rectangle(0, 0, 5, 5), CombineMode::Intersect);
             // The scans themselves are not compared; working them out under such a transform just
             // has to return.
             g.GetClipScans();
         }},
        {"tiny destination", [=](Graphics& g) { g.DrawImage(Bitmap(1, 1, {0xFF000000}), RectF{0, 0, 1e-38f, 1e-38f}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterTarget target(8, 8);
        Graphics g(target);
        c.draw(g);
        g.ResetWorldTransform();
        g.ResetClip();
        g.FillPath(0xFF0000FF, Rectangle(6, 6, 2, 2));
        EXPECT_EQ(target.GetPixel(7, 7), 0x0000FFu);
    }
}

// Fills, strokes and pictures on a target without pixels must do nothing and still report Ok,
// while the clip remains usable. The 10 by 10 clip is kept in world units and doubled by the
// transform, which gives a single scan of 20 by 20.
TEST(GpGraphics, GeometryTargetKeepsTransformAndClipOnly)
{
    Graphics g{GeometryTarget(50, 50)};
    EXPECT_FALSE(g.HasPixels());
    g.SetWorldTransform(Matrix(2, 0, 0, 2, 0, 0));
    g.SetClip(Rectangle(0, 0, 10, 10), CombineMode::Intersect);
    g.FillPath(0xFF000000, Rectangle(0, 0, 5, 5));
    g.DrawPath(Pen{}, Rectangle(0, 0, 5, 5));
    g.DrawImage(Bitmap(1, 1), RectF{0, 0, 1, 1});
    EXPECT_EQ(g.LastStatus(), Status::Ok);
    EXPECT_EQ(g.GetClip().GetScans(g.GetWorldTransform()), (std::vector<Rect>{{0, 0, 20, 20}}));
}

TEST(GpGraphics, RasterTargetSizes)
{
    // The first element is written as a tuple to give the list its type. 40000 is past kMaxSide,
    // so it fails like the sizes below 1.
    for (auto [w, h, valid] : {std::tuple{1, 1, true}, {0, 5, false}, {5, -1, false}, {40000, 1, false}}) {
        RasterTarget t(w, h);
        EXPECT_EQ(t.IsValid(), valid);
        Graphics g(t);
        g.FillPath(0xFF000000, Rectangle(0, 0, 1, 1));
        // A valid target starts out white, so black proves the fill. One without pixels answers 0
        // from GetPixel, and drawing on it must do no harm.
        EXPECT_EQ(t.GetPixel(0, 0), valid ? kBlack : 0u);
    }
}

} // namespace
} // namespace gp
