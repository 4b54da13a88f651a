// Edge cases of the segment reader, the page and the bounds: pages without page information,
// over the output limit or striped, skipped segment kinds, long-form headers, bitmaps over the
// size rule, truncation, combination operators, export runs and halftone grey values that do not
// fit, and segments that must be ignored without spoiling the rest of the stream.
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"
#include "htmlengine/reader/jbig2/tests/Jbig2StreamBuilders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace jbig2test;

// Output limit in bytes of the packed page, 150 MiB, large enough that cases using it are decided
// by something else.
constexpr size_t kLimit = 157286400;

// Decodes a whole stream and returns the packed page, which is empty when no page was made. It
// also checks that the decoder leaves the input's data pointer null, so each case in the file
// verifies that too.
Bytes Decode(const Bytes& stream, size_t limit = kLimit, const Bytes& globals = {})
{
    ImageDecodeInput input;
    Bytes out = Jbig2Decode(input, stream, globals, limit);
    EXPECT_EQ(input.data, nullptr);
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        Append(out, part);
    return out;
}

// The shared test region, 9 x 6 pixels of fixed noise. Its width is not a multiple of 8, so rows
// end inside a byte. It is built once, and several tests rely on its size for their expected
// positions.
const Picture& Blot()
{
    static const Picture blot = Picture::Noise(9, 6, 11);
    return blot;
}

// Builds the expected page for a single region combined with OR onto a white page.
Picture PageWith(int width, int height, const Picture& region, int x, int y)
{
    Picture page(width, height);
    page.Or(region, x, y);
    return page;
}

// Drops the last count bytes. The count must not exceed the size, as the unsigned subtraction
// would wrap and ask for a huge buffer.
Bytes Cut(Bytes bytes, size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

// One stream with the limit it is decoded under and the exact bytes it must give; an empty
// expected value means that no page comes out.
struct OutputCase {
    const char* name;
    Bytes stream;
    size_t limit;
    Bytes expected;
};

TEST(Jbig2EdgeCases, PageOutput)
{
    const Bytes region = Segment(1, 38, GenericRegionData(Blot(), 2, 1));
    const Picture blotted = PageWith(16, 10, Blot(), 2, 1);
    // The next header follows the declared data length, wherever the arithmetic data ends.
    Bytes padded = GenericRegionData(Blot(), 2, 1);
    // Reading on from where the arithmetic decoder stopped would take these five bytes for the
    // start of the next header, and the second region would be lost.
    padded.insert(padded.end(), {0x00, 0x30, 0x00, 0x00, 0x00});
    Picture twice = blotted;
    twice.Or(Blot(), 6, 4);
    // Sizes follow from rows padded to whole bytes: a 10 x 2 page takes 2 x 2 = 4 bytes, so a
    // limit of 3 refuses it and a limit of 4 lets it through. Padding bits take the page colour,
    // which is why the expected bytes are plain 0xFF or 0x00.
    const OutputCase cases[] = {
        {"no page information", region, kLimit, {}},
        {"empty input", {}, kLimit, {}},
        {"white 10 x 2 page, padding included", Segment(0, 48, PageInfo(10, 2)), kLimit, Bytes(4, 0xFF)},
        {"black default pixel", Segment(0, 48, PageInfo(10, 2, 4)), kLimit, Bytes(4, 0x00)},
        {"page over the output limit", Join({Segment(0, 48, PageInfo(10, 2)), region}), 3, {}},
        {"page exactly at the limit", Segment(0, 48, PageInfo(10, 2)), 4, Bytes(4, 0xFF)},
        {"page of width 0", Segment(0, 48, PageInfo(0, 2)), kLimit, {}},
        {"region before the page is dropped", Join({region, Segment(0, 48, PageInfo(16, 10))}), kLimit,
         Picture(16, 10).PageOutput()},
        {"a second page replaces the first", Join({Segment(0, 48, PageInfo(16, 10)), region, Segment(2, 48, PageInfo(8, 3))}),
         kLimit, Bytes(3, 0xFF)},
        {"end of page, end of file and unknown types are skipped",
         Join({Segment(0, 48, PageInfo(16, 10)), Segment(7, 49, {}), Segment(8, 51, Bytes(3, 0x55)),
               Segment(9, 33, Bytes(5, 0x20)), region}),
         kLimit, blotted.PageOutput()},
        {"a data length past the end ends the stream",
         Join({Segment(0, 48, PageInfo(16, 10)), region, Segment(9, 62, Bytes(3, 0), {}, 1000), region}), kLimit,
         blotted.PageOutput()},
        {"padding after arithmetic data", Join({Segment(0, 48, PageInfo(16, 10)), Segment(1, 38, padded),
                                                 Segment(2, 38, GenericRegionData(Blot(), 6, 4))}),
         kLimit, twice.PageOutput()},
        {"truncated page information leaves no page", Cut(Segment(0, 48, PageInfo(16, 10)), 3), kLimit, {}},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.stream, c.limit), c.expected);
    }
}

