// Malformed and unusual files: every one either decodes to the expected samples or to an empty
// output, never past the limit. Built with all-empty packets, so samples are mid-grey.
#include "htmlengine/reader/jpx/JpxDecoder.h"
#include "JpxStreamBuilder.h"
#include "JpxTestFiles.h"

#include <functional>

using namespace jpxtest;

namespace {

// A case states only the fields that differ from the default spec, which is one unsigned 8-bit
// component on a 4x4 image in a single 4x4 tile. The rest stays valid, so a refusal can be put
// down to the changed field.
CodestreamSpec Spec(std::function<void(CodestreamSpec&)> change)
{
    CodestreamSpec s;
    change(s);
    return s;
}

std::vector<uint8_t> Grey4x4() { return BuildCodestream(CodestreamSpec{}); }

// The boxes go into the header superbox and can say anything; the codestream behind them stays the
// 4x4, one-component grey one. A header that claims three components therefore contradicts it.
std::vector<uint8_t> Jp2(std::vector<std::vector<uint8_t>> boxes) { return BuildJp2(boxes, Grey4x4()); }

// Cases are brace-initialised by position, so the order of these members matters. A fifth value
// replaces the limit, as in the case that allows 15 bytes for a 16-byte output.
struct Case {
    const char* name;
    std::vector<uint8_t> data;
    std::vector<uint8_t> expected;  // empty: the decode is refused
    size_t limit = kPipelineLimit;
};

std::vector<uint8_t> Repeat(size_t count, uint8_t value) { return std::vector<uint8_t>(count, value); }

std::vector<Case> Cases()
{
    // The box data is three single bytes and a four-byte space number, 7 bytes in all, followed by
    // `extra` zeros. 28 extra bytes make 35, which is accepted like the bare 7; 8 extra make 15,
    // which must be refused.
    auto labColour = [](size_t extra) {
        ByteWriter w;
        w.U8(1).U8(0).U8(0).U32(14);
        for (size_t i = 0; i < extra; ++i)
            w.U8(0);
        return Box("colr", w.bytes);
    };
    // Mid-grey is half the range at the component's own depth, and samples are packed without
    // aligning rows to bytes. Nine 1-bit ones give FF 80, two bytes for three rows; two 12-bit
    // samples of 0x800 give 80 08 00. An origin of 1 in an extent of 4 leaves 3x3, so 9 samples.
    // The cut codestream loses its last 4 bytes, EOC and both packets, so its tile-part length
    // reaches past the data.
    return {
        {"grey 4x4", Grey4x4(), Repeat(16, 128)},
        {"8-bit, 3 components, 2x2: 12 bytes",
         BuildCodestream(Spec([](auto& s) { s.width = s.height = s.tileWidth = s.tileHeight = 2; s.components.resize(3); })),
         Repeat(12, 128)},
        {"1-bit 3x3: 9 bits and 7 padding bits",
         BuildCodestream(Spec([](auto& s) { s.width = s.height = s.tileWidth = s.tileHeight = 3; s.components[0].ssiz = 0; })),
         {0xFF, 0x80}},
        {"12-bit: two samples in three bytes",
         BuildCodestream(Spec([](auto& s) { s.width = 2; s.height = 1; s.components[0].ssiz = 11; s.levels = 0; })),
         {0x80, 0x08, 0x00}},
        {"signed component: zero", BuildCodestream(Spec([](auto& s) { s.components[0].ssiz = 0x87; })), Repeat(16, 0)},
        {"image origin inside the first tile",
         BuildCodestream(Spec([](auto& s) { s.xo = s.yo = 1; })), Repeat(9, 128)},
        {"subsampled second component",
         BuildCodestream(Spec([](auto& s) {
             s.width = s.height = s.tileWidth = s.tileHeight = 5;
             // Steps of 2 leave this component 3x3 samples of its own, yet 50 bytes are expected,
             // 25 for each component: the decoder has to bring it back to the full 5x5 grid.
             s.components.push_back({7, 2, 2});
         })),
         Repeat(50, 128)},
        {"component with fewer levels has no packets at the upper resolutions",
         BuildCodestream(Spec([](auto& s) { s.components.resize(2); s.levels = 2; s.cocComponent = 1; })),
         Repeat(32, 128)},
        {"tile-part running to the end of the codestream",
         BuildCodestream(Spec([](auto& s) { s.psotZero = true; })), Repeat(16, 128)},
        {"bytes past the tile's last packet are not read as packets",
         BuildCodestream(Spec([](auto& s) { s.packetCount = 40; })), Repeat(16, 128)},
        {"output one byte past the limit", Grey4x4(), {}, 15},
        {"XTsiz 0", BuildCodestream(Spec([](auto& s) { s.tileWidth = 0; })), {}},
        {"YTsiz 0", BuildCodestream(Spec([](auto& s) { s.tileHeight = 0; })), {}},
        {"XRsiz 0", BuildCodestream(Spec([](auto& s) { s.components[0].xr = 0; })), {}},
        {"YRsiz 0", BuildCodestream(Spec([](auto& s) { s.components[0].yr = 0; })), {}},
        {"tile index past the tile count", BuildCodestream(Spec([](auto& s) { s.isot = 1; })), {}},
        {"COC component index past Csiz", BuildCodestream(Spec([](auto& s) { s.cocComponent = 3; })), {}},
        {"main header without QCD", BuildCodestream(Spec([](auto& s) { s.withQcd = false; })), {}},
        {"component transform over one component",
         BuildCodestream(Spec([](auto& s) { s.componentTransform = 1; })), {}},
        {"progression order past CPRL", BuildCodestream(Spec([](auto& s) { s.progression = 5; })), {}},
        {"codestream cut before EOC", [] { auto b = Grey4x4(); b.resize(b.size() - 4); return b; }(), {}},
        {"empty data", {}, {}},
        {"JP2 grey", Jp2({ImageHeader(4, 4, 1, 7), EnumeratedColour(17)}), Repeat(16, 128)},
        {"JP2 whose only colour box is a profile", Jp2({ImageHeader(4, 4, 1, 7), ProfileColour()}), Repeat(16, 128)},
        {"JP2 with a profile and an enumerated space",
         Jp2({ImageHeader(4, 4, 1, 7), ProfileColour(), EnumeratedColour(17)}), Repeat(16, 128)},
        {"JP2 image header with compression other than 7",
         Jp2({ImageHeader(4, 4, 1, 7, 6), EnumeratedColour(17)}), {}},
        {"JP2 image header with another component count", Jp2({ImageHeader(4, 4, 3, 7), EnumeratedColour(16)}), {}},
        {"JP2 without a codestream box", BuildJp2({ImageHeader(4, 4, 1, 7), EnumeratedColour(17)}, {}), {}},
        {"JP2 CIELab with 7 bytes of data", Jp2({ImageHeader(4, 4, 1, 7), labColour(0)}), Repeat(16, 128)},
        {"JP2 CIELab with 35 bytes of data", Jp2({ImageHeader(4, 4, 1, 7), labColour(28)}), Repeat(16, 128)},
        {"JP2 CIELab with another length", Jp2({ImageHeader(4, 4, 1, 7), labColour(8)}), {}},
        {"JP2 unknown enumerated space", Jp2({ImageHeader(4, 4, 1, 7), EnumeratedColour(99)}), {}},
        {"JP2 component depths of the wrong length",
         Jp2({ImageHeader(4, 4, 1, 7), Box("bpcc", {7, 7}), EnumeratedColour(17)}), {}},
    };
}

// An empty result is the only sign of refusal, so one comparison covers both outcomes. Each case
// gets a fresh input object, whose data pointer must still be null after the call.
TEST(JpxEdgeCases, DecodeOrRefuse)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ImageDecodeInput input;
        EXPECT_EQ(JpxDecode(input, c.data, c.limit), c.expected);
        EXPECT_EQ(input.data, nullptr);
    }
}

