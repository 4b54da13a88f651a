/*
 * Draws through a DeviceContext onto small in-memory targets and reads single pixels back, which
 * pins down exactly what lines, paths, clips, blits and text touch. The table-driven test pairs a
 * drawing closure with the pixels it must and must not light, and runs it on a target and context
 * of its own. The other tests feed it coordinates at the limits of int and measure text. Colours
 * go into the context with red in the low byte, while targets are read as 0xRRGGBB.
 */
#include "engine/rtf/render/DeviceContext.h"

#include "platform/tests/PinnedFonts.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

// Both values read the same with red and blue swapped, so only the probes with other colours can
// tell the two byte orders apart.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

struct Probe {
    int x, y;
    uint32_t rgb;  // 0xRRGGBB as the target holds it
};

// Adds one closed four-cornered figure to the current path. Both branches visit the same corners,
// so only the winding rule can tell them apart; clockwise is meant with y growing downward.
void SquarePath(DeviceContext& dc, int left, int top, int right, int bottom, bool clockwise)
{
    dc.MoveTo({left, top});
    if (clockwise) {
        dc.LineTo({right, top}), dc.LineTo({right, bottom}), dc.LineTo({left, bottom});
    } else {
        dc.LineTo({left, bottom}), dc.LineTo({right, bottom}), dc.LineTo({right, top});
    }
    // Only three sides were added; this supplies the fourth, back to the starting corner.
    dc.CloseFigure();
}

