#include "platform/gp/GlyphPath.h"

#include "platform/gp/Graphics.h"
#include "platform/tests/PinnedFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace gp {
namespace {

struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // right and bottom exclusive
    int pixels = 0;
};

// The glyph filled black with smoothing off on a white square, its top-left corner at (60, 60).
Ink FillGlyph(const platform::LogicalFont& font, char16_t unit)
{
    RasterTarget target(120, 120);
    Graphics g(target);
    g.SetSmoothing(false);
    g.FillPath(0xFF000000, GlyphPath(font, unit, PointF{60, 60}));
    Ink ink;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if (target.GetPixel(x, y) == 0) {
                ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1), ink.bottom = std::max(ink.bottom, y + 1);
                ++ink.pixels;
            }
    return ink;
}

std::shared_ptr<const platform::LogicalFont> Font(int escapement, int width, int height = -40)
{
    testfonts::PinTestFonts();
    platform::LogicalFontRequest request;
    request.face = "Arial";
    request.height = height;
    request.escapement = escapement;
    request.width = width;
    return platform::CreateLogicalFont(request);
}

// An upright H hangs from the corner: its cap height rises from the baseline one ascent below
// the corner, and it starts a side bearing right of it.
TEST(GpGlyphPath, HangsFromTheBoxCorner)
{
    const auto font = Font(0, 0);
    ASSERT_TRUE(font);
    const Ink h = FillGlyph(*font, u'H');
    const int baseline = 60 + font->Metrics().ascent;
    EXPECT_EQ(h.bottom, baseline);
    EXPECT_NEAR(h.top, baseline - 0.729 * 40, 1.5);  // the face's cap height
    EXPECT_GE(h.left, 61);
    EXPECT_LE(h.left, 64);
    EXPECT_NEAR(h.right - h.left, 0.58 * 40, 2);
    // A blank has no outline; the path is empty and fills nothing.
    EXPECT_EQ(GlyphPath(*font, u' ', PointF{60, 60}).PointCount(), 0);
    EXPECT_EQ(FillGlyph(*font, u' ').pixels, 0);
}

// The escapement turns the glyph about the corner, counter-clockwise on the screen; a requested
// width narrows it and leaves its height.
TEST(GpGlyphPath, TurnedAndNarrowed)
{
    const Ink upright = FillGlyph(*Font(0, 0), u'H');
    const int average = Font(0, 0)->Metrics().aveCharWidth;
    // Narrowing scales every x from the glyph's origin, side bearing included.
    auto narrowed = [&](int x) { return 60 + int(std::lround((x - 60) * double(average / 2) / average)); };
    struct Case {
        const char* name;
        int escapement, width;
        Ink expected;
    };
    const Case cases[] = {
        // A quarter turn: the glyph's rows become columns and its columns run up from the corner.
        {"a quarter turn", 900, 0, {upright.top, 120 - upright.right, upright.bottom, 120 - upright.left}},
        {"a half turn", 1800, 0, {120 - upright.right, 120 - upright.bottom, 120 - upright.left, 120 - upright.top}},
        {"half the width", 0, average / 2,
         {narrowed(upright.left), upright.top, narrowed(upright.right), upright.bottom}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink ink = FillGlyph(*Font(c.escapement, c.width), u'H');
        EXPECT_NEAR(ink.left, c.expected.left, 1.5);
        EXPECT_NEAR(ink.top, c.expected.top, 1.5);
        EXPECT_NEAR(ink.right, c.expected.right, 1.5);
        EXPECT_NEAR(ink.bottom, c.expected.bottom, 1.5);
    }
}

// Small text keeps every stem: the outline is hinted to whole pixels as aliased screen text
// is, so a stem thinner than a pixel does not fall between pixel centres and vanish.
TEST(GpGlyphPath, SmallGlyphsKeepTheirStems)
{
    for (int height : {-7, -8, -9, -10}) {
        for (char16_t unit : {u'l', u'I', u'L'}) {
            SCOPED_TRACE(std::to_string(height) + " " + char(unit));
            const Ink ink = FillGlyph(*Font(0, 0, height), unit);
            EXPECT_GE(ink.bottom - ink.top, 4);
            EXPECT_GE(ink.pixels, ink.bottom - ink.top);  // a pixel on every row it spans
        }
    }
}

} // namespace
} // namespace gp
