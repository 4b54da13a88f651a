/*
 * Checks that the palette built from a page keeps each colour while there are at most 256, and
 * beyond that stays within 256 entries with a bounded error. Page makes the pixels, and the test
 * looks up each one and measures how far its entry lies from it.
 */
#include "standins/pagerender/writers/PagePalette.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pagerender {
namespace {

// A page of `count` colours spread over the cube, as RGB bytes.
std::vector<uint8_t> Page(int width, int height, int count)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < width * height; ++i) {
        const uint32_t k = uint32_t(i % count) * 2654435761u;
        bytes.push_back(uint8_t(k >> 24));
        bytes.push_back(uint8_t(k >> 16));
        bytes.push_back(uint8_t(k >> 8));
    }
    return bytes;
}

TEST(PagePalette, ExactUpTo256ColoursThenCut)
{
    struct Case {
        int colours;
        bool exact;
        int tolerance; // largest difference per component between a pixel and its entry
    };
    const Case cases[] = {{1, true, 0}, {256, true, 0}, {257, false, 48}, {5000, false, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        // The 6161 pixels exceed the largest count, 5000, so Page uses every colour at least once.
        const int width = 101, height = 61;
        const std::vector<uint8_t> bytes = Page(width, height, c.colours);
        const RgbRaster raster{width, height, bytes.data(), width * 3, false};
        const PagePalette palette(raster);
        ASSERT_LE(palette.Colours().size(), 256u);
        ASSERT_FALSE(palette.Colours().empty());
        if (c.exact) {
            EXPECT_EQ(palette.Colours().size(), std::size_t(c.colours));
        }
        int worst = 0;
        for (int x = 0; x < width * height; ++x) {
            // With rows packed at width * 3 bytes, x can run past the first row's end and walk the
            // whole page as one line.
            const uint32_t rgb = PixelAt(raster, bytes.data(), x);
            const uint32_t entry = palette.Colours()[palette.IndexOf(rgb)];
            for (int shift = 0; shift <= 16; shift += 8)
                worst = std::max(worst, std::abs(int((rgb >> shift) & 0xFF) - int((entry >> shift) & 0xFF)));
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

} // namespace
} // namespace pagerender
