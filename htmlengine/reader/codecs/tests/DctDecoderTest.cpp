#include "htmlengine/reader/codecs/DctDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct ComponentSpec {
    int id, h = 1, v = 1;
};

// A small JPEG around hand-coded entropy data. Its tables: every quantisation value is `quant`;
// DC codes "00" (category 0) and "01" (category 4); one AC code "0" (end of block). So "000" is
// an all-zero block and "0110000" a block whose DC differs by 8 from the one before.
struct JpegSpec {
    int frameMarker = 0xC0;
    int width = 8, height = 8;
    std::vector<ComponentSpec> components = {{1}};
    bool jfif = false;
    int adobeLength = 0;  // the APP14 segment's length field; 0 for none
    int adobeTransform = 0;
    int quant = 1;
    int spectralEnd = 63;
    std::string scan = {};  // entropy-coded bits, padded with 1s
    bool endOfImage = true;
    // With a restart interval, the intervals' bits, each padded, with restart markers between.
    int restartInterval = 0;
    std::vector<std::string> intervals = {};
    int firstRestartMarker = 0xD0;
};

void EntropyBytes(Bytes& out, std::string bits)
{
    while (bits.size() % 8)
        bits += '1';
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = static_cast<uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2));
        out.push_back(byte);
        if (byte == 0xFF)
            out.push_back(0x00);
    }
}

void Segment(Bytes& out, int marker, const Bytes& data)
{
    size_t length = data.size() + 2;
    out.insert(out.end(), {0xFF, static_cast<uint8_t>(marker), static_cast<uint8_t>(length >> 8),
                           static_cast<uint8_t>(length)});
    out.insert(out.end(), data.begin(), data.end());
}