// The height 0xFFFFFFFF means unknown, and 0x8040 marks the page as striped with stripes of at
// most 64 rows. The second blot starts at row 60 and is 6 rows high, so the page must end at 66
// rows.
TEST(Jbig2EdgeCases, StripedPageGrowsToItsLowestRegion)
{
    const Picture blot = Blot();
    Bytes stream = Join({Segment(0, 48, PageInfo(16, 0xFFFFFFFF, 0, 0x8040)),
                         Segment(1, 38, GenericRegionData(blot, 1, 10)), Segment(2, 50, Bytes(4, 0)),
                         Segment(3, 38, GenericRegionData(blot, 5, 60))});
    Picture expected(16, 66);
    expected.Or(blot, 1, 10);
    expected.Or(blot, 5, 60);
    // The end-of-stripe segment carries row 0, yet the height still comes from the regions.
    EXPECT_EQ(Decode(stream), expected.PageOutput());
    // A region that would grow the page past the limit refuses the page.
    EXPECT_EQ(Decode(stream, 64 * 2), Bytes());
}

// Both handmade segments have type 50, which leaves this page unchanged, so the test is about
// header lengths alone. If a field were read with the wrong width, the reader would lose its place
// and the region at the end would not appear.
TEST(Jbig2EdgeCases, SegmentHeaderForms)
{
    // Referred-to count 7 means the long form: four bytes of count, then ceil((count + 1) / 8)
    // retention bytes; a segment numbered above 256 refers with two-byte numbers.
    Bytes longForm;
    Put32(longForm, 300);
    longForm.push_back(50);
    // The top three bits of 0xE0000002 are 7, and the low 29 bits hold the count, 2.
    Put32(longForm, 0xE0000002);  // long form, 2 referred segments
    longForm.push_back(0);        // one retention byte
    // Segment number 300 is above 256, so each reference takes two bytes.
    Put16(longForm, 1);
    Put16(longForm, 2);
    longForm.push_back(1);  // page association
    // Data length, matching the two bytes that follow.
    Put32(longForm, 2);
    longForm.push_back(0xAA);
    longForm.push_back(0xBB);
    // Flag bit 6: a four-byte page association.
    Bytes pageAssociation4;
    Put32(pageAssociation4, 301);
    pageAssociation4.push_back(50 | 0x40);
    pageAssociation4.push_back(0);
    // Page association in four bytes, followed by a data length of 1. Taking one byte for the
    // association would shift the length to 00 00 01 00, or 256, which runs past the end of the
    // stream.
    Put32(pageAssociation4, 1);
    Put32(pageAssociation4, 1);
    pageAssociation4.push_back(0xCC);
    const Bytes stream = Join({Segment(0, 48, PageInfo(16, 10)), longForm, pageAssociation4,
                               Segment(1, 38, GenericRegionData(Blot(), 2, 1))});
    EXPECT_EQ(Decode(stream), PageWith(16, 10, Blot(), 2, 1).PageOutput());
}

