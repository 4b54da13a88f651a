#include "engine/reader/filters/DCTFilter.h"
#include "engine/reader/tests/JpegTestEncoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using jpeg_test::EncodeJpeg;

// Smooth in both directions, so that chroma subsampling loses little.
std::vector<unsigned char> Gradient(int width, int height, int components)
{
    std::vector<unsigned char> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                samples.push_back(static_cast<unsigned char>(20 + 3 * x + 2 * y + 40 * c));
    return samples;
}

std::vector<char> DecodeDct(const std::string& data, int64_t limit = cos_filters::DefaultDecodeLimit())
{
    return cos_filters::DecodeDCT({data.data(), data.size()}, limit);
}

void ExpectClose(const std::vector<char>& decoded, const std::vector<unsigned char>& samples, int tolerance)
{
    ASSERT_EQ(decoded.size(), samples.size());
    int worst = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<unsigned char>(decoded[i]) - samples[i]));
    EXPECT_LE(worst, tolerance);
}

TEST(DCTFilterTest, DecodesRowsOfWidthTimesComponents)
{
    struct Case {
        const char* name;
        int width, height, components;
        bool progressive;
    };
    const Case cases[] = {
        {"grey", 16, 8, 1, false},
        {"RGB", 13, 7, 3, false},
        {"RGB progressive", 24, 9, 3, true},
        {"CMYK", 8, 8, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> samples = Gradient(c.width, c.height, c.components);
        ExpectClose(DecodeDct(EncodeJpeg(samples, c.width, c.height, c.components, c.progressive)), samples, 8);
    }
}

TEST(DCTFilterTest, FailuresThrowInsteadOfEndingTheProcess)
{
    std::string good = EncodeJpeg(Gradient(16, 16, 3), 16, 16, 3);
    std::string badMarker = good;
    badMarker[1] = '\x01';  // not a start-of-image marker
    struct Case {
        const char* name;
        std::string data;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a JPEG", "hello, world"},
        {"bad start marker", badMarker},
        {"cut inside the header", good.substr(0, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeDct(c.data);
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "DCT decode failed");
        }
    }
}

TEST(DCTFilterTest, CutOffScanDataStillGivesTheWholeImage)
{
    std::string good = EncodeJpeg(Gradient(64, 64, 1), 64, 64, 1);
    EXPECT_EQ(DecodeDct(good.substr(0, good.size() * 2 / 3)).size(), 64u * 64u);
}

TEST(DCTFilterTest, ImagePastTheLimitThrowsBeforeDecoding)
{
    std::string data = EncodeJpeg(Gradient(32, 32, 3), 32, 32, 3);
    EXPECT_EQ(DecodeDct(data, 32 * 32 * 3).size(), 32u * 32u * 3u);
    EXPECT_THROW(DecodeDct(data, 32 * 32 * 3 - 1), std::runtime_error);
}

} // namespace