// The screen's pixel rules, each case on a white 40 x 40 picture with a black pen and brush.
TEST(DeviceContext, PixelRules)
{
    struct Case {
        const char* name;
        std::function<void(DeviceContext&)> draw;
        std::vector<Probe> probes;
    };
    // The closure copies its points and pen, because it runs long after this call has returned.
    auto line = [](DevicePoint a, DevicePoint b, DevicePen pen = {}) {
        return [=](DeviceContext& dc) {
            dc.SelectPen(pen);
            dc.MoveTo(a);
            dc.LineTo(b);
        };
    };
    // Records the figures as a path and fills it without stroking, so the probes see the brush's
    // coverage alone.
    auto filledPath = [](std::function<void(DeviceContext&)> figures, gp::FillMode mode) {
        return [=](DeviceContext& dc) {
            dc.SetPolyFillMode(mode);
            dc.BeginPath();
            figures(dc);
            EXPECT_TRUE(dc.EndPath());
            EXPECT_TRUE(dc.FillPath());
        };
    };
    // The outer square keeps its turn and only the inner one varies. At (15, 15) the winding
    // number is 1 + 1 = 2 for equal turns and 1 - 1 = 0 for opposite ones; the alternate rule sees
    // two crossings either way and leaves the hole.
    auto nested = [](bool innerClockwise) {
        return [=](DeviceContext& dc) {
            SquarePath(dc, 2, 2, 30, 30, true);
            SquarePath(dc, 10, 10, 20, 20, innerClockwise);
        };
    };
    // The dashed pen repeats every 18 + 6 = 24 pixels, so column 24 is dark again. A rectangle
    // recorded in a path ends one pixel early and the fill leaves out that edge too: Rectangle(2,
    // 5, 9, 8) lights columns 2 to 7 and rows 5 and 6.
    const Case cases[] = {
        {"a one-pixel line lights its first pixel and not its last",
         line({2, 5}, {8, 5}),
         {{2, 5, kBlack}, {7, 5, kBlack}, {8, 5, kWhite}, {1, 5, kWhite}, {4, 4, kWhite}, {4, 6, kWhite}}},
        {"the same leftward", line({8, 5}, {2, 5}), {{8, 5, kBlack}, {3, 5, kBlack}, {2, 5, kWhite}}},
        {"the same downward", line({5, 2}, {5, 8}), {{5, 2, kBlack}, {5, 7, kBlack}, {5, 8, kWhite}, {4, 4, kWhite}}},
        {"a line of no length draws nothing", line({5, 5}, {5, 5}), {{5, 5, kWhite}}},
        {"a dashed one-pixel pen: 18 drawn, 6 left",
         line({0, 5}, {40, 5}, DevicePen{.dashed = true}),
         {{0, 5, kBlack}, {17, 5, kBlack}, {18, 5, kWhite}, {23, 5, kWhite}, {24, 5, kBlack}}},
        {"a three-pixel pen centred on its pixels",
         line({5, 10}, {30, 10}, DevicePen{.width = 3, .cosmetic = false, .cap = gp::LineCap::Flat}),
         {{15, 9, kBlack}, {15, 10, kBlack}, {15, 11, kBlack}, {15, 8, kWhite}, {15, 12, kWhite}}},
        {"a rectangle in a path covers up to its right and bottom less two",
         filledPath([](DeviceContext& dc) { dc.Rectangle(2, 5, 9, 8); }, gp::FillMode::Alternate),
         {{2, 5, kBlack}, {7, 6, kBlack}, {8, 5, kWhite}, {2, 7, kWhite}, {1, 5, kWhite}, {2, 4, kWhite}}},
        {"a flat rectangle widened by its pixel covers one row",
         filledPath([](DeviceContext& dc) { dc.Rectangle(2, 5, 9, 7); }, gp::FillMode::Alternate),
         {{2, 5, kBlack}, {7, 5, kBlack}, {2, 6, kWhite}, {2, 4, kWhite}}},
        {"the alternate rule leaves a nested square", filledPath(nested(true), gp::FillMode::Alternate),
         {{5, 5, kBlack}, {15, 15, kWhite}}},
        {"the winding rule fills a nested square of the same turn", filledPath(nested(true), gp::FillMode::Winding),
         {{5, 5, kBlack}, {15, 15, kBlack}}},
        {"the winding rule leaves one of the other turn", filledPath(nested(false), gp::FillMode::Winding),
         {{5, 5, kBlack}, {15, 15, kWhite}}},
        {"circles drawn in opposite directions leave a ring",
         filledPath(
             [](DeviceContext& dc) {
                 // Equal start and end points give the whole circle, here of radius 15 around (20,
                 // 20). The second has radius 8, so (7, 20), 13 away from the centre, lies in the
                 // ring.
                 dc.Arc(5, 35, 35, 5, {5, 35}, {5, 35});
                 dc.SetArcClockwise(true);
                 dc.Arc(12, 28, 28, 12, {12, 28}, {12, 28});
                 dc.SetArcClockwise(false);
             },
             gp::FillMode::Winding),
         {{7, 20, kBlack}, {20, 20, kWhite}, {2, 20, kWhite}}},
        {"a rectangle outside a path: its brush inside, its pen on the border",
         [](DeviceContext& dc) {
             dc.SelectBrush(0x0000FF);  // red
             // Outside a path the border runs along column and row 9, one less than the right and
             // bottom given.
             dc.Rectangle(2, 2, 10, 10);
         },
         {{2, 2, kBlack}, {9, 9, kBlack}, {9, 2, kBlack}, {5, 5, 0xFF0000}, {10, 5, kWhite}, {5, 10, kWhite}}},
        {"a path clip replaced, then narrowed by polygons",
         [](DeviceContext& dc) {
             dc.BeginPath();
             // As a path this covers columns and rows 0 to 19, and the polygon then cuts away the
             // columns left of 10.
             dc.Rectangle(0, 0, 21, 21);
             dc.EndPath();
             EXPECT_TRUE(dc.SelectClipPath(gp::CombineMode::Replace));
             const DevicePoint points[] = {{10, 0}, {40, 0}, {40, 40}, {10, 40}};
             const int counts[] = {4};
             dc.SelectClipPolygons(points, counts, gp::FillMode::Alternate, gp::CombineMode::Intersect);
             dc.FillRect(0, 0, 40, 40, 0);
         },
         {{10, 10, kBlack}, {19, 19, kBlack}, {9, 10, kWhite}, {20, 10, kWhite}, {10, 20, kWhite}}},
        {"a path clip of a rectangle widened from no width keeps one column",
         [](DeviceContext& dc) {
             dc.BeginPath();
             // Right and bottom less two leave column 7 alone and rows 0 to 39.
             dc.Rectangle(7, 0, 9, 41);
             dc.EndPath();
             EXPECT_TRUE(dc.SelectClipPath(gp::CombineMode::Replace));
             dc.FillRect(0, 0, 40, 40, 0);
         },
         {{7, 0, kBlack}, {7, 39, kBlack}, {6, 20, kWhite}, {8, 20, kWhite}}},
        {"polygons under the alternate rule clip out their hole",
         [](DeviceContext& dc) {
             const DevicePoint points[] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {10, 10}, {20, 10}, {20, 20}, {10, 20}};
             // Cuts the eight points into two polygons of four. Both turn the same way, so the
             // winding rule would fill the hole.
             const int counts[] = {4, 4};
             dc.SelectClipPolygons(points, counts, gp::FillMode::Alternate, gp::CombineMode::Replace);
             dc.FillRect(0, 0, 40, 40, 0);
         },
         {{5, 5, kBlack}, {15, 15, kWhite}, {35, 35, kWhite}}},
        {"a reset clip lets everything through",
         [](DeviceContext& dc) {
             const DevicePoint points[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
             const int counts[] = {4};
             dc.SelectClipPolygons(points, counts, gp::FillMode::Alternate, gp::CombineMode::Replace);
             // Without this the five-pixel square would still hold and (35, 35) would stay white.
             dc.ResetClip();
             dc.FillRect(0, 0, 40, 40, 0);
         },
         {{35, 35, kBlack}}},
        {"a path not ended neither fills nor clips",
         [](DeviceContext& dc) {
             dc.BeginPath();
             dc.Rectangle(0, 0, 40, 40);
             // With no EndPath the path is still open, so both calls have to return false.
             EXPECT_FALSE(dc.FillPath());
             EXPECT_FALSE(dc.SelectClipPath(gp::CombineMode::Replace));
         },
         {{5, 5, kWhite}}},
        {"a blit through the world transform, nearest pixel, and one with a key colour",
         [](DeviceContext& dc) {
             // Red, green / blue, black; the world scales by ten.
             gp::Bitmap source(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000});
             dc.SetWorldTransform(gp::Matrix(10, 0, 0, 10, 0, 0));
             dc.BitBlt(0, 0, 2, 2, source);
             // Keying comes after the first blit, which still needs the black pixel for its probe
             // at (19, 19).
             source.KeyOut(0x000000);
             // The blit now lands on columns 20 to 39 and rows 30 to 39, so (25, 25) lies above it
             // and (35, 35) is where the keyed pixel would be.
             dc.SetWorldTransform(gp::Matrix(10, 0, 0, 10, 20, 20));
             dc.BitBlt(0, 1, 2, 1, source);  // the bottom row without its black
         },
         {{0, 0, 0xFF0000}, {19, 9, 0x00FF00}, {9, 19, 0x0000FF}, {19, 19, kBlack}, {25, 35, 0x0000FF},
          {35, 35, kWhite}, {25, 25, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing clears the target before drawing, so the white probes rely on a new one starting
        // white. A new context also keeps one case's clip or transform from reaching the next.
        gp::RasterTarget target(40, 40);
        DeviceContext dc(target);
        dc.SelectPen(DevicePen{});
        dc.SelectBrush(0);
        c.draw(dc);
        for (const Probe& p : c.probes)
            EXPECT_EQ(target.GetPixel(p.x, p.y), p.rgb) << "at " << p.x << ", " << p.y;
    }
}

// Coordinates at the ends of the integer range neither overflow nor stop later drawing.
TEST(DeviceContext, ExtremeCoordinates)
{
    // The distance hi - lo does not fit an int, so widths and centres taken in int would overflow.
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    gp::RasterTarget target(8, 8);
    DeviceContext dc(target);
    // Half the pen's width lies beyond the line, so at lo and hi the outline itself leaves the int
    // range.
    dc.SelectPen(DevicePen{.width = 3, .cosmetic = false});
    dc.SelectBrush(0);
    // The same calls are drawn directly first, then recorded into a path that becomes a clip.
    for (bool inPath : {false, true}) {
        SCOPED_TRACE(inPath);
        if (inPath)
            dc.BeginPath();
        dc.MoveTo({lo, lo});
        dc.LineTo({hi, hi});
        dc.PolyBezierTo({lo, hi}, {hi, lo}, {lo, lo});
        dc.Rectangle(lo, lo, hi, hi);
        dc.Rectangle(hi, hi, lo, lo);
        dc.Arc(lo, lo, hi, hi, {hi, lo}, {lo, hi});
        if (inPath) {
            EXPECT_TRUE(dc.EndPath());
            EXPECT_TRUE(dc.SelectClipPath(gp::CombineMode::Intersect));
        }
    }
    dc.FillRect(lo, lo, hi, hi, 0x0000FF);
    dc.BitBlt(lo, lo, hi, hi, gp::Bitmap(1, 1, {0xFF00FF00}));
    // The clip left by the extreme path could hide the last square, so it has to go first. That
    // square is blue, a colour not drawn earlier, so the probe cannot pass on old pixels.
    dc.ResetClip();
    dc.FillRect(6, 6, 8, 8, 0xFF0000);
    EXPECT_EQ(target.GetPixel(7, 7), 0x0000FFu);
}

// A text unit in the text colour from the box's corner; an opaque background fills the box first.
TEST(DeviceContext, TextUnits)
{
    testfonts::PinTestFonts();
    platform::LogicalFontRequest request;
    request.face = "Arial";
    // A negative height asks for 20 pixels per em, not per line; the width check below counts on
    // it.
    request.height = -20;
    for (BackgroundMode mode : {BackgroundMode::Transparent, BackgroundMode::Opaque}) {
        SCOPED_TRACE(int(mode));
        gp::RasterTarget target(40, 40);
        DeviceContext dc(target);
        dc.SelectFont(platform::CreateLogicalFont(request));
        ASSERT_TRUE(dc.Font());
        dc.SetTextColour(0xFF0000);        // blue
        dc.SetBackgroundColour(0x00FF00);  // green
        dc.SetBackgroundMode(mode);
        // The box runs from (5, 5) up to but not including (30, 30), as the opaque probes at 29
        // and 30 show.
        dc.DrawTextUnit(u'H', 5, 5, 30, 30);
        int blue = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                blue += target.GetPixel(x, y) == 0x0000FF;
        EXPECT_GT(blue, 40);
        EXPECT_EQ(target.GetPixel(5, 5), mode == BackgroundMode::Opaque ? 0x00FF00u : kWhite);
        EXPECT_EQ(target.GetPixel(29, 29), mode == BackgroundMode::Opaque ? 0x00FF00u : kWhite);
        EXPECT_EQ(target.GetPixel(30, 30), kWhite);
        int width = 0, height = 0;
        dc.MeasureText(u"HH", width, height);
        EXPECT_EQ(height, dc.Font()->Metrics().height);
        // An H of this face advances 0.722 em, so two at 20 pixels come to 28.88, and widths from
        // 27 to 30 pass.
        EXPECT_NEAR(width, 2 * 0.722 * 20, 2);
    }
}

} // namespace
