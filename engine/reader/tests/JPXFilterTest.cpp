/*
 * Checks the JPEG 2000 filter by encoding known samples in memory with EncodeJp2 and comparing
 * what DecodeJPX makes of them. The encoding is lossless, so the expected bytes are exact and need
 * no tolerance. The tests cover scaling to 8 bits, interleaving of components, reduced-size
 * components, damaged data and the limit on output size. Each test builds its own input, so they
 * can run in any order.
 */
#include "engine/reader/filters/JPXFilter.h"
#include "engine/reader/tests/JPXTestEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using jpx_test::Component;
using jpx_test::EncodeJp2;

cos_filters::JPXImage Decode(const std::string& data, int64_t limit = cos_filters::DefaultDecodeLimit())
{
    return cos_filters::DecodeJPX({data.data(), data.size()}, limit);
}

// Plain char may be signed, in which case a sample such as 200 would compare as -56; the
// conversion avoids that.
std::vector<unsigned char> Unsigned(const std::vector<char>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(JPXFilterTest, ScalesSamplesToBytes)
{
    struct Case {
        const char* name;
        Component component;
        std::vector<unsigned char> expected;
    };
    // Wider samples are rounded, not cut off: in 16 bits 0x12FF becomes 0x13 while 0x1234 stays
    // 0x12, and in 12 bits 0x7F7 becomes 0x7F. The largest values would round up to 256 and must
    // stay at 255. Signed samples are shifted up by 128, so -128 becomes 0.
    const Case cases[] = {
        {"8-bit unsigned", {8, false, 1, {0, 1, 128, 255}}, {0, 1, 128, 255}},
        {"16-bit rounds to nearest, 65535 stays 255",
         {16, false, 1, {65535, 0x1234, 0x12FF, 0x0080}}, {255, 0x12, 0x13, 0x01}},
        {"8-bit signed moves to start at 0", {8, true, 1, {-128, -1, 0, 127}}, {0, 127, 128, 255}},
        {"12-bit", {12, false, 1, {4095, 0x7F7, 0x008, 0}}, {255, 0x7F, 0x01, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cos_filters::JPXImage image = Decode(EncodeJp2(2, 2, {c.component}, OPJ_CLRSPC_GRAY));
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.colorText, "G");
        EXPECT_EQ(Unsigned(image.data), c.expected);
    }
}

TEST(JPXFilterTest, InterleavesComponentsPerPixel)
{
    std::vector<Component> rgb{{8, false, 1, {10, 11, 12, 13, 14, 15}},
                               {8, false, 1, {20, 21, 22, 23, 24, 25}},
                               {8, false, 1, {30, 31, 32, 33, 34, 35}}};
    cos_filters::JPXImage image = Decode(EncodeJp2(3, 2, rgb, OPJ_CLRSPC_SRGB));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.colorText, "RGB");
    std::vector<unsigned char> expected;
    // The encoder takes one plane per component, but the filter returns pixels: 10, 20, 30, then
    // 11, 21, 31 and so on.
    for (int i = 0; i < 6; ++i)
        expected.insert(expected.end(), {static_cast<unsigned char>(10 + i), static_cast<unsigned char>(20 + i),
                                         static_cast<unsigned char>(30 + i)});
    EXPECT_EQ(Unsigned(image.data), expected);
}

TEST(JPXFilterTest, SmallerComponentsAreSampledNotOverread)
{
    // Luma 4x4, two chroma planes of 2x2: each chroma sample covers a 2x2 block.
    std::vector<int> luma(16);
    for (int i = 0; i < 16; ++i)
        luma[static_cast<size_t>(i)] = i;
    std::vector<Component> components{{8, false, 1, luma}, {8, false, 2, {100, 101, 102, 103}},
                                      {8, false, 2, {200, 201, 202, 203}}};
    cos_filters::JPXImage image = Decode(EncodeJp2(4, 4, components, OPJ_CLRSPC_UNSPECIFIED));
    ASSERT_EQ(image.data.size(), 48u);
    // An unspecified colour space gives an empty colour text, even with three components.
    EXPECT_EQ(image.colorText, "");
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            size_t at = static_cast<size_t>((y * 4 + x) * 3);
            // Pixel (3, 2) falls in block (2 / 2) * 2 + 3 / 2 = 3, so its chroma bytes must be 103
            // and 203. They follow its luma byte at (2 * 4 + 3) * 3 = 33.
            int block = (y / 2) * 2 + x / 2;
            EXPECT_EQ(static_cast<unsigned char>(image.data[at]), y * 4 + x);
            EXPECT_EQ(static_cast<unsigned char>(image.data[at + 1]), 100 + block);
            EXPECT_EQ(static_cast<unsigned char>(image.data[at + 2]), 200 + block);
        }
    }
}

TEST(JPXFilterTest, UndecodableDataFailsTheStream)
{
    std::string good = EncodeJp2(2, 2, {{8, false, 1, {1, 2, 3, 4}}}, OPJ_CLRSPC_GRAY);
    struct Case {
        const char* name;
        std::string data;
    };
    // Whether the data is missing, foreign or cut short, the filter must throw the same message
    // and not return a partly filled image.
    const Case cases[] = {
        {"empty", ""},
        {"not JPEG 2000", "this is no image at all"},
        {"cut inside the header", good.substr(0, 60)},
        {"cut before the code stream ends", good.substr(0, good.size() - 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Decode(c.data);
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "JPX decode failed");
        }
    }
}

TEST(JPXFilterTest, ImagePastTheLimitThrows)
{
    std::vector<Component> rgb(3, Component{8, false, 1, std::vector<int>(16, 7)});
    std::string data = EncodeJp2(4, 4, rgb, OPJ_CLRSPC_SRGB);
    // The output takes 4 * 4 * 3 = 48 bytes. A limit of exactly 48 still passes, and 47 is one too
    // few.
    EXPECT_EQ(Decode(data, 48).data.size(), 48u);
    EXPECT_THROW(Decode(data, 47), std::runtime_error);
}

} // namespace
