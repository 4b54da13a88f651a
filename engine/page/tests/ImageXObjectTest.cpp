// Image XObjects through the page painters: sample conversion (bits, colour spaces, Decode,
// image masks, padding bits), the one-colour test, what a failed image leaves (status bits),
// placement under rotated matrices and turned pages, covering regions and covered text, the
// image limit, masks, forms and the XObject node list.
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/image/ImageSamples.h"
#include "engine/page/image/OrelImageAttributes.h"
#include "engine/page/image/PageImage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/SpatialGrid.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/page/tests/ImageTestPage.h"
#include "engine/reader/tests/JpegTestEncoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace image_test;

// A 512-sample-wide grey JPEG image of `height` rows, each of value(row), or of a gradient
// where that is -1: its dictionary entries and data.
std::pair<std::string, std::string> GreyJpeg(int height, int (*value)(int row), bool progressive = false)
{
    const int width = 512;
    std::vector<unsigned char> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            samples.push_back(static_cast<unsigned char>(value(y) >= 0 ? value(y) : (x / 2 + y) % 200 + 20));
    return {"/Width 512 /Height " + std::to_string(height) +
                " /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /DCTDecode",
            jpeg_test::EncodeJpeg(samples, width, height, 1, progressive)};
}

// The image's rows made as words, in two bands, unpacked to R, G, B bytes; each word must be
// opaque. Empty when the image cannot make them (its pixels are made already).
Bytes WordPixels(const CEDOCImage& image)
{
    std::vector<uint32_t> words(size_t(image.width) * image.height, 0);
    const int split = image.height / 2;
    if (!image.MakeWordRows(0, split, words.data()) ||
        !image.MakeWordRows(split, image.height - split, words.data() + size_t(split) * image.width))
        return {};
    Bytes bytes;
    for (const uint32_t word : words) {
        EXPECT_EQ(word >> 24, 0xFFu);
        bytes.insert(bytes.end(), {uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)});
    }
    return bytes;
}