Bytes Jpeg(const JpegSpec& spec)
{
    Bytes out = {0xFF, 0xD8};
    if (spec.jfif)
        Segment(out, 0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    if (spec.adobeLength) {
        Bytes data = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, static_cast<uint8_t>(spec.adobeTransform)};
        data.resize(static_cast<size_t>(spec.adobeLength - 2));
        Segment(out, 0xEE, data);
    }
    Bytes quant(65, static_cast<uint8_t>(spec.quant));
    quant[0] = 0;
    Segment(out, 0xDB, quant);
    Bytes frame = {8, static_cast<uint8_t>(spec.height >> 8), static_cast<uint8_t>(spec.height),
                   static_cast<uint8_t>(spec.width >> 8), static_cast<uint8_t>(spec.width),
                   static_cast<uint8_t>(spec.components.size())};
    for (const ComponentSpec& c : spec.components)
        frame.insert(frame.end(), {static_cast<uint8_t>(c.id), static_cast<uint8_t>(c.h << 4 | c.v), 0});
    Segment(out, spec.frameMarker, frame);
    Bytes dc = {0x00, 0, 2}, ac = {0x10, 1};
    dc.resize(17, 0);
    dc.insert(dc.end(), {0, 4});
    ac.resize(17, 0);
    ac.push_back(0);
    Segment(out, 0xC4, dc);
    Segment(out, 0xC4, ac);
    if (spec.restartInterval)
        Segment(out, 0xDD, {0, static_cast<uint8_t>(spec.restartInterval)});
    Bytes scan = {static_cast<uint8_t>(spec.components.size())};
    for (const ComponentSpec& c : spec.components)
        scan.insert(scan.end(), {static_cast<uint8_t>(c.id), 0x00});
    scan.insert(scan.end(), {0, static_cast<uint8_t>(spec.spectralEnd), 0});
    Segment(out, 0xDA, scan);
    EntropyBytes(out, spec.scan);
    for (size_t i = 0; i < spec.intervals.size(); ++i) {
        if (i > 0)
            out.insert(out.end(), {0xFF, static_cast<uint8_t>(spec.firstRestartMarker + (i - 1) % 8)});
        EntropyBytes(out, spec.intervals[i]);
    }
    if (spec.endOfImage)
        out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

std::string RepeatBytes(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const std::string kZeroBlock = "000";
const std::string kDc8Block = "0110000";  // DC coefficient 8 more than the block before
const std::string kDc8Only = "011000";    // the same DC in a DC-only progressive scan

Bytes Pixels(std::initializer_list<int> pixel, int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        for (int sample : pixel)
            out.push_back(static_cast<uint8_t>(sample));
    return out;
}

TEST(DctDecoder, DecodesTheseImages)
{
    // A DC of 80 after dequantisation gives 138 in every sample; as YCbCr that is the colour
    // (152, 127, 156), and as YCCK the CMYK (103, 128, 99, 138).
    const std::vector<ComponentSpec> ids123 = {{1}, {2}, {3}};
    const std::vector<ComponentSpec> idsRgb = {{'R'}, {'G'}, {'B'}};
    const std::vector<ComponentSpec> cmyk = {{1}, {2}, {3}, {4}};
    const std::string three = RepeatBytes(kDc8Block, 3), four = RepeatBytes(kDc8Block, 4);
    struct Case {
        const char* name;
        JpegSpec spec;
        CodecEnd end;
        Bytes expected;
    };
    const Case cases[] = {
        {"all-zero blocks", {.scan = kZeroBlock}, CodecEnd::kComplete, Pixels({128}, 64)},
        {"dequantised DC of 8", {.scan = kDc8Block}, CodecEnd::kComplete, Pixels({129}, 64)},
        {"grey sampling ignored", {.components = {{1, 2, 2}}, .scan = kDc8Block}, CodecEnd::kComplete,
         Pixels({129}, 64)},
        {"ids 1 2 3 are YCbCr", {.components = ids123, .quant = 10, .scan = three}, CodecEnd::kComplete,
         Pixels({152, 127, 156}, 64)},
        {"ids R G B pass through", {.components = idsRgb, .quant = 10, .scan = three}, CodecEnd::kComplete,
         Pixels({138, 138, 138}, 64)},
        {"JFIF wins over R G B", {.components = idsRgb, .jfif = true, .quant = 10, .scan = three},
         CodecEnd::kComplete, Pixels({152, 127, 156}, 64)},
        {"Adobe 0 wins over ids", {.components = ids123, .adobeLength = 14, .quant = 10, .scan = three},
         CodecEnd::kComplete, Pixels({138, 138, 138}, 64)},
        {"four without Adobe pass", {.components = cmyk, .quant = 10, .scan = four}, CodecEnd::kComplete,
         Pixels({138, 138, 138, 138}, 64)},
        {"Adobe 2 converts YCCK",
         {.components = cmyk, .adobeLength = 14, .adobeTransform = 2, .quant = 10, .scan = four},
         CodecEnd::kComplete, Pixels({103, 128, 99, 138}, 64)},
        {"short APP14", {.adobeLength = 12, .scan = kDc8Block}, CodecEnd::kDamaged, {}},
        {"SOF1 refused", {.frameMarker = 0xC1, .scan = kDc8Block}, CodecEnd::kDamaged, {}},
        {"SOF3 refused", {.frameMarker = 0xC3, .scan = kDc8Block}, CodecEnd::kDamaged, {}},
        {"zero height", {.height = 0, .scan = kDc8Block}, CodecEnd::kDamaged, {}},
        // Baseline data that ends inside the second MCU row keeps the first.
        {"baseline cut short", {.width = 16, .height = 16, .scan = kDc8Block + kZeroBlock, .endOfImage = false},
         CodecEnd::kDamaged, Pixels({129}, 128)},
        // 16 x 12: the bottom MCU row is cut to 4 rows.
        {"partial MCU row", {.width = 16, .height = 12, .scan = kDc8Block + RepeatBytes(kZeroBlock, 3)},
         CodecEnd::kComplete, Pixels({129}, 192)},
        // The restart resets the DC prediction: the second block is 129 again, not 130.
        {"restart markers", {.height = 16, .restartInterval = 1, .intervals = {kDc8Block, kDc8Block}},
         CodecEnd::kComplete, Pixels({129}, 128)},
        {"unexpected restart marker",
         {.height = 16, .restartInterval = 1, .intervals = {kDc8Block, kDc8Block}, .firstRestartMarker = 0xD1},
         CodecEnd::kDamaged, Pixels({129}, 64)},
        {"progressive DC scan", {.frameMarker = 0xC2, .spectralEnd = 0, .scan = kDc8Only}, CodecEnd::kComplete,
         Pixels({129}, 64)},
        // A progressive frame without its end still gives the whole frame as far as it got.
        {"progressive cut short",
         {.frameMarker = 0xC2, .width = 16, .spectralEnd = 0, .scan = kDc8Only, .endOfImage = false},
         CodecEnd::kDamaged, [] {
             Bytes rows;
             for (int y = 0; y < 8; ++y) {
                 Bytes row = Pixels({129}, 8), rest = Pixels({128}, 8);
                 rows.insert(rows.end(), row.begin(), row.end());
                 rows.insert(rows.end(), rest.begin(), rest.end());
             }
             return rows;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out = {1, 2, 3};
        EXPECT_EQ(DecodeDct(Jpeg(c.spec), DctParams{}, out), c.end);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(DctDecoder, SubsampledChromaIsRepeated)
{
    // 16 x 8 with Y sampled 2 x 1: two Y blocks (DC 8, then 16) and one Cb and Cr block each.
    JpegSpec spec{.width = 16, .components = {{'R', 2, 1}, {'G'}, {'B'}},
                  .scan = kDc8Block + kDc8Block + kZeroBlock + kDc8Block};
    Bytes out;
    ASSERT_EQ(DecodeDct(Jpeg(spec), DctParams{}, out), CodecEnd::kComplete);
    ASSERT_EQ(out.size(), 16u * 8 * 3);
    for (int x : {0, 7, 8, 15}) {
        SCOPED_TRACE(x);
        const uint8_t* pixel = &out[static_cast<size_t>(x) * 3];
        EXPECT_EQ(pixel[0], x < 8 ? 129 : 130);
        EXPECT_EQ(pixel[1], 128);
        EXPECT_EQ(pixel[2], 129);
    }
}

TEST(DctDecoder, FramesPastTheLimitAreRefusedBeforeAllocation)
{
    struct Case {
        const char* name;
        JpegSpec spec;
        size_t limit;
        CodecEnd end;
        size_t size;
    };
    const Case cases[] = {
        {"largest frame", {.width = 65535, .height = 65535, .components = {{1}, {2}, {3}, {4}}, .scan = kDc8Block},
         kStreamOutputLimit, CodecEnd::kOverLimit, 0},
        {"baseline output at the limit", {.scan = kDc8Block}, 64, CodecEnd::kComplete, 64},
        {"baseline output past the limit", {.scan = kDc8Block}, 63, CodecEnd::kOverLimit, 0},
        // A progressive frame keeps 4 bytes of coefficients for each of its 64 samples.
        {"coefficients at the limit", {.frameMarker = 0xC2, .spectralEnd = 0, .scan = kDc8Only}, 256,
         CodecEnd::kComplete, 64},
        {"coefficients past the limit", {.frameMarker = 0xC2, .spectralEnd = 0, .scan = kDc8Only}, 255,
         CodecEnd::kOverLimit, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        EXPECT_EQ(DecodeDct(Jpeg(c.spec), DctParams{}, out, c.limit), c.end);
        EXPECT_EQ(out.size(), c.size);
    }
}

TEST(DctDecoder, InverseDctOfLoneCoefficients)
{
    // A DC of 8 passes the all-zero shortcut of both passes: 45, then 16, then 128 + 1.
    int32_t block[64] = {8};
    uint8_t samples[64];
    InverseDctBlock(block, samples);
    EXPECT_EQ(Bytes(samples, samples + 64), Bytes(64, 129));
    // One horizontal frequency: every row equal, the columns falling from left to right.
    std::fill(std::begin(block), std::end(block), 0);
    block[1] = 160;
    InverseDctBlock(block, samples);
    for (int x = 0; x < 8; ++x)
        for (int y = 1; y < 8; ++y)
            EXPECT_EQ(samples[y * 8 + x], samples[x]);
    for (int x = 1; x < 8; ++x)
        EXPECT_LT(samples[x], samples[x - 1]);
}

} // namespace