// A region refused for its size must cost nothing else: the page stays, and the valid region after
// it is still drawn.
TEST(Jbig2EdgeCases, RegionsThatCannotBeMadeAreNotPlaced)
{
    // Overwrites the region information at the front of valid data with another size. The coded
    // data and the segment's declared length stay consistent, so the reader can still find the
    // next segment.
    auto withSize = [](uint32_t width, uint32_t height) {
        Bytes data = GenericRegionData(Blot(), 0, 0);
        Bytes info = RegionInfo(width, height, 0, 0);
        std::copy(info.begin(), info.end(), data.begin());
        return Segment(1, 38, data);
    };
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t height;
    };
    for (const Case& c : {Case{"width 0", 0, 6}, Case{"height 0", 9, 0}, Case{"width over 2^31", 0x80000000u, 6},
                          Case{"height over the size rule", 9, 0x7FFFFFF0u}, Case{"over the output limit", 4000, 4000}}) {
        SCOPED_TRACE(c.name);
        const Bytes stream = Join({Segment(0, 48, PageInfo(16, 10)), withSize(c.width, c.height),
                                   Segment(2, 38, GenericRegionData(Blot(), 2, 1))});
        // Under this limit of 1,048,576 bytes the 4000 x 4000 region is too large, as it needs 500
        // x 4000 = 2,000,000 bytes, while the 16 x 10 page needs just 20.
        EXPECT_EQ(Decode(stream, 1 << 20), PageWith(16, 10, Blot(), 2, 1).PageOutput());
    }
}

TEST(Jbig2EdgeCases, TruncatedStreamKeepsThePageBuiltBeforeTheCut)
{
    const Picture top = Picture::Noise(32, 8, 5);
    const Picture bottom = Picture::Noise(32, 8, 9);
    const Bytes first = Join({Segment(0, 48, PageInfo(32, 20)), Segment(1, 38, GenericRegionData(top, 0, 0))});
    const Bytes second = Segment(2, 38, GenericRegionData(bottom, 0, 12));
    // The cuts fall before the second segment, inside its 11-byte header, shortly after the
    // header, halfway through, and one byte before the end.
    for (size_t keep : {size_t{0}, size_t{10}, size_t{30}, second.size() / 2, second.size() - 1}) {
        SCOPED_TRACE("bytes of the second region kept: " + std::to_string(keep));
        Bytes stream = first;
        stream.insert(stream.end(), second.begin(), second.begin() + static_cast<ptrdiff_t>(keep));
        const Bytes page = Decode(stream);
        const Bytes topOnly = PageWith(32, 20, top, 0, 0).PageOutput();
        // The page keeps its full declared size however little of the second region arrived.
        ASSERT_EQ(page.size(), topOnly.size());
        // Compares the first 8 rows of 4 bytes. Rows from 12 on are left out because the cut
        // region may have been drawn there in part.
        EXPECT_TRUE(std::equal(page.begin(), page.begin() + 8 * 4, topOnly.begin()));
    }
}

