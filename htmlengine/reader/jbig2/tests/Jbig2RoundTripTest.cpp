// Streams made by the test encoder decode to the pictures they were made from: generic regions
// of every template, symbol dictionaries with text regions (arithmetic and Huffman, in the
// stream or its globals, with refined instances), refinement regions, patterns and halftones.
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"
#include "htmlengine/reader/jbig2/tests/Jbig2StreamBuilders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace jbig2test;

// 150 * 1024 * 1024, the limit handed to each decode in these tests.
constexpr size_t kRoundTripLimit = 157286400;

// Decodes with a fresh input each time, so no state passes from one case to the next. Without
// globals the stream has to hold every segment that others refer to.
Bytes DecodeRoundTrip(const Bytes& stream, const Bytes& globals = {})
{
    ImageDecodeInput input;
    return Jbig2Decode(input, stream, globals, kRoundTripLimit);
}

// Counts differing pixels so that a failure shows how far off the decode is.
int Differing(const Bytes& got, const Picture& expected)
{
    // A size mismatch gives -1 rather than a count, so a comparison with 0 fails for it too, and
    // the loop below never runs past the shorter buffer.
    const Bytes want = expected.PageOutput();
    if (got.size() != want.size())
        return -1;
    int count = 0;
    // The XOR leaves a bit set where the two outputs disagree: 0xF0 against 0xF4 gives 0x04, one
    // difference.
    for (size_t i = 0; i < got.size(); ++i)
        count += __builtin_popcount(static_cast<unsigned>(got[i] ^ want[i]));
    return count;
}

// The page information segment takes number 0, so the segments that a test adds count from 1 and
// refer to each other by those numbers.
Bytes Page(int width, int height) { return Segment(0, 48, PageInfo(static_cast<uint32_t>(width), static_cast<uint32_t>(height))); }

// The heights here are 5, 5, 5, 2 and 7, so this order does not suit a dictionary; tests pass the
// list through ByHeight first. The list is a function-local static, which keeps the returned
// reference valid.
const std::vector<Picture>& Glyphs()
{
    static const std::vector<Picture> glyphs = {
        {".##.", "#..#", "####", "#..#", "#..#"},
        {"###.", "#..#", "###.", "#..#", "###."},
        {".###", "#...", "#...", "#...", ".###"},
        {"##", "##"},
        {"#####...", "#...#...", "#####...", "#...####", "#......#", "########", "........"},
    };
    return glyphs;
}

// Dictionary order: classes of equal height, rising.
std::vector<Picture> ByHeight(std::vector<Picture> glyphs)
{
    // The sort must be stable so that the ids used in the tests hold: 0 is the 2 x 2 square, 1 to
    // 3 are the 4 x 5 letters in their listed order, and 4 is the 8 x 7 block.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Picture& a, const Picture& b) { return a.height < b.height; });
    return glyphs;
}

std::vector<Instance> SomeText()
{
    // Entries are id, left edge and top edge, with ids into the height-sorted list. The last
    // entry, at top edge 3, comes after those at 9, so the region builders have to sort the
    // instances into strips.
    return {{0, 1, 1}, {1, 6, 1}, {2, 11, 1}, {3, 17, 2}, {4, 2, 9}, {1, 12, 9}, {0, 20, 9}, {2, 25, 3}};
}

