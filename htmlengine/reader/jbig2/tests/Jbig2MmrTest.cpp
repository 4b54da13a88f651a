// MMR-coded bitmaps: generic regions (runs past the make-up codes, an end-of-block code after
// the data), collective symbol bitmaps sized by their Huffman-coded length, pattern dictionaries,
// and halftone bit-planes that follow one another through their end-of-block codes.
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"
#include "htmlengine/reader/jbig2/tests/Jbig2StreamBuilders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace jbig2test;

Bytes DecodeMmr(const Bytes& stream)
{
    ImageDecodeInput input;
    return Jbig2Decode(input, stream, {}, 157286400);
}

Bytes PageSegment(int width, int height)
{
    return Segment(0, 48, PageInfo(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
}

TEST(Jbig2Mmr, GenericRegions)
{
    // Long runs need make-up codes, beyond 2560 the shared extended ones.
    Picture wide(6000, 4);
    for (int x = 100; x < 3000; ++x)
        wide.Set(x, 1, 1);
    for (int x = 2; x < 5990; x += 1900)
        for (int y = 0; y < 4; ++y)
            wide.Set(x, y, 1);
    Picture stripes(40, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = y; x < 40; x += 7)
            stripes.Set(x, y, 1);
    struct Case {
        const char* name;
        Picture picture;
        bool endOfBlock;
    };
    const Case cases[] = {
        {"noise", Picture::Noise(53, 31, 4), false},
        {"noise with an end-of-block code", Picture::Noise(53, 31, 8), true},
        {"long runs", wide, false},
        {"diagonal stripes", stripes, false},
        {"all white", Picture(33, 5), false},
        {"all black", Picture(33, 5, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = c.picture.width + 3, height = c.picture.height + 2;
        Bytes stream = PageSegment(width, height);
        Append(stream, Segment(1, 38, GenericRegionMmrData(c.picture, 3, 1, c.endOfBlock)));
        // A second region after the first shows where the MMR data was taken to end.
        const Picture blot = Picture::Noise(3, 2, 1);
        Append(stream, Segment(2, 38, GenericRegionData(blot, 0, 0, false, 2)));
        Picture expected(width, height);
        expected.Or(c.picture, 3, 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                expected.Set(x, y, expected.Get(x, y) ^ blot.Get(x, y));
        EXPECT_EQ(DecodeMmr(stream), expected.PageOutput());
    }
}

TEST(Jbig2Mmr, EndOfLineCodeInsideARowMatchesNothing)
{
    // Horizontal mode whose white run is an end-of-line code: like any code that matches nothing
    // it passes one bit as a run of 1; the black run read from there matches nothing either.
    Bytes data = RegionInfo(8, 1, 0, 0);
    data.push_back(1);
    Append(data, {0x20, 0x03});  // 001 000000000001 1
    Bytes stream = PageSegment(8, 1);
    Append(stream, Segment(1, 38, data));
    EXPECT_EQ(DecodeMmr(stream), Picture({".#......"}).PageOutput());
}

TEST(Jbig2Mmr, CollectiveSymbolBitmaps)
{
    const std::vector<Picture> symbols = {{"##", "##"}, {"#.#", ".#."}, {".##.", "#..#", "####", "#..#", "#..#"},
                                          {"###.", "#..#", "###.", "#..#", "###."}};
    const std::vector<Instance> text = {{0, 1, 1}, {1, 4, 1}, {2, 8, 1}, {3, 13, 2}, {1, 18, 5}};
    Bytes stream = PageSegment(24, 9);
    Append(stream, Segment(1, 0, SymbolDictHuffman(symbols, {0, 4}, 4, 0, 0, true)));
    Append(stream, Segment(2, 6, TextRegionHuffman(24, 9, 0, 0, symbols, text), {1}));
    EXPECT_EQ(DecodeMmr(stream), Compose(24, 9, symbols, text).PageOutput());
}

TEST(Jbig2Mmr, PatternsAndHalftonePlanes)
{
    const std::vector<Picture> patterns = {{"...", "...", "..."}, {"...", ".#.", "..."}, {"#..", ".#.", "..#"},
                                           {"##.", "###", ".##"}, {"###", "###", "###"}};
    HalftoneGrid grid;
    grid.gridWidth = 6;
    grid.gridHeight = 4;
    grid.stepX = 3 * 256;
    grid.mmr = true;
    for (int i = 0; i < 24; ++i)
        grid.values.push_back(static_cast<uint32_t>((i * 3 + i / 6) % patterns.size()));
    for (bool mmrPatterns : {false, true}) {
        SCOPED_TRACE(mmrPatterns ? "MMR patterns" : "arithmetic patterns");
        Bytes stream = PageSegment(20, 14);
        Append(stream, Segment(1, 16, PatternDictData(patterns, 0, mmrPatterns)));
        Append(stream, Segment(2, 22, HalftoneRegionData(18, 12, 1, 1, grid, patterns.size(), 3, 3), {1}));
        Picture region(18, 12);
        for (int m = 0; m < grid.gridHeight; ++m)
            for (int n = 0; n < grid.gridWidth; ++n)
                region.Or(patterns[grid.values[static_cast<size_t>(m) * grid.gridWidth + n]], 3 * n, 3 * m);
        Picture expected(20, 14);
        expected.Or(region, 1, 1);
        EXPECT_EQ(DecodeMmr(stream), expected.PageOutput());
    }
}

} // namespace