TEST(JpxEdgeCases, ColourBoxOfHighestPrecedenceIsChosen)
{
    // The first box names space 17 and the second 16, so the chosen number tells which box won. 0
    // then 1 picks the later, higher one; 1 and 1 keeps the first. -1 is stored as byte 0xFF, so 2
    // then -1 fails if the field is read as unsigned, where 255 would win.
    struct Precedence {
        int8_t first, second;
        uint32_t chosen;
    };
    for (const Precedence& p : {Precedence{0, 1, 16}, Precedence{1, 1, 17}, Precedence{2, -1, 17}}) {
        SCOPED_TRACE(testing::Message() << int(p.first) << " then " << int(p.second));
        ImageDecodeInput input;
        // The decoder object is used directly because JpxDecode returns only samples, which cannot
        // show the chosen space.
        JpxDecoder decoder(input, kPipelineLimit);
        const auto data = Jp2({ImageHeader(4, 4, 1, 7), EnumeratedColour(17, p.first), EnumeratedColour(16, p.second)});
        EXPECT_EQ(decoder.Decode(data).size(), 16u);
        EXPECT_EQ(decoder.colour.enumeratedSpace, p.chosen);
    }
}

TEST(JpxEdgeCases, SingleSampleSpanIsHalvedOnlyAtOddIndex)
{
    // The two numbers after the array are the start and end of the span, here one sample long. At
    // index 2 the 7 stays; at index 3 it becomes 3, the half dropped. Both transforms must agree
    // on this.
    for (bool reversible : {true, false}) {
        int64_t buffer[16];
        int32_t even[] = {7}, odd[] = {7};
        JpxDecoder::InverseTransform1D(even, 2, 3, reversible, buffer);
        JpxDecoder::InverseTransform1D(odd, 3, 4, reversible, buffer);
        EXPECT_EQ(even[0], 7);
        EXPECT_EQ(odd[0], 3);
    }
}

