/*
 * Checks the JPEG decode and the progressive-frame probe on pictures encoded in memory. Gradient
 * makes the samples, EncodeJpeg packs them, DecodeDct unpacks them and ExpectClose compares the
 * outcome with the samples it started from. Damaged inputs are cut or patched copies of such
 * encodings. The tests share no state, so their order does not matter.
 */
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
    // Samples are interleaved, row by row from the top. The last RGB sample at 32 by 32 is 20 + 93
    // + 62 + 80 = 255; a 64 by 64 picture wraps past that, which does no harm where a test looks
    // at the size alone.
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
    // The sizes must agree before the loop indexes decoded by the length of samples. The cast in
    // the loop matters because char may be signed: a byte of 200 would otherwise count as -56.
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
    // Sides of 13, 7 and 9 are no multiple of the 8 by 8 JPEG block, so padding left in the rows
    // would show as a wrong size: 13 by 7 RGB has to give 273 bytes.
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
            // FAIL returns from the test, so cases after one that does not throw are not run.
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "DCT decode failed");
        }
    }
}

TEST(DCTFilterTest, CutOffScanDataStillGivesTheWholeImage)
{
    // The cut must land behind the headers; one within them throws, as the test above shows.
    std::string good = EncodeJpeg(Gradient(64, 64, 1), 64, 64, 1);
    EXPECT_EQ(DecodeDct(good.substr(0, good.size() * 2 / 3)).size(), 64u * 64u);
}

TEST(DCTFilterTest, ImagePastTheLimitThrowsBeforeDecoding)
{
    std::string data = EncodeJpeg(Gradient(32, 32, 3), 32, 32, 3);
    // The limit counts decoded bytes and is inclusive: 3072 is accepted, 3071 is not.
    EXPECT_EQ(DecodeDct(data, 32 * 32 * 3).size(), 32u * 32u * 3u);
    EXPECT_THROW(DecodeDct(data, 32 * 32 * 3 - 1), std::runtime_error);
}

// The frame header decides, wherever the tables before it put it; anything else is no
// progressive JPEG.
TEST(DCTFilterTest, ProgressiveFramesAreFoundBeforeTheFirstScan)
{
    const std::string baseline = EncodeJpeg(Gradient(16, 16, 3), 16, 16, 3);
    const std::string progressive = EncodeJpeg(Gradient(16, 16, 3), 16, 16, 3, true);
    // A progressive frame marker late in the scan data of a baseline picture does not count.
    const std::string trailing = baseline.substr(0, baseline.size() - 2) + "\xFF\xC2\xFF\xD9";
    struct Case {
        const char* name;
        std::string data;
        bool progressive;
    };
    const Case cases[] = {
        {"baseline RGB", baseline, false},
        {"baseline grey", EncodeJpeg(Gradient(16, 16, 1), 16, 16, 1), false},
        {"progressive RGB", progressive, true},
        {"progressive grey", EncodeJpeg(Gradient(16, 16, 1), 16, 16, 1, true), true},
        {"progressive CMYK", EncodeJpeg(Gradient(8, 8, 4), 8, 8, 4, true), true},
        {"marker in baseline scan data", trailing, false},
        {"cut before the frame header", progressive.substr(0, 24), false},
        {"empty", "", false},
        {"not a JPEG", "hello, world", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe answers false, without throwing, on empty and foreign data that DecodeDCT
        // rejects.
        EXPECT_EQ(cos_filters::IsProgressiveDCT({c.data.data(), c.data.size()}), c.progressive);
    }
}

} // namespace