TEST(ImageXObject, SamplesBecomeRGBPixels)
{
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
        std::string content;  // empty: the default placement with a black fill
        int width, height;
        Bytes pixels;  // 0xRRGGBB per pixel
        uint32_t maskBackground;
    };
    const std::string indexed = "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>] ";
    const Case cases[] = {
        {"RGB keeps its samples", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
         Raw({255, 0, 0, 0, 0, 255}), "", 2, 1, RGB({0xFF0000, 0x0000FF}), 0x80000000u},
        // Samples past the data read as 0xFF: a cut row and the rows after it are white.
        {"RGB data cut short", "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
         Raw({1, 2, 3, 4, 5, 6, 7, 8}), "", 2, 2, RGB({0x010203, 0x040506, 0x0708FF, 0xFFFFFF}), 0x80000000u},
        {"gray", "/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", Raw({0, 128, 255}), "", 3, 1,
         RGB({0x000000, 0x808080, 0xFFFFFF}), 0x80000000u},
        {"gray data cut short", "/Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", Raw({0, 128, 255, 64}),
         "", 3, 2, RGB({0x000000, 0x808080, 0xFFFFFF, 0x404040, 0xFFFFFF, 0xFFFFFF}), 0x80000000u},
        // 10 pixels of 1 bit make 2 bytes a row: the picture is 16 pixels wide, and the padding
        // bits repeat the last set bit rightwards.
        {"1-bit width 10 is padded to 16", "/Width 10 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray",
         Raw({0x00, 0x40}), "", 16, 1,
         RGB({0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}),
         0x80000000u},
        {"2-bit gray", "/Width 4 /Height 1 /BitsPerComponent 2 /ColorSpace /DeviceGray", Raw({0x1B}), "", 4, 1,
         RGB({0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}), 0x80000000u},
        {"Decode inverts gray", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0]",
         Raw({0, 255}), "", 2, 1, RGB({0xFFFFFF, 0x000000}), 0x80000000u},
        {"indexed 8-bit", indexed + "/Width 2 /Height 1 /BitsPerComponent 8", Raw({1, 0}), "", 2, 1,
         RGB({0x00FF00, 0xFF0000}), 0x80000000u},
        {"indexed 1-bit", indexed + "/Width 2 /Height 1 /BitsPerComponent 1", Raw({0x40}), "", 8, 1,
         RGB({0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}), 0x80000000u},
        // Components below 8 bits are packed one after the other inside each pixel.
        {"4-bit RGB", "/Width 2 /Height 1 /BitsPerComponent 4 /ColorSpace /DeviceRGB", Raw({0xF0, 0x00, 0xF0}),
         "", 2, 1, RGB({0xFF0000, 0x00FF00}), 0x80000000u},
        // 16 bits: the high byte of each sample.
        {"16-bit gray", "/Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray",
         Raw({0xFF, 0x00, 0x80, 0x7F}), "", 2, 1, RGB({0xFFFFFF, 0x808080}), 0x80000000u},
        {"16-bit RGB", "/Width 1 /Height 2 /BitsPerComponent 16 /ColorSpace /DeviceRGB",
         Raw({0xFF, 0, 0, 9, 0x12, 0x34, 0, 0, 0xFF, 0xFF, 0, 0}), "", 1, 2, RGB({0xFF0012, 0x00FF00}),
         0x80000000u},
        // CMYK samples take each ink and black off white, not through the fills' ink table.
        {"CMYK", "/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK",
         Raw({255, 0, 0, 0, 0, 128, 0, 64, 0, 255, 255, 0}), "", 3, 1, RGB({0x00FFFF, 0xBF3FBF, 0xFF0000}),
         0x80000000u},
        {"Decode inverts CMYK",
         "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0]",
         Raw({0, 255, 255, 255, 255, 255, 255, 255}), "", 2, 1, RGB({0x00FFFF, 0xFFFFFF}), 0x80000000u},
        // Image masks: sample 0 paints the fill colour, 1 the background chosen against it.
        {"mask with a black fill", "/Width 2 /Height 1 /ImageMask true", Raw({0x40}), "", 8, 1,
         RGB({0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}), 0xFFFFFF},
        {"mask with a white fill", "/Width 2 /Height 1 /ImageMask true", Raw({0x40}),
         "1 g q 100 0 0 50 10 20 cm /Im1 Do Q", 8, 1,
         RGB({0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}), 0},
        {"mask Decode [1 0]: 1 paints the fill", "/Width 2 /Height 1 /ImageMask true /Decode [1 0]", Raw({0x40}),
         "0 0 1 rg q 100 0 0 50 10 20 cm /Im1 Do Q", 8, 1,
         RGB({0xFFFFFF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF}), 0xFFFFFF},
        // A mask's rows past the data read as 0xFF: the background.
        {"mask data cut short", "/Width 8 /Height 2 /ImageMask true", Raw({0x0F}), "", 8, 2,
         RGB({0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
              0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}),
         0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc doc = c.content.empty() ? ImagePage(c.entries, c.data) : ImagePage(c.entries, c.data, c.content);
        auto context = NewContext();
        RunPage(doc.Page(), *context);
        EXPECT_EQ(context->status, 0);
        auto images = Images(*context);
        ASSERT_EQ(images.size(), 1u);
        const CEDOCImage& image = *images[0];
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.bitsPerComponent, 8);
        EXPECT_EQ(image.colorModel, 1);
        EXPECT_EQ(image.maskBackground, c.maskBackground);
        EXPECT_EQ(WordPixels(image), c.pixels);
        EXPECT_EQ(Pixels(image), c.pixels);
    }
}

// Spaces whose components convert apart (RGB with a Decode, ICC-based RGB and CMYK) take each
// component's value from a table: the same bytes as a pixel converted alone, short rows too.
TEST(ImageXObject, ComponentsConvertedApart)
{
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
        Bytes pixels;  // 0xRRGGBB per pixel, 2 x 2
    };
    const std::string size = "/Width 2 /Height 2 /BitsPerComponent 8 ";
    const Case cases[] = {
        {"RGB with a Decode", size + "/ColorSpace /DeviceRGB /Decode [1 0 0 1 0 0.5]",
         Raw({255, 0, 255, 0, 255, 0, 255, 255, 255, 0, 0, 0}), RGB({0x000080, 0xFFFF00, 0x00FF80, 0xFF0000})},
        {"ICC-based RGB cut short", size + "/ColorSpace [/ICCBased 11 0 R]", Raw({1, 2, 3, 4, 5, 6, 7, 8}),
         RGB({0x010203, 0x040506, 0x0708FF, 0xFFFFFF})},
        {"ICC-based CMYK cut short", size + "/ColorSpace [/ICCBased 12 0 R]", Raw({0, 128, 0, 64, 0, 0, 0, 0, 255}),
         RGB({0xBF3FBF, 0xFFFFFF, 0x000000, 0x000000})},
        {"CMYK with a Decode", size + "/ColorSpace /DeviceCMYK /Decode [0 1 0 1 0 0.5 1 0]",
         Raw({0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128}), RGB({0xFFFF80, 0x00FFFF, 0x000000, 0x808080})},
    };
    const std::vector<StreamObject> profiles{{11, "/N 3 /Alternate /DeviceRGB", "icc"}, {12, "/N 4", "icc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc doc = ImagePage(c.entries, c.data, "q 100 0 0 50 10 20 cm /Im1 Do Q", profiles);
        auto context = NewContext();
        RunPage(doc.Page(), *context);
        auto images = Images(*context);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(WordPixels(*images[0]), c.pixels);
        EXPECT_EQ(Pixels(*images[0]), c.pixels);
    }
}

