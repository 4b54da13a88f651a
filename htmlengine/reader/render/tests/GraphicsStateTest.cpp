// The state's transform from user space to device pixels under each rotation, and its defaults.
#include "htmlengine/reader/render/GraphicsState.h"

#include <gtest/gtest.h>

using namespace glean;

TEST(GraphicsState, TransformByRotation)
{
    struct Case {
        int32_t rotation;
        double a, b;
        float x, y;
        float deviceX, deviceY;
    };
    // A 612 x 792 box at the origin, one pixel per point.
    const Case cases[] = {
        {0, 792, 612, 0, 792, 0, 0},     {0, 792, 612, 612, 0, 612, 792},
        {180, 792, 612, 0, 0, 612, 0},   {180, 792, 612, 612, 792, 0, 792},
        {90, 612, 792, 0, 0, 0, 0},      {90, 612, 792, 612, 792, 792, 612},
        {270, 612, 792, 0, 0, 792, 612}, {270, 612, 792, 612, 792, 0, 0},
        {-90, 612, 792, 0, 0, 792, 612}, {450, 612, 792, 612, 792, 792, 612},
    };
    // The expected points show the mapping: rotation 0 flips y, so (0, 792) goes to (0, 0); 180
    // mirrors x alone, so (0, 0) goes to (612, 0); 90 swaps the axes, so (612, 792) goes to (792,
    // 612). Angles outside 0 to 270 wrap: -90 must match 270, and 450 must match 90.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rotation " << c.rotation << " point " << c.x << "," << c.y);
        CGraphicsState state(c.rotation, 0, 0, 1.0, c.a, c.b, 1.0);
        const gp::PointF p = state.matrix.Transform(gp::PointF{c.x, c.y});
        EXPECT_NEAR(p.X, c.deviceX, 1e-3);
        EXPECT_NEAR(p.Y, c.deviceY, 1e-3);
    }
    // The box's corner moves to the device origin; both scales multiply.
    CGraphicsState shifted(0, 100, 50, 2.0, 100, 0, 0.5);
    // In x, 100 less the corner's 100 is 0. In y, 250 less 50 is 200 units, which at scale 0.5
    // equals the size of 100 passed in, so the flipped y is 0 too.
    const gp::PointF p = shifted.matrix.Transform(gp::PointF{100, 250});
    EXPECT_NEAR(p.X, 0, 1e-4);
    EXPECT_NEAR(p.Y, 0, 1e-4);
}

TEST(GraphicsState, NewStateAndSavedCopy)
{
    CGraphicsState state(0, 0, 0, 1, 792, 612, 1);
    EXPECT_EQ(state.fillColor, 0xFF000000u);
    EXPECT_EQ(state.strokeColor, 0xFF000000u);
    EXPECT_EQ(state.fillColorSpace, state.ownGray.get());
    EXPECT_EQ(state.fillColorSpace->colorSpace->family, kDeviceGray);
    EXPECT_EQ(state.lineWidth, 1.0);
    EXPECT_EQ(state.miterLimit, 10.0);
    EXPECT_EQ(state.fontSize, -1.0);
    EXPECT_EQ(state.horizontalScaling, 1.0);
    EXPECT_TRUE(state.clipRegion.IsInfinite());

    CColorSpaceEntry rgb;
    // Only the address matters here: a colour space from outside the state is copied as a pointer,
    // unlike the gray that belongs to the state itself.
    state.strokeColorSpace = &rgb;
    state.lineWidth = 3;
    CGraphicsState saved(0, 0, 0, 1, 792, 612, 1);
    // Copying the fill pointer as it stands would leave the saved state pointing into the other
    // state's gray, which goes away with that state.
    saved.CopyFrom(state);
    EXPECT_EQ(saved.strokeColorSpace, &rgb);
    EXPECT_EQ(saved.fillColorSpace, saved.ownGray.get()) << "the saved copy keeps its own gray";
    EXPECT_EQ(saved.lineWidth, 3);
}