JpxTileComponent Component(std::vector<int32_t> samples)
{
    JpxTileComponent c;
    // The size has to be read before the move below takes the vector's contents.
    c.x1 = int32_t(samples.size());
    c.y1 = 1;
    c.samples = std::move(samples);
    return c;
}

TEST(JpxEdgeCases, ComponentTransformLevelShiftAndClipping)
{
    JpxTile rct;
    rct.componentTransform = 1;
    rct.components = {Component({10}), Component({4}), Component({-8})};
    ASSERT_TRUE(JpxDecoder::InverseComponentTransform(rct));
    // G = 10 - floor(-4 / 4) = 11; R = -8 + G, B = 4 + G; then + 128.
    EXPECT_EQ(rct.components[0].samples[0], 3 + 128);
    EXPECT_EQ(rct.components[1].samples[0], 11 + 128);
    EXPECT_EQ(rct.components[2].samples[0], 15 + 128);

    // With no component transform only the shift by 128 and the clipping remain: -3 gives 125, 300
    // gives 428 and is cut to 255, -200 gives -72 and is raised to 0.
    JpxTile plain;
    plain.components = {Component({-3, 300, -200})};
    ASSERT_TRUE(JpxDecoder::InverseComponentTransform(plain));
    EXPECT_EQ(plain.components[0].samples, (std::vector<int32_t>{125, 255, 0}));

    // The transform combines one sample of each component at every position, so components of 2, 1
    // and 1 samples must be refused.
    JpxTile unequal;
    unequal.componentTransform = 1;
    unequal.components = {Component({1, 2}), Component({1}), Component({1})};
    EXPECT_FALSE(JpxDecoder::InverseComponentTransform(unequal));
}

} // namespace