// A large CMYK picture whose colour inks read alike looks its channels up by sample and black:
// every pair of the two gives the bytes a pixel converted alone gives.
TEST(ImageXObject, LargeCmykPicturesGiveThePixelsOfEachAlone)
{
    constexpr int kWidth = 256, kHeight = 512;
    std::string data;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            data += {char(x), char(255 - x), char((x * 7) & 255), char(y / 2)};
    const struct {
        const char* name;
        const char* decode;
        double ranges[4][2];
    } cases[] = {
        {"plain", "", {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {"inverted", "/Decode [1 0 1 0 1 0 1 0]", {{1, 0}, {1, 0}, {1, 0}, {1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc doc = ImagePage("/Width 256 /Height 512 /BitsPerComponent 8 /ColorSpace /DeviceCMYK " +
                                    std::string(c.decode),
                                data);
        auto context = NewContext();
        RunPage(doc.Page(), *context);
        auto images = Images(*context);
        ASSERT_EQ(images.size(), 1u);
        const Bytes words = WordPixels(*images[0]);
        const Bytes pixels = Pixels(*images[0]);
        EXPECT_TRUE(words == pixels);
        ASSERT_EQ(pixels.size(), size_t(3 * kWidth * kHeight));
        auto ink = [&](int i, int sample) {
            const double v = c.ranges[i][0] + sample / 255.0 * (c.ranges[i][1] - c.ranges[i][0]);
            return std::clamp(v, 0.0, 1.0);
        };
        int wrong = 0;
        for (size_t p = 0; p < size_t(kWidth) * kHeight; ++p)
            for (int i = 0; i < 3; ++i) {
                const double sum = ink(i, uint8_t(data[4 * p + i])) + ink(3, uint8_t(data[4 * p + 3]));
                wrong += pixels[3 * p + i] != uint8_t(255 * (1 - std::min(1.0, sum)) + 0.5);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ImageXObject, OneColourPicturesBecomeFilledRectangles)
{
    const auto gradient = GreyJpeg(512, [](int) { return -1; });
    const auto band = GreyJpeg(2048, [](int row) { return row < 600 ? 128 : -1; });
    const auto foot = GreyJpeg(1024, [](int row) { return row < 1016 ? 128 : 0; });
    const auto flat = GreyJpeg(1024, [](int) { return 128; });
    const auto progressiveGradient = GreyJpeg(512, [](int) { return -1; }, true);
    const auto progressiveFlat = GreyJpeg(1024, [](int) { return 128; }, true);
    const std::string flate = "/Width 200 /Height 400 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode";
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
        bool path;
        uint32_t colour;
    };
    const Case cases[] = {
        {"1 x 1 red stays an image", "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
         Raw({255, 0, 0}), false, 0},
        {"10 x 10 gray 128", "/Width 10 /Height 10 /BitsPerComponent 8 /ColorSpace /DeviceGray",
         std::string(100, '\x80'), true, 0x808080},
        {"white RGB", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB", std::string(6, '\xFF'),
         true, 0xFFFFFF},
        {"empty picture", "/Width 0 /Height 0 /BitsPerComponent 8 /ColorSpace /DeviceGray", "", true, 0},
        // The test converts a few rows at a time: the second colour may come in the last one.
        {"second colour in the last row", "/Width 200 /Height 200 /BitsPerComponent 8 /ColorSpace /DeviceGray",
         std::string(39999, '\x80') + '\x81', false, 0},
        {"400 rows of one colour", "/Width 200 /Height 400 /BitsPerComponent 8 /ColorSpace /DeviceGray",
         std::string(80000, '\x40'), true, 0x404040},
        // Large JPEG pictures are first judged by their top rows, then by more, then whole.
        {"JPEG gradient", gradient.first, gradient.second, false, 0},
        {"JPEG under a band of one colour", band.first, band.second, false, 0},
        {"JPEG with a second colour at the foot", foot.first, foot.second, false, 0},
        {"JPEG of one grey", flat.first, flat.second, true, 0x808080},
        // A progressive JPEG is judged whole at once.
        {"progressive JPEG gradient", progressiveGradient.first, progressiveGradient.second, false, 0},
        {"progressive JPEG of one grey", progressiveFlat.first, progressiveFlat.second, true, 0x808080},
        {"Flate under a band of one colour", flate,
         testsupport::PdfBuilder::Deflate(std::string(60000, '\x40') + std::string(20000, '\x90')), false, 0},
        {"Flate of one colour", flate, testsupport::PdfBuilder::Deflate(std::string(80000, '\x40')), true,
         0x404040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc doc = ImagePage(c.entries, c.data);
        auto context = NewContext();
        RunPage(doc.Page(), *context);
        EXPECT_EQ(Images(*context).size(), c.path ? 0u : 1u);
        auto paths = Paths(*context);
        ASSERT_EQ(paths.size(), c.path ? 1u : 0u);
        if (!c.path)
            continue;
        const CEDOCPath& path = *paths[0];
        EXPECT_EQ(path.kind, CEDOCPath::kRectangle);
        EXPECT_EQ(path.paintFlags, 256);
        EXPECT_EQ(path.segmentStyle, 0x40000);
        EXPECT_EQ(path.fillColor, c.colour);
        EXPECT_EQ(path.lineColor, c.colour);
        EXPECT_EQ(path.id, 1);
        EXPECT_NE(path.clipPath, nullptr);
        EXPECT_FLOAT_EQ(path.left, 10);
        EXPECT_FLOAT_EQ(path.right, 110);
        EXPECT_FLOAT_EQ(path.bottom, 20);
        EXPECT_FLOAT_EQ(path.top, 70);
    }
}

// The answer for a picture drawn again is kept for its document, but a mask's holds only for
// the fill colour it was drawn in; a second page draws the picture as the first did.
TEST(ImageXObject, PicturesDrawnAgainKeepTheirAnswer)
{
    const std::string twice = "q 100 0 0 50 10 20 cm /Im1 Do Q q 100 0 0 50 10 20 cm /Im1 Do Q";
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
        std::string content;
        std::vector<uint32_t> colours;  // of the rectangles, in drawing order
    };
    const Case cases[] = {
        {"grey picture", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", Raw({0x40, 0x40}), twice,
         {0x404040, 0x404040}},
        {"mask in two fills", "/Width 1 /Height 1 /ImageMask true", Raw({0x00}),
         "q 100 0 0 50 10 20 cm /Im1 Do Q 0.5 g q 100 0 0 50 10 20 cm /Im1 Do Q", {0x000000, 0x808080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc doc = ImagePage(c.entries, c.data, c.content);
        for (int run = 0; run < 2; ++run) {
            auto context = NewContext();
            RunPage(doc.Page(), *context);
            std::vector<uint32_t> colours;
            for (const CEDOCPath* path : Paths(*context))
                colours.push_back(path->fillColor);
            EXPECT_EQ(colours, c.colours);
        }
    }
}

TEST(ImageXObject, PixelsAreMadeWhenFirstRead)
{
    PageDoc doc = ImagePage("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", Raw({0, 255, 128, 64}));
    auto context = NewContext();
    RunPage(doc.Page(), *context);
    auto images = Images(*context);
    ASSERT_EQ(images.size(), 1u);
    const CEDOCImage& image = *images[0];
    EXPECT_NE(image.PendingPixels(), nullptr);
    // Rows made for a band alone leave the whole pixels unmade.
    Bytes secondRow(6);
    ASSERT_TRUE(image.MakeRows(1, 1, secondRow.data()));
    EXPECT_EQ(secondRow, RGB({0x808080, 0x404040}));
    EXPECT_FALSE(image.MakeRows(1, 2, secondRow.data()));
    EXPECT_NE(image.PendingPixels(), nullptr);
    const CEDOCImage copy(image);
    const Bytes expected = RGB({0x000000, 0xFFFFFF, 0x808080, 0x404040});
    EXPECT_EQ(Pixels(copy), expected);
    // The copy made them for both.
    EXPECT_EQ(image.PendingPixels(), nullptr);
    EXPECT_EQ(Pixels(image), expected);

    // Rows converted in pieces are the rows converted at once.
    SampleImage samples;
    samples.width = 3;
    samples.height = 5;
    samples.components = 1;
    auto gray = std::unique_ptr<OrelColorSpace>(CreateColorSpace("DeviceGray", CosObjRef()));
    samples.colorSpace = gray.get();
    SampleRows rows(samples, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140});
    const RGBPixels all = rows.Pixels();
    std::vector<uint8_t> pieces(all.bytes.size());
    rows.Convert(0, 2, pieces.data());
    rows.Convert(2, 3, pieces.data() + 2 * 3 * 3);
    EXPECT_EQ(pieces, all.bytes);
}

TEST(ImageXObject, BorrowedSamplesConvertAsOwnedOnesAndStayUnchanged)
{
    struct Case {
        const char* name;
        int width, bits;
        std::vector<uint8_t> samples;
    };
    // Padding bits and 16-bit samples are rewritten before converting.
    const Case cases[] = {
        {"8 bits", 3, 8, {0, 10, 20, 30, 40, 50}},
        {"1 bit, padded rows", 3, 1, {0xA0, 0x40}},
        {"16 bits", 2, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00, 0x00, 0xFF}},
    };
    auto gray = std::unique_ptr<OrelColorSpace>(CreateColorSpace("DeviceGray", CosObjRef()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleImage samples;
        samples.width = c.width;
        samples.height = 2;
        samples.bits = c.bits;
        samples.colorSpace = gray.get();
        const std::vector<uint8_t> kept = c.samples;
        const SampleRows borrowed(samples, kept.data(), kept.size());
        EXPECT_EQ(borrowed.Pixels().bytes, SampleRows(samples, c.samples).Pixels().bytes);
        EXPECT_EQ(kept, c.samples);
    }
}

TEST(ImageXObject, FailedImagesAreDroppedWithStatusBits)
{
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
        int status;
        std::u16string rasteriser;
    };
    const Case cases[] = {
        {"JBIG2 without a rasteriser folder",
         "/Width 8 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode", "x", 2 | 4, u""},
        {"JBIG2 whose rasteriser cannot be loaded",
         "/Width 8 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode", "x", 2,
         u"/nonexistent-rasteriser-folder"},
        {"unknown filter", "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /Foo", "x", 2, u""},
        {"no colour space", "/Width 2 /Height 1 /BitsPerComponent 8", Raw({1, 2}), 2, u""},
        {"unknown colour space", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /Nonsense", Raw({1, 2}), 2, u""},
        {"3 bits per component", "/Width 2 /Height 1 /BitsPerComponent 3 /ColorSpace /DeviceGray", Raw({1, 2}), 2,
         u""},
        {"32 bits per component", "/Width 1 /Height 1 /BitsPerComponent 32 /ColorSpace /DeviceGray",
         Raw({1, 2, 3, 4}), 2, u""},
        {"negative width", "/Width -4 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", Raw({1, 2}), 2, u""},
        // Sizes from the file cannot ask for more than one image's buffer.
        {"huge mask", "/Width 2000000000 /Height 2000000000 /ImageMask true", Raw({1, 2}), 2, u""},
        {"huge picture", "/Width 100000 /Height 100000 /BitsPerComponent 8 /ColorSpace /DeviceRGB", Raw({1, 2}), 2,
         u""},
        {"DeviceN of 5 with Decode",
         "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/DeviceN [/a /b /c /d /e] /DeviceGray 11 0 R] "
         "/Decode [0 1 0 1 0 1 0 1 0 1]",
         Raw({1, 2, 3, 4, 5}), 2, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc doc = ImagePage(c.entries, c.data, "q 100 0 0 50 10 20 cm /Im1 Do Q",
                                {{11, "/FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1] /Range [0 1]",
                                  "{pop pop pop pop}"}});
        auto context = NewContext();
        context->rasteriserFolder = c.rasteriser;
        RunPage(doc.Page(), *context);
        EXPECT_EQ(context->status, c.status);
        EXPECT_TRUE(Images(*context).empty());
        EXPECT_TRUE(Paths(*context).empty());
        // The page goes on after a dropped image, and the covering region is still made.
        EXPECT_EQ(context->regions.GetCount(), 1);
    }
}

TEST(ImageXObject, DecodeErrorNamesTheParameter)
{
    OrelImageAttributes::InvalidParameterToDecode error(8);
    EXPECT_STREQ(error.What(), "Image atribute decode parameter 8 out of range");
    EXPECT_FLOAT_EQ(InterpolateDecode(2, 1, 0, 0.25f), 0.75f);
    EXPECT_FLOAT_EQ(InterpolateDecode(2, 0, 255, 1), 255);
}

TEST(ImageXObject, PlacementRectangles)
{
    struct Case {
        const char* name;
        std::string content;
        bool turnedPage;
        float left, bottom, right, top;
        double matrix[4];
    };
    const Case cases[] = {
        {"scaled", "q 100 0 0 50 10 20 cm /Im1 Do Q", false, 10, 20, 110, 70, {100, 0, 0, 50}},
        {"flipped", "q 100 0 0 -50 10 70 cm /Im1 Do Q", false, 10, 20, 110, 70, {100, 0, 0, -50}},
        // A rotated matrix gives the box of all four corners.
        {"rotated 45 degrees", "q 10 10 -10 10 100 100 cm /Im1 Do Q", false, 90, 100, 110, 120, {10, 10, -10, 10}},
        // The page rotation turns the picture once, also inside a form.
        {"turned page", "q 100 0 0 50 10 20 cm /Im1 Do Q", true, -70, 10, -20, 110, {0, 100, -50, 0}},
        {"turned page, in a form", "q 100 0 0 50 10 20 cm /Fm1 Do Q", true, -70, 10, -20, 110, {0, 100, -50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc doc(c.content, "<< /XObject << /Im1 10 0 R /Fm1 11 0 R >> >>",
                    {{10, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                      Raw({0, 255})},
                     {11, "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Im2 10 0 R >> >>",
                      "/Im2 Do"}});
        auto context = NewContext();
        if (c.turnedPage) {
            context->rotationMatrix = std::make_unique<OrelMatrix>(0, 1, -1, 0, 0, 0);
            context->Page()->pageRect.Set(-792, 612, 0, 0);
        }
        RunPage(doc.Page(), *context);
        auto images = Images(*context);
        ASSERT_EQ(images.size(), 1u);
        const CEDOCImage& image = *images[0];
        EXPECT_FLOAT_EQ(image.left, c.left);
        EXPECT_FLOAT_EQ(image.right, c.right);
        EXPECT_FLOAT_EQ(image.bottom, c.bottom);
        EXPECT_FLOAT_EQ(image.top, c.top);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(image.matrix[i], c.matrix[i]) << i;
        EXPECT_EQ(image.matrix[4], 0);
        EXPECT_EQ(image.matrix[5], 0);
        // The name is the one the painting content used.
        EXPECT_EQ(image.name, c.content.find("Fm1") != std::string::npos ? "Im2" : "Im1");
    }
}

// Regions and covered text: a large picture covers a text run it holds more than half of.
TEST(ImageXObject, CoveringRegions)
{
    struct Case {
        const char* name;
        std::string content;
        int options;
        std::string extra;  // more entries of the image
        int regions;
        bool covered;
        CEDOCRect text = CEDOCRect(150, 160, 200, 150);
    };
    // A picture turned by 45 degrees: a diamond with corners (300, 100), (400, 200), (300, 300)
    // and (200, 200) in the box from (200, 100) to (400, 300).
    const std::string diamond = "q 100 100 -100 100 300 100 cm /Im1 Do Q";
    const Case cases[] = {
        {"large picture", "q 200 0 0 200 100 100 cm /Im1 Do Q", kOptionPageImages, "", 1, true},
        {"turned picture over the text", diamond, kOptionPageImages, "", 1, true, CEDOCRect(290, 205, 310, 195)},
        {"turned picture beside the text, in its box", diamond, kOptionPageImages, "", 1, false,
         CEDOCRect(210, 120, 240, 110)},
        {"only touching the text", "q 200 0 0 200 100 100 cm /Im1 Do Q", kOptionPageImages, "", 1, false},
        {"5 x 5 points", "q 5 0 0 5 100 100 cm /Im1 Do Q", kOptionPageImages, "", 0, false},
        {"no regions option", "q 200 0 0 200 100 100 cm /Im1 Do Q", kOptionPageImages | kOptionNoPathsNoRegions, "",
         0, false},
        {"images not wanted: the region is still made", "q 200 0 0 200 100 100 cm /Im1 Do Q", 0, "", 1, true},
        {"outside the clip box", "q 200 0 0 200 1000 1000 cm /Im1 Do Q", kOptionPageImages, "", 0, false},
        {"soft-masked picture", "q 200 0 0 200 100 100 cm /Im1 Do Q", kOptionPageImages, "/SMask 12 0 R", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc doc = ImagePage("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray " + c.extra,
                                Raw({0, 255}), c.content,
                                {{12, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                      "/ColorSpace /DeviceGray",
                                  Raw({10, 20})}});
        auto context = NewContext(c.options);
        context->grid = std::make_unique<SpatialGrid>(CEDOCRect(0, 792, 612, 0), 15, 15);
        CEDOCPhrase phrase;
        const bool touching = std::string(c.name) == "only touching the text";
        phrase.Set(touching ? 290 : c.text.left, c.text.top, touching ? 340 : c.text.right, c.text.bottom);
        CEDOCObList cells;
        context->grid->GetCells(phrase, cells);
        for (auto at = cells.GetHeadPosition(); at;)
            static_cast<CSpatialMapZone*>(cells.GetNextValue(at))->AddPhrase(&phrase);
        RunPage(doc.Page(), *context);
        EXPECT_EQ(context->regions.GetCount(), c.regions);
        EXPECT_EQ(phrase.state, c.covered ? 1 : 0);
        int stillRegistered = 0;
        for (auto at = cells.GetHeadPosition(); at;)
            stillRegistered += static_cast<CSpatialMapZone*>(cells.GetNextValue(at))->Holds(&phrase) ? 1 : 0;
        // Taken out of the cell where it was found first; the other cells see it marked.
        EXPECT_EQ(stillRegistered < cells.GetCount(), c.covered);
    }
}

TEST(ImageXObject, MaskImages)
{
    const std::string picture = "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB ";
    const std::string rgb = Raw({255, 0, 0, 0, 0, 255});
    const StreamObject softMask{12, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                    "/ColorSpace /DeviceGray",
                                Raw({0, 255})};
    const StreamObject stencil{12, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ImageMask true", Raw({0x40})};
    struct Case {
        const char* name;
        std::string entries;
        StreamObject mask;
        const char* maskName;
        Bytes maskPixels;
    };
    const Case cases[] = {
        {"soft mask", picture + "/SMask 12 0 R", softMask, "SMask", RGB({0x000000, 0xFFFFFF})},
        // A stencil Mask is built with a white fill: painted samples white, the rest black.
        {"stencil mask", picture + "/Mask 12 0 R", stencil, "Mask",
         RGB({0xFFFFFF, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc doc = ImagePage(c.entries, rgb, "q 100 0 0 50 10 20 cm /Im1 Do Q", {c.mask});
        auto context = NewContext();
        RunPage(doc.Page(), *context);
        auto images = Images(*context);
        ASSERT_EQ(images.size(), 1u);
        ASSERT_NE(images[0]->maskImage, nullptr);
        EXPECT_EQ(images[0]->maskImage->name, c.maskName);
        EXPECT_EQ(Pixels(*images[0]->maskImage), c.maskPixels);
        EXPECT_EQ(context->regions.GetCount(), 0);
    }

    // A picture of one colour that takes its shape from its soft mask (a label, a rounded box)
    // stays a picture: as a filled rectangle it would paint its whole box.
    {
        PageDoc doc = ImagePage(picture + "/SMask 12 0 R", std::string(6, '\0'), "q 100 0 0 50 10 20 cm /Im1 Do Q",
                                {softMask});
        auto context = NewContext();
        RunPage(doc.Page(), *context);
        EXPECT_TRUE(Paths(*context).empty());
        auto images = Images(*context);
        ASSERT_EQ(images.size(), 1u);
        ASSERT_NE(images[0]->maskImage, nullptr);
        EXPECT_EQ(Pixels(*images[0]->maskImage), RGB({0x000000, 0xFFFFFF}));
    }

    // The mask's data is read only with its pixels: one that cannot be decoded leaves the
    // picture whole and only the mask without pixels.
    {
        const StreamObject unreadable{12, softMask.entries + " /Filter /NoSuchFilter", Raw({0, 255})};
        PageDoc doc = ImagePage(picture + "/SMask 12 0 R", rgb, "q 100 0 0 50 10 20 cm /Im1 Do Q", {unreadable});
        auto context = NewContext();
        RunPage(doc.Page(), *context);
        EXPECT_EQ(context->status, 0);
        auto images = Images(*context);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(Pixels(*images[0]), RGB({0xFF0000, 0x0000FF}));
        ASSERT_NE(images[0]->maskImage, nullptr);
        EXPECT_TRUE(Pixels(*images[0]->maskImage).empty());
    }

    // A colour-key Mask array is not applied.
    PageDoc doc = ImagePage(picture + "/Mask [0 255 0 0 0 0]", rgb);
    auto context = NewContext();
    RunPage(doc.Page(), *context);
    auto images = Images(*context);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->maskImage, nullptr);
    EXPECT_EQ(Pixels(*images[0]), RGB({0xFF0000, 0x0000FF}));
}

TEST(ImageXObject, ImageLimitCountsPicturesOfThePage)
{
    struct Case {
        int limit;
        size_t images;
    };
    for (const Case& c : {Case{2, 2u}, Case{0, 0u}, Case{-1, 3u}, Case{50000, 3u}}) {
        SCOPED_TRACE(c.limit);
        PageDoc doc = ImagePage("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", Raw({0, 255}),
                                "/Im1 Do /Im1 Do /Im1 Do");
        auto context = NewContext(kOptionPageImages, c.limit);
        RunPage(doc.Page(), *context);
        EXPECT_EQ(Images(*context).size(), c.images);
        EXPECT_EQ(context->status, 0);
    }
}

// A page that paints one picture over and over stops making copies when its picture bytes are
// spent; the pictures dropped then count as images that could not be made.
TEST(ImageXObject, PictureBytesOfAPageAreBounded)
{
    PageDoc doc = ImagePage("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", Raw({0, 255}),
                            "/Im1 Do /Im1 Do /Im1 Do BI /W 2 /H 1 /BPC 8 /CS /G ID " + Raw({1, 2}) + " EI");
    auto context = NewContext();
    context->imageBytesLeft = 2 * (2 + 6);  // samples and pixels of two paintings
    RunPage(doc.Page(), *context);
    EXPECT_EQ(Images(*context).size(), 2u);
    EXPECT_EQ(context->status, kStatusImageNotMade);
    EXPECT_EQ(context->imageBytesLeft, 0);
}

TEST(ImageXObject, ObjectIdsAndClipResetMark)
{
    PageDoc doc = ImagePage("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", Raw({0, 255}),
                            "q 10 0 0 10 0 0 cm /Im1 Do Q q 0 0 5 5 re W n /Im1 Do Q /Im1 Do");
    auto context = NewContext();
    context->objectCounter = 7;
    RunPage(doc.Page(), *context);
    auto images = Images(*context);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->id, 7);
    EXPECT_GT(images[1]->id, images[0]->id);
    EXPECT_GT(images[2]->id, images[1]->id);
    EXPECT_EQ(images[0]->role, 0);
    EXPECT_EQ(images[1]->role, 0);
    EXPECT_EQ(images[2]->role, 1);  // after a Q that left no clip in force
    for (const CEDOCImage* image : images)
        EXPECT_NE(image->clipPath, nullptr);
}

TEST(ImageXObject, NodeListOfNestedForms)
{
    PageDoc doc("/Fm1 Do", "<< /XObject << /Fm1 11 0 R /Im1 10 0 R >> >>",
                {{10, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                  Raw({0, 255})},
                 {11, "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Fm2 12 0 R >> >>",
                  "/Fm2 Do"},
                 {12, "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Im3 10 0 R >> >>",
                  "/Im3 Do"}});
    VisitedXObjectSet visited;
    OrelPage page(doc.Page(), nullptr, &visited);
    XObjectNodeList nodes;
    CollectXObjects(page, nodes);
    // Fm1, Fm2 inside it, Im3 inside that, and Im1.
    EXPECT_EQ(nodes.Count(), 4);
    const OrelXObject* fm1 = page.GetXObjects().at("Fm1").get();
    const OrelXObject* fm2 = fm1->GetXObjects().at("Fm2").get();
    EXPECT_NE(nodes.Find(fm1), nullptr);
    EXPECT_NE(nodes.Find(fm2), nullptr);
    EXPECT_NE(nodes.Find(fm2->GetXObjects().at("Im3").get()), nullptr);
    FreeXObjectNodes(nodes);
    EXPECT_EQ(nodes.Count(), 0);
    EXPECT_EQ(nodes.Find(fm1), nullptr);

    // Painted through the forms, the nested image reaches the page.
    auto context = NewContext();
    RunPage(doc.Page(), *context);
    EXPECT_EQ(Images(*context).size(), 1u);

    // Without a node list made beforehand, an image gets its node when first painted.
    auto bare = NewContext();
    VisitedXObjectSet visitedAgain;
    OrelPage again(doc.Page(), nullptr, &visitedAgain);
    PageHandlers handlers;
    again.GetPageInterpreter().SetHandlers(&handlers);
    again.RunContents(bare.get());
    EXPECT_EQ(Images(*bare).size(), 1u);
    EXPECT_EQ(bare->xobjectNodes.Count(), 1);
}

TEST(ImageXObject, AttributesCopyTheirColourSpace)
{
    PageDoc doc = ImagePage("/Width 3 /Height 2 /BitsPerComponent 4 /ColorSpace [/Indexed /DeviceRGB 7 <" +
                                std::string(48, '0') + ">] /Decode [0 7]",
                            Raw({1, 2, 3, 4}));
    OrelImageAttributes attributes(doc.Object(10), nullptr);
    EXPECT_EQ(attributes.colorSpaceName, "Indexed");
    EXPECT_TRUE(attributes.indexed);
    EXPECT_EQ(attributes.hival, 7);
    EXPECT_EQ(attributes.width, 3);
    EXPECT_EQ(attributes.bitsPerComponent, 4);
    EXPECT_EQ(attributes.dataLength, 4);
    EXPECT_TRUE(attributes.hasDecode);
    EXPECT_EQ(attributes.decode[1], 7);
    OrelImageAttributes copy(attributes);
    ASSERT_NE(copy.ColorSpace(), nullptr);
    EXPECT_NE(copy.ColorSpace(), attributes.ColorSpace());
    OrelImageAttributes assigned;
    assigned = copy;
    EXPECT_EQ(assigned.ColorSpace()->GetMode(), OrelColorSpace::kIndexed);
    EXPECT_EQ(assigned.colorSpaceName, "Indexed");

    // Missing BitsPerComponent counts as 1.
    PageDoc bare = ImagePage("/Width 8 /Height 1 /ImageMask true", Raw({0}));
    EXPECT_EQ(OrelImageAttributes(bare.Object(10), nullptr).bitsPerComponent, 1);
}

} // namespace