// The blot covers columns 4 to 12, across the edge between black and white at column 8, so its
// pixels meet both page colours.
TEST(Jbig2EdgeCases, CombinationOperators)
{
    // The page is black in its left half; a region of the blot combines over the middle.
    Picture left(16, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x)
            left.Set(x, y, 1);
    struct Case {
        uint8_t op;
        int (*combine)(int page, int region);
    };
    // The rule for each operator value, with d the page pixel and s the region pixel. Value 5 must
    // leave the page as it was.
    const Case cases[] = {
        {0, [](int d, int s) { return d | s; }},  {1, [](int d, int s) { return d & s; }},
        {2, [](int d, int s) { return d ^ s; }},  {3, [](int d, int s) { return 1 - (d ^ s); }},
        {4, [](int, int s) { return s; }},        {5, [](int d, int) { return d; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("operator " + std::to_string(c.op));
        const Bytes stream = Join({Segment(0, 48, PageInfo(16, 10)), Segment(1, 38, GenericRegionData(left, 0, 0)),
                                   Segment(2, 38, GenericRegionData(Blot(), 4, 2, false, c.op))});
        // Pixels outside the blot's rectangle keep the page's value. Inside it the old value is
        // read from left, which is never changed, so the result does not depend on the loop order.
        Picture expected = left;
        for (int y = 0; y < Blot().height; ++y)
            for (int x = 0; x < Blot().width; ++x)
                expected.Set(4 + x, 2 + y, c.combine(left.Get(4 + x, 2 + y), Blot().Get(x, y)));
        EXPECT_EQ(Decode(stream), expected.PageOutput());
    }
}

// Export runs alternate between skipping and exporting, starting with a skip. For 2, 0, 0, 1 the
// decoder skips two symbols, exports none, skips none and exports one, which leaves symbol 2.
TEST(Jbig2EdgeCases, ExportRunsAndCounts)
{
    const std::vector<Picture> symbols = {{"#.", ".#"}, {"##", "##"}, {"#.#", ".#.", "#.#"}};
    struct Case {
        const char* name;
        std::vector<int64_t> runs;
        uint32_t numExported;
        std::vector<size_t> exported;  // which symbols the dictionary must hold, in order
    };
    const Case cases[] = {
        {"runs 0, 3 export all", {0, 3}, 3, {0, 1, 2}},
        {"a run past the symbols is cut at their end", {0, 50}, 3, {0, 1, 2}},
        {"runs 2, 0, 0, 1 export the last", {2, 0, 0, 1}, 3, {2}},
        {"runs 1, 1, 1 export the middle", {1, 1, 1}, 3, {1}},
        {"more exported than declared keeps the declared count", {0, 3}, 2, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text region shows every exported symbol once, side by side.
        std::vector<Picture> exported;
        std::vector<Instance> text;
        for (size_t k : c.exported) {
            // Text instances use positions in the exported list, not in the full symbol list: when
            // the last symbol alone is exported, its identifier is 0. Steps of 4 pixels keep the
            // symbols, at most 3 wide, from overlapping and fit three of them in the 12-pixel
            // page.
            text.push_back({static_cast<uint32_t>(exported.size()), static_cast<int>(4 * exported.size()), 0});
            exported.push_back(symbols[k]);
        }
        const Bytes stream =
            Join({Segment(0, 48, PageInfo(12, 4)), Segment(1, 0, SymbolDictArith(symbols, c.runs, c.numExported)),
                  Segment(2, 6, TextRegionArith(12, 4, 0, 0, exported, text), {1})});
        // A wrong export list shows up as a wrong or missing symbol on the page.
        EXPECT_EQ(Decode(stream), Compose(12, 4, exported, text).PageOutput());
    }
}

// Three patterns need two bit-planes, which can also code the value 3. That cell must show pattern
// 2, the last one, rather than fail or read past the dictionary.
TEST(Jbig2EdgeCases, HalftoneValuesPastThePatternsTakeTheLast)
{
    const std::vector<Picture> patterns = {{"..", ".."}, {"#.", ".."}, {"##", "##"}};
    HalftoneGrid grid;
    grid.gridWidth = 4;
    grid.gridHeight = 1;
    // Grid steps are in 1/256 of a pixel, so this moves 2 pixels per cell, the width of a pattern.
    grid.stepX = 2 * 256;
    grid.values = {0, 3, 1, 2};  // 3 needs two bit-planes but names no pattern
    const Bytes stream = Join({Segment(0, 48, PageInfo(8, 2)), Segment(1, 16, PatternDictData(patterns)),
                               Segment(2, 22, HalftoneRegionData(8, 2, 0, 0, grid, patterns.size(), 2, 2), {1})});
    // Cell 0 shows the blank pattern and needs no drawing; cells 1 to 3 start at x = 2, 4 and 6.
    Picture expected(8, 2);
    expected.Or(patterns[2], 2, 0);
    expected.Or(patterns[1], 4, 0);
    expected.Or(patterns[2], 6, 0);
    EXPECT_EQ(Decode(stream), expected.PageOutput());
}

// Each case holds a region segment that cannot be used, because of what it refers to or its size.
// It must draw nothing and must not stop the reader, so the page shows just the later blot.
TEST(Jbig2EdgeCases, IgnoredSegmentsLeaveTheRestOfTheStream)
{
    const std::vector<Picture> patterns = {{"#."}, {"##"}};
    HalftoneGrid grid;
    grid.gridWidth = 2;
    grid.gridHeight = 1;
    grid.stepX = 512;
    // Both cells take the solid pattern, so a halftone drawn by mistake would blacken the start of
    // row 0, which the blot at row 1 leaves white.
    grid.values = {1, 1};
    const Bytes halftone = HalftoneRegionData(4, 1, 0, 0, grid, 2, 2, 1);
    const Bytes later = Segment(9, 38, GenericRegionData(Blot(), 2, 1));
    struct Case {
        const char* name;
        Bytes segments;
    };
    // Type 36 stores a generic region instead of drawing it, which is why the blots at 0, 0 are
    // absent from the expected page. Naming segment 1 twice counts as two references.
    const Case cases[] = {
        {"halftone referring to a bitmap", Join({Segment(1, 36, GenericRegionData(Blot(), 0, 0)),
                                                 Segment(2, 22, halftone, {1})})},
        {"halftone referring to nothing stored", Segment(2, 22, halftone, {5})},
        {"halftone region too large", Join({Segment(1, 16, PatternDictData(patterns)),
                                            Segment(2, 22, HalftoneRegionData(0xDEDEDEDE, 0xDEDEDEDE, 0, 0, grid, 2, 2, 1), {1})})},
        {"halftone referring to two segments", Join({Segment(1, 16, PatternDictData(patterns)),
                                                     Segment(2, 22, halftone, {1, 1})})},
        {"refinement referring to two segments",
         Join({Segment(1, 36, GenericRegionData(Blot(), 0, 0)), Segment(3, 36, GenericRegionData(Blot(), 0, 0)),
               Segment(2, 42, RefinementRegionData(Blot(), Blot(), 0, 0, 0, false), {1, 3})})},
        {"refinement referring to a pattern dictionary",
         Join({Segment(1, 16, PatternDictData(patterns)),
               Segment(2, 42, RefinementRegionData(Blot(), Blot(), 0, 0, 1, false), {1})})},
        {"text region referring to nothing stored", Segment(2, 6, TextRegionArith(8, 8, 0, 0, {{"#"}}, {{0, 1, 1}}), {4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = Join({Segment(0, 48, PageInfo(16, 10)), c.segments, later});
        EXPECT_EQ(Decode(stream), PageWith(16, 10, Blot(), 2, 1).PageOutput());
    }
}

// Unlike the ignored regions above, a failed dictionary stops the decoding. The page made before
// it is still returned, but blank, since the valid region comes after the failure.
TEST(Jbig2EdgeCases, FailedSymbolDictionaryEndsTheStream)
{
    // A first height class of -1 cannot be: the dictionary fails and nothing after it is read.
    Bytes dict;
    Put16(dict, 0);
    // The four adaptive template pixels as x, y pairs, stored as signed bytes, so -1 becomes 0xFF.
    for (int v : {3, -1, -3, -1, 2, -2, -2, -2})
        dict.push_back(static_cast<uint8_t>(v));
    // The counts of exported and new symbols, one each. With a new symbol announced, the decoder
    // has to read a height class and so meets the bad value.
    Put32(dict, 1);
    Put32(dict, 1);
    MqEncoder mq;
    IntegerCoder ints{mq};
    EncoderContexts iadh(512);
    // The height difference is added to a starting height of 0, giving -1.
    ints.Integer(iadh, -1);
    Append(dict, mq.Finish());
    const Bytes stream = Join({Segment(0, 48, PageInfo(16, 10)), Segment(1, 0, dict),
                               Segment(2, 38, GenericRegionData(Blot(), 2, 1))});
    EXPECT_EQ(Decode(stream), Picture(16, 10).PageOutput());
}

} // namespace