TEST(Jbig2RoundTrip, GenericRegionsOfEveryTemplate)
{
    struct Case {
        int gbTemplate;
        bool tpgdon;
        uint8_t op;
    };
    // Noise, and a picture whose blank first rows and repeated rows are typical.
    Picture blankTop(37, 23);
    const Picture noise = Picture::Noise(37, 23, 7);
    // Each row copies the noise row at the multiple of 4 at or below it: row 3 takes row 0, and
    // rows 4 to 7 all take row 4. Rows 0 to 2 stay blank. With typical prediction on, a row equal
    // to the one above can be coded as a mere repeat.
    for (int y = 3; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            blankTop.Set(x, y, noise.Get(x, y - y % 4));
    const Picture& repeated = blankTop;
    for (const Picture* picture : {&noise, &repeated})
        for (const Case& c : {Case{0, false, 0}, Case{0, true, 0}, Case{1, false, 0}, Case{1, true, 2},
                              Case{2, false, 0}, Case{2, true, 0}, Case{3, false, 4}, Case{3, true, 0}}) {
            SCOPED_TRACE(std::string(picture == &noise ? "noise" : "repeated rows") + ", template " +
                         std::to_string(c.gbTemplate) + (c.tpgdon ? " TPGDON" : ""));
            Bytes stream = Page(50, 30);
            Append(stream, Segment(1, 38, GenericRegionData(*picture, 5, 4, c.tpgdon, c.op, c.gbTemplate)));
            Picture expected(50, 30);
            // The page starts out blank, so OR, XOR (2) and REPLACE (4) all leave the same pixels,
            // and one expected picture serves every operator in the list.
            expected.Or(*picture, 5, 4);
            EXPECT_EQ(Differing(DecodeRoundTrip(stream), expected), 0);
        }
}

TEST(Jbig2RoundTrip, SymbolDictionaryAndTextRegion)
{
    const std::vector<Picture> symbols = ByHeight(Glyphs());
    const std::vector<Instance> text = SomeText();
    // The expected page is drawn directly from the symbols and never passes through the encoder,
    // so it is the same for all the coding variants below.
    const Picture expected = Compose(40, 20, symbols, text);
    const uint32_t count = static_cast<uint32_t>(symbols.size());
    struct Case {
        const char* name;
        std::function<Bytes()> dict;
        std::function<Bytes()> region;
        bool inGlobals;
    };
    // Export runs alternate between symbols left out and symbols exported, starting with those
    // left out: {0, count} skips none and exports all. The lambdas capture by reference, so they
    // may only run while this test's locals exist.
    auto arithDict = [&] { return SymbolDictArith(symbols, {0, count}, count); };
    auto arithText = [&] { return TextRegionArith(40, 20, 0, 0, symbols, text); };
    auto huffDict = [&] { return SymbolDictHuffman(symbols, {0, count}, count); };
    auto huffText = [&] { return TextRegionHuffman(40, 20, 0, 0, symbols, text); };
    // The braces in the text region calls choose the tables for first S, delta S and delta T, then
    // those for the refinement deltas and whether to refine: {1, 1, 1, 0, false} means B.7, B.9
    // and B.12.
    const Case cases[] = {
        {"arithmetic", arithDict, arithText, false},
        {"arithmetic, dictionary in the globals", arithDict, arithText, true},
        {"Huffman", huffDict, huffText, false},
        {"Huffman dictionary, arithmetic text", huffDict, arithText, false},
        {"template 2 dictionary", [&] { return SymbolDictArith(symbols, {0, count}, count, 2); }, arithText, false},
        {"Huffman tables B.5, B.3, B.7, B.9, B.12", [&] { return SymbolDictHuffman(symbols, {0, count}, count, 1, 1); },
         [&] { return TextRegionHuffman(40, 20, 0, 0, symbols, text, {1, 1, 1, 0, false}); }, false},
        {"Huffman tables B.10, B.13", huffDict,
         [&] { return TextRegionHuffman(40, 20, 0, 0, symbols, text, {0, 2, 2, 0, false}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes dict = Segment(1, 0, c.dict());
        // This stream has no dictionary segment. It serves the globals case, where the text
        // region's reference to segment 1 can only be met from the globals.
        Bytes stream = Page(40, 20);
        Append(stream, Segment(2, 6, c.region(), {1}));
        // Otherwise the dictionary goes between the page and the text region, because a segment
        // must come after those it refers to... and before those that refer to it.
        Bytes decoded = c.inGlobals ? DecodeRoundTrip(stream, dict) : DecodeRoundTrip([&] {
            Bytes joined = Page(40, 20);
            Append(joined, dict);
            Append(joined, Segment(2, 6, c.region(), {1}));
            return joined;
        }());
        EXPECT_EQ(Differing(decoded, expected), 0);
    }
}

TEST(Jbig2RoundTrip, TextRegionWithRefinedInstances)
{
    const std::vector<Picture> symbols = ByHeight(Glyphs());
    // This picture is 5 x 6 and replaces the 4 x 5 symbol 2, so size deltas of 1 and 1 get coded.
    // The other one keeps the 2 x 2 size of symbol 0, and its case tests the offset instead.
    const Picture bolder = {".##..", "#..#.", "####.", "#..##", "#..##", "....#"};
    const Picture thinner = {"##", "#."};
    for (int grTemplate : {0, 1}) {
        SCOPED_TRACE("refinement template " + std::to_string(grTemplate));
        // Symbol 1 of the height-sorted list is the 2 x 2 square, 4 the 8 x 7 block.
        std::vector<Instance> text = {{2, 1, 1}, {2, 8, 1, &bolder, 0, 0}, {0, 15, 2, &thinner, 1, -1}, {1, 20, 3}};
        Bytes stream = Page(32, 12);
        const uint32_t count = static_cast<uint32_t>(symbols.size());
        Append(stream, Segment(1, 0, SymbolDictArith(symbols, {0, count}, count)));
        // The refine option makes the region carry a refinement flag for every instance, also for
        // the two that are placed as they are.
        TextRegionOptions options;
        options.refine = true;
        options.refinementTemplate = grTemplate;
        Append(stream, Segment(2, 6, TextRegionArith(32, 12, 0, 0, symbols, text, options), {1}));
        EXPECT_EQ(Differing(DecodeRoundTrip(stream), Compose(32, 12, symbols, text)), 0);
    }
    for (int tables : {0, 1}) {
        SCOPED_TRACE(tables ? "Huffman, refinement deltas in B.15" : "Huffman, refinement deltas in B.14");
        // The loop variable is also the horizontal refinement offset of the third instance, 0 with
        // B.14 and 1 with B.15. The offset only moves the reference that the coder predicts from;
        // the pixels placed stay the same, so the expected picture does not depend on it.
        std::vector<Instance> text = {{2, 1, 1}, {2, 8, 1, &bolder, 0, 0}, {0, 15, 2, &thinner, tables, 0}, {1, 20, 3}};
        Bytes stream = Page(32, 12);
        const uint32_t count = static_cast<uint32_t>(symbols.size());
        Append(stream, Segment(1, 0, SymbolDictArith(symbols, {0, count}, count)));
        // The dictionary is arithmetic while the text region is Huffman coded; the region only
        // needs the decoded symbols. Its refinements are always coded with template 1.
        Append(stream, Segment(2, 6, TextRegionHuffman(32, 12, 0, 0, symbols, text, {0, 0, 0, tables, true}), {1}));
        EXPECT_EQ(Differing(DecodeRoundTrip(stream), Compose(32, 12, symbols, text)), 0);
    }
}

TEST(Jbig2RoundTrip, RefinementAndAggregateSymbols)
{
    const std::vector<Picture> inputs = ByHeight(Glyphs());  // 2x2 square, three 4x5 letters, 8x7 block
    const Picture bolderA = {".##.", "#..#", "####", "#..#", "#.##"};
    // Refines input symbol 1 in place. The five inputs have ids 0 to 4, so the first new symbol
    // gets id 5.
    AggregateSymbol refined{bolderA, 1, 0, 0, {}};
    // The same target coded against a reference shifted by one pixel; it must decode to the same
    // picture.
    AggregateSymbol shifted{bolderA, 1, 1, 0, {}};
    // Id 5 is a symbol of this same dictionary, so the refined letter has to be coded before this
    // one.
    AggregateSymbol aggregate{{}, 0, 0, 0, {{0, 0, 0}, {5, 3, 0}}};  // the square and the refined letter
    // An aggregate's picture has to be drawn here to match its instances, because the builder
    // takes the symbol's size from it. It may be wider than its contents: the letter ends at
    // column 6 of 9.
    Picture both(9, 5);
    both.Or(inputs[0], 0, 0);
    both.Or(bolderA, 3, 0);
    aggregate.picture = both;
    const Picture thinSquare = {"#.", "##"};
    AggregateSymbol withRefinedInstance{{}, 0, 0, 0, {{0, 0, 0, &thinSquare, 0, 0}, {5, 4, 0}}};
    Picture third(13, 5);
    third.Or(thinSquare, 0, 0);
    third.Or(bolderA, 4, 0);
    withRefinedInstance.picture = third;
    for (int grTemplate : {0, 1}) {
        SCOPED_TRACE("refinement template " + std::to_string(grTemplate));
        // All four are 5 high and form a single height class. Their widths 4, 9, 13 and 4 give the
        // width deltas 4, 5, 4 and -9, so a negative step is covered as well.
        const std::vector<AggregateSymbol> symbols = {refined, aggregate, withRefinedInstance, shifted};
        std::vector<Picture> exported;
        for (const AggregateSymbol& symbol : symbols)
            exported.push_back(symbol.picture);
        const std::vector<Instance> text = {{0, 1, 1}, {1, 7, 1}, {2, 1, 8}, {3, 17, 8}};
        const uint32_t inputCount = static_cast<uint32_t>(inputs.size());
        Bytes stream = Page(34, 14);
        Append(stream, Segment(1, 0, SymbolDictArith(inputs, {0, inputCount}, inputCount)));
        // The runs {5, 4} leave out the five inputs and export the four new symbols, so in the
        // text region ids 0 to 3 mean the new ones.
        Append(stream, Segment(2, 0, SymbolDictAggregate(inputs, symbols, {inputCount, 4}, 4, grTemplate), {1}));
        Append(stream, Segment(3, 6, TextRegionArith(34, 14, 0, 0, exported, text), {2}));
        EXPECT_EQ(Differing(DecodeRoundTrip(stream), Compose(34, 14, exported, text)), 0);
    }
}

TEST(Jbig2RoundTrip, RefinementRegions)
{
    const Picture reference = Picture::Noise(29, 17, 3);
    Picture target = reference;
    // Starts from the reference and overwrites scattered pixels with alternating 0 and 1, so the
    // two pictures stay alike in most places while pixels change in both directions.
    for (int i = 0; i < 40; ++i)
        target.Set((i * 7) % 29, (i * 5) % 17, i % 2);
    for (int grTemplate : {0, 1})
        for (bool tpgron : {false, true}) {
            SCOPED_TRACE(std::to_string(grTemplate) + (tpgron ? " TPGRON" : ""));
            Picture expected(40, 30);
            expected.Or(target, 6, 9);
            // Refining a stored region, which the refinement consumes.
            Bytes stored = Page(40, 30);
            // Type 36 is an intermediate region: it is kept for the refinement and not drawn, so
            // only the refined result may appear on the page.
            Append(stored, Segment(1, 36, GenericRegionData(reference, 6, 9)));
            Append(stored, Segment(2, 42, RefinementRegionData(target, reference, 6, 9, grTemplate, tpgron), {1}));
            EXPECT_EQ(Differing(DecodeRoundTrip(stored), expected), 0);
            // Refining what the page holds there; REPLACE puts the result in its place.
            Bytes onPage = Page(40, 30);
            Append(onPage, Segment(1, 38, GenericRegionData(reference, 6, 9)));
            // With no segment referred to, the reference is the page itself. The old pixels are
            // still there, and OR would keep those that the target clears, hence operator 4.
            Append(onPage, Segment(2, 42, RefinementRegionData(target, reference, 6, 9, grTemplate, tpgron, 4)));
            EXPECT_EQ(Differing(DecodeRoundTrip(onPage), expected), 0);
        }
}

TEST(Jbig2RoundTrip, PatternsAndHalftones)
{
    // Six patterns need three bit-planes, since 2 planes can tell only 4 grey values apart.
    const std::vector<Picture> patterns = {
        {"....", "....", "....", "...."}, {"....", ".#..", "....", "...."},
        {"#...", ".#..", "..#.", "...#"}, {"##..", "###.", ".###", "..##"},
        {"####", "#.##", "####", "##.#"}, {"####", "####", "####", "####"},
    };
    struct Case {
        const char* name;
        int gridX;
        bool skip;
        int hTemplate;
    };
    // With patterns 4 wide, a grid starting at -2 has its first column at -2 to 1; it is partly
    // visible and must not be skipped. A grid starting at 0 has its seventh column at x = 24, just
    // outside the 24-pixel region, so that column is skipped in the last case.
    for (const Case& c : {Case{"aligned", 0, false, 0}, Case{"template 1", 0, false, 1}, Case{"template 3", 0, false, 3},
                          Case{"first column partly left, with skip", -2 * 256, true, 0},
                          Case{"grid wider than the region, with skip", 0, true, 2}}) {
        SCOPED_TRACE(c.name);
        HalftoneGrid grid;
        grid.gridWidth = 7;
        grid.gridHeight = 5;
        grid.gridX = c.gridX;
        // Grid steps are in 1/256 pixel, so this is 4 pixels, the pattern width. The vertical step
        // component stays 0, which keeps the grid upright.
        grid.stepX = 4 * 256;
        grid.enableSkip = c.skip;
        grid.hTemplate = c.hTemplate;
        for (int i = 0; i < grid.gridWidth * grid.gridHeight; ++i)
            grid.values.push_back(static_cast<uint32_t>((i * 5 + i / 7) % patterns.size()));
        const int regionWidth = 24, regionHeight = 18;
        Bytes stream = Page(30, 24);
        Append(stream, Segment(1, 16, PatternDictData(patterns)));
        Append(stream, Segment(2, 22, HalftoneRegionData(regionWidth, regionHeight, 3, 2, grid, patterns.size(), 4, 4), {1}));
        // Drawing into a picture of the region's size first cuts off what sticks out. The column
        // at x = 24 would otherwise show at page column 27, and the last row, at 16 to 19, would
        // reach past the region height of 18.
        Picture region(regionWidth, regionHeight);
        for (int m = 0; m < grid.gridHeight; ++m)
            for (int n = 0; n < grid.gridWidth; ++n)
                region.Or(patterns[grid.values[static_cast<size_t>(m) * grid.gridWidth + n]],
                          static_cast<int>(CellX(grid, n, m)), static_cast<int>(CellY(grid, n, m)));
        Picture expected(30, 24);
        expected.Or(region, 3, 2);
        EXPECT_EQ(Differing(DecodeRoundTrip(stream), expected), 0);
    }
}

} // namespace
