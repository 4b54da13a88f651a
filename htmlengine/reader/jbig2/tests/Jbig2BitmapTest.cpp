// Bitmap operations: combination at every bit offset and operator against a pixel-by-pixel
// rule, slices past the edges, growth, and the size rule.
#include "htmlengine/reader/jbig2/Jbig2Bitmap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets the pixels from a linear congruential generator, taking bit 16 of each state. The same seed
// gives the same picture on every run, so a failing offset can be reproduced.
void FillNoise(Jbig2Bitmap& bitmap, unsigned seed)
{
    for (int32_t y = 0; y < bitmap.height; ++y)
        for (int32_t x = 0; x < bitmap.width; ++x) {
            seed = seed * 1103515245u + 12345u;
            bitmap.SetPixel(x, y, (seed >> 16) & 1);
        }
}

TEST(Jbig2Bitmap, CombineMatchesThePixelRule)
{
    Jbig2Bitmap source(13, 5);
    FillNoise(source, 3);
    // Padding bits set in the source must not leak into the destination.
    for (int32_t y = 0; y < source.height; ++y)
        source.Row(y)[source.bytesPerRow - 1] |= 0x07;
    // The 13-pixel source starts wholly left of the 29-pixel destination at x = -15 and ends
    // wholly right of it at x = 30, so each bit offset within a byte comes up, with clipping at
    // both sides. For y, -6 lies fully above and 8 leaves one row inside.
    for (int op = 0; op <= 5; ++op)
        for (int x = -15; x <= 30; ++x)
            for (int y : {-6, -2, 0, 3, 8}) {
                SCOPED_TRACE("operator " + std::to_string(op) + " at " + std::to_string(x) + ", " + std::to_string(y));
                Jbig2Bitmap destination(29, 9);
                FillNoise(destination, 11);
                Jbig2Bitmap expected = destination;
                for (int32_t row = 0; row < source.height; ++row)
                    for (int32_t column = 0; column < source.width; ++column) {
                        const int s = source.GetPixel(column, row);
                        // The reference depends on GetPixel and SetPixel tolerating coordinates
                        // outside the bitmap, since x + column and y + row often fall there.
                        const int d = expected.GetPixel(x + column, y + row);
                        const int r = op == 0 ? (d | s) : op == 1 ? (d & s) : op == 2 ? (d ^ s) : op == 3 ? !(d ^ s)
                                    : op == 4 ? s : d;
                        expected.SetPixel(x + column, y + row, r);
                    }
                destination.Combine(source, x, y, op);
                // Comparing the whole buffers also covers padding bits and the guard byte, which a
                // pixel comparison would miss.
                ASSERT_EQ(destination.data, expected.data);
            }
}

TEST(Jbig2Bitmap, SliceGrowAndSizeRule)
{
    Jbig2Bitmap bitmap(10, 4);
    FillNoise(bitmap, 5);
    // Columns 10 to 12 and row -1 lie outside the 10 x 4 bitmap; the slice must hold there what
    // GetPixel reports for such positions.
    auto slice = bitmap.Slice(7, -1, 6, 3);
    ASSERT_TRUE(slice->HasData());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(slice->GetPixel(x, y), bitmap.GetPixel(7 + x, y - 1)) << x << "," << y;

    ASSERT_TRUE(bitmap.Grow(6, 1));
    EXPECT_EQ(bitmap.height, 6);
    EXPECT_EQ(bitmap.Row(5)[0], 0xFF);
    EXPECT_EQ(bitmap.data.back(), 0);  // the guard byte stays zero

    struct Case {
        int64_t width;
        int64_t height;
        bool made;
    };
    // The two 16-pixel cases bracket the size rule: at two bytes per row, 0x3FFFFFFE rows take
    // 0x7FFFFFFC bytes and pass, while one row more is refused. Asking for the size alone avoids
    // allocating such a bitmap.
    for (const Case& c : {Case{1, 1, true}, Case{0, 5, false}, Case{5, 0, false}, Case{-3, 5, false},
                          Case{8, 0x7FFFFFFE, false}, Case{16, 0x3FFFFFFF, false}, Case{16, 0x3FFFFFFE, true}, Case{0x80000000LL, 1, false}, Case{64, 1000, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(Jbig2Bitmap::DataBytes(c.width, c.height) != 0, c.made);
    }
    Jbig2Bitmap unmade(0, 5);
    EXPECT_FALSE(unmade.HasData());
    EXPECT_EQ(unmade.GetPixel(0, 0), 0);
    unmade.Combine(bitmap, 0, 0, 0);
    bitmap.Combine(unmade, 0, 0, 4);
    EXPECT_EQ(bitmap.height, 6);
}

} // namespace
