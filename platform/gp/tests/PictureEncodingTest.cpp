/*
 * Paints small rasters with known colour functions, encodes them as PNG, JPEG, DIB and BMP, and
 * compares the results with the same functions. PNG and JPEG go back through libpng and libjpeg
 * into rows of 0xRRGGBB values, while the DIB and BMP bytes are read in place. The colour function
 * is thus the one reference that painting and checking share: PNG and DIB must match it exactly,
 * JPEG within a tolerance. The later tests cover the near-white rule, library errors and rasters
 * without pixels.
 */
#include "platform/gp/PictureEncoding.h"

#include "platform/gp/Graphics.h"
#include "platform/gp/JpegFile.h"
#include "platform/gp/PngFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

namespace gp {
namespace {

// Every pixel its own colour, so that a shifted or mirrored row shows.
uint32_t PatternPixel(int x, int y) { return uint32_t(0x102030 + x * 0x250B07 + y * 0x07311D) & 0xFFFFFF; }

// A slow gradient: what JPEG keeps within a few levels.
uint32_t GradientPixel(int x, int y) { return uint32_t((40 + x * 6) << 16 | (200 - y * 5) << 8 | (90 + x * 2 + y * 3)); }

// Fills one unit square per pixel through Graphics, so the encoders get a raster made by ordinary
// drawing. Smoothing is off so that an edge cannot blend neighbouring colours, which the exact
// comparisons would report as wrong pixels.
void Paint(RasterTarget& raster, uint32_t (*pixel)(int, int))
{
    Graphics g(raster);
    g.SetSmoothing(false);
    for (int y = 0; y < raster.Height(); ++y)
        for (int x = 0; x < raster.Width(); ++x) {
            Path p;
            p.AddLine(float(x), float(y), float(x + 1), float(y));
            p.AddLine(float(x + 1), float(y), float(x + 1), float(y + 1));
            p.AddLine(float(x + 1), float(y + 1), float(x), float(y + 1));
            p.CloseFigure();
            // The colour functions give 24 bits, so full alpha is added here to make the fill
            // opaque.
            g.FillPath(0xFF000000 | pixel(x, y), p);
        }
}

// Reads the little-endian fields of DIB and BMP headers. The caller makes sure that four bytes
// exist from `at` on.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// PNG stores its integers with the high byte first, unlike the DIB.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

// Decoded 0xRRGGBB pixels, top row first; empty when the bytes do not decode.
std::vector<uint32_t> DecodePng(const std::vector<uint8_t>& bytes, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    // The format has to be chosen before PNG_IMAGE_SIZE, which depends on it: three bytes a pixel
    // here. The row stride of 0 passed below then means tightly packed rows, so the buffer can be
    // walked in steps of three.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    width = int(image.width);
    height = int(image.height);
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return pixels;
}

// Returns pixels for a three-component, non-progressive JPEG with a JFIF marker, and an empty
// vector for another kind, so the format checks show up as a wrong pixel count in ExpectDecoded.
// The standard error handler ends the process on a fatal error, so such an error does not come
// back as an empty result.
std::vector<uint32_t> DecodeJpeg(const std::vector<uint8_t>& bytes, int& width, int& height)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    std::vector<uint32_t> pixels;
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && info.saw_JFIF_marker && !info.progressive_mode &&
        info.num_components == 3) {
        jpeg_start_decompress(&info);
        width = int(info.output_width);
        height = int(info.output_height);
        std::vector<uint8_t> row(size_t(width) * 3);
        // jpeg_read_scanlines advances output_scanline itself, which is what ends this loop.
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
            for (int x = 0; x < width; ++x)
                pixels.push_back(uint32_t(row[x * 3]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3 + 2]);
        }
        // Allowed here because the loop has consumed every row.
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return pixels;
}

// Looks for the pair 0xFF, marker at any offset. Compressed scan data follows a literal 0xFF with
// a zero byte, so it does not imitate a frame marker such as 0xC0.
bool HasMarker(const std::vector<uint8_t>& bytes, uint8_t marker)
{
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker)
            return true;
    return false;
}

struct Size {
    int width, height;
};
// Each channel of each decoded pixel within `tolerance` of the painted one.
void ExpectDecoded(const std::vector<uint32_t>& pixels, const Size& s, uint32_t (*pixel)(int, int), int tolerance)
{
    // Checked first because the loops index by the expected size. A failed decode gives 0 pixels
    // and stops here.
    ASSERT_EQ(pixels.size(), size_t(s.width) * s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            for (int shift : {0, 8, 16})
                ASSERT_NEAR(int(pixels[size_t(y) * s.width + x] >> shift & 0xFF), int(pixel(x, y) >> shift & 0xFF),
                            tolerance)
                    << x << ", " << y;
}

// Widths 1 to 4 give rows of 3, 6, 9 and 12 bytes: every padding a 4-byte row can need.
const Size kSizes[] = {{1, 1}, {2, 3}, {3, 2}, {4, 1}, {5, 4}, {17, 9}};

// PNG is lossless, so the tolerance is 0 although a quality of 75 is passed.
TEST(GpPictureEncoding, PngHoldsTheBitmapsPixels)
{
    for (const Size& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        RasterTarget raster(s.width, s.height);
        Paint(raster, PatternPixel);
        const std::vector<uint8_t> png = EncodeBitmapImage(raster, 75, PictureKind::Png);
        // The 8-byte signature and the IHDR chunk (4 length, 4 type, 13 data, 4 checksum) make 33
        // bytes. The type therefore starts at 12, width at 16 and height at 20, with depth, colour
        // type and interlace at 24, 25 and 28.
        ASSERT_GT(png.size(), 33u);
        // IHDR: 8 bits a sample, colour type 2 (RGB), not interlaced.
        EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
        EXPECT_EQ(Be32(png, 16), uint32_t(s.width));
        EXPECT_EQ(Be32(png, 20), uint32_t(s.height));
        EXPECT_EQ(png[24], 8);
        EXPECT_EQ(png[25], 2);
        EXPECT_EQ(png[28], 0);
        int w = 0, h = 0;
        ExpectDecoded(DecodePng(png, w, h), s, PatternPixel, 0);
    }
}

TEST(GpPictureEncoding, JpegIsBaselineJfifNearTheBitmap)
{
    for (const Size& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        RasterTarget raster(s.width, s.height);
        Paint(raster, GradientPixel);
        const std::vector<uint8_t> jpeg = EncodeBitmapImage(raster, 90, PictureKind::Jpeg);
        EXPECT_TRUE(HasMarker(jpeg, 0xC0));  // baseline frame
        int w = 0, h = 0;
        // The loss at quality 90 has to stay within 12 levels a channel, which the slow gradient
        // allows even in partly filled blocks such as those of the 17x9 picture.
        ExpectDecoded(DecodeJpeg(jpeg, w, h), s, GradientPixel, 12);
    }
}

// The raster's words go to the encoder as they are: the same bytes as its R, G, B rows with the
// near-white pixels snapped, at both subsamplings, wherever in a row the snapped pixels fall.
TEST(GpPictureEncoding, JpegOfTheRasterIsTheJpegOfItsRows)
{
    // On every third diagonal the green channel runs through 0xF0, 0xF5, 0xFA and 0xFF as x % 4
    // goes from 0 to 3, so one value lies below the snapping limit of 245 and the others reach it.
    const auto pixel = [](int x, int y) {
        return (x + y) % 3 == 0 ? 0xFFF0FF + uint32_t(x % 4) * 0x500 : GradientPixel(x, y);
    };
    // States the expected rule separately from the encoder: 0xFFF5FF becomes 0xFFFFFF, while
    // 0xFFF0FF stays.
    const auto snapped = [](uint32_t p) {
        return (p & 0xFF00FF) == 0xFF00FF && (p >> 8 & 0xFF) >= 245 ? p | 0xFF00 : p;
    };
    for (const Size& s : kSizes) {
        RasterTarget raster(s.width, s.height);
        ASSERT_TRUE(raster.IsValid());
        platform::PictureBuffer rows(s.width, s.height, platform::PixelKind::kRgb);
        for (int y = 0; y < s.height; ++y) {
            // The stride is added before the cast because it counts bytes, not 32-bit words.
            auto* words = reinterpret_cast<uint32_t*>(raster.MutableData() + ptrdiff_t(y) * raster.Stride());
            for (int x = 0; x < s.width; ++x) {
                words[x] = pixel(x, y);
                const uint32_t p = snapped(pixel(x, y));
                uint8_t* rgb = rows.MutableRow(y) + 3 * x;
                rgb[0] = uint8_t(p >> 16), rgb[1] = uint8_t(p >> 8), rgb[2] = uint8_t(p);
            }
        }
        // The words were written directly rather than drawn through Graphics, so the raster is
        // told of the change before it is encoded.
        raster.MarkDirty();
        for (int quality : {75, 90}) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " q" + std::to_string(quality));
            const std::vector<uint8_t> jpeg = EncodeBitmapImage(raster, quality, PictureKind::Jpeg);
            ASSERT_FALSE(jpeg.empty());
            // Byte equality is stricter than comparing decoded pixels: a differing colour
            // conversion or encoder setting between the two inputs would show even where the
            // pictures look alike.
            EXPECT_TRUE(jpeg == EncodeJpeg(rows, quality));
        }
    }
}

// The 24-bit DIB and the BMP file around it, byte by byte: bottom row first, blue-green-red,
// each row padded to 4 bytes with zeros.
TEST(GpPictureEncoding, DibAndBmpRows)
{
    for (const Size& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        RasterTarget raster(s.width, s.height);
        Paint(raster, PatternPixel);
        const std::vector<uint8_t> dib = EncodeBitmapAsDib(raster);
        const std::vector<uint8_t> bmp = EncodeBitmapAsBmp(raster);
        // Rounds the row up to a multiple of 4: width 1 gives 3 bytes and a stride of 4, width 4
        // gives exactly 12, width 5 gives 15 and a stride of 16.
        const size_t stride = (size_t(s.width) * 3 + 3) / 4 * 4;
        ASSERT_EQ(dib.size(), 40 + stride * s.height);
        ASSERT_EQ(bmp.size(), 14 + dib.size());
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(Le32(bmp, 2), bmp.size());
        // The pixels start after the 14-byte file header and the 40-byte DIB header.
        EXPECT_EQ(Le32(bmp, 10), 54u);
        EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
        EXPECT_EQ(Le32(dib, 0), 40u);
        EXPECT_EQ(Le32(dib, 4), uint32_t(s.width));
        EXPECT_EQ(Le32(dib, 8), uint32_t(s.height));  // positive: bottom-up
        EXPECT_EQ(dib[12] | dib[13] << 8, 1);          // planes
        EXPECT_EQ(dib[14] | dib[15] << 8, 24);         // bits
        EXPECT_EQ(Le32(dib, 16), 0u);                  // uncompressed
        EXPECT_EQ(Le32(dib, 20), stride * s.height);
        for (int y = 0; y < s.height; ++y) {
            // Flips the row order. For the 2x3 picture the stride is 8, so the top row y = 0 is
            // found at 40 + 16 = 56 and the bottom row y = 2 at 40.
            const size_t row = 40 + stride * size_t(s.height - 1 - y);
            for (int x = 0; x < s.width; ++x) {
                const uint32_t p = PatternPixel(x, y);
                ASSERT_EQ(dib[row + x * 3], p & 0xFF) << x << ", " << y;
                ASSERT_EQ(dib[row + x * 3 + 1], p >> 8 & 0xFF);
                ASSERT_EQ(dib[row + x * 3 + 2], p >> 16);
            }
            for (size_t pad = size_t(s.width) * 3; pad < stride; ++pad)
                ASSERT_EQ(dib[row + pad], 0);
        }
    }
}

// Full red and blue with green from 245 up turn white in the compressed pictures only.
TEST(GpPictureEncoding, NearWhiteSnapsToWhite)
{
    // `in` is the painted colour and `png` the one expected after snapping.
    struct Case {
        uint32_t in, png;
    };
    // 0xF5 is 245, the lowest green that snaps, and 0xF4 just misses it. The last two cases have
    // enough green but red or blue at 0xFE, which is enough to leave them alone.
    const Case cases[] = {{0xFFFAFF, 0xFFFFFF}, {0xFFF5FF, 0xFFFFFF}, {0xFFFEFF, 0xFFFFFF},
                          {0xFFF4FF, 0xFFF4FF}, {0xFEFAFF, 0xFEFAFF}, {0xFFFAFE, 0xFFFAFE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        RasterTarget raster(3, 1);
        raster.Clear(c.in);
        int w = 0, h = 0;
        const std::vector<uint32_t> jpeg = DecodeJpeg(EncodeBitmapImage(raster, 100, PictureKind::Jpeg), w, h);
        ASSERT_EQ(jpeg.size(), 3u);
        // JPEG may be off by 2 levels, still far less than the 10 between an unsnapped 0xF5 and
        // white.
        EXPECT_NEAR(int(jpeg[0] >> 8 & 0xFF), int(c.png >> 8 & 0xFF), 2);
        const std::vector<uint8_t> dib = EncodeBitmapAsDib(raster);
        ASSERT_GE(dib.size(), 43u);
        // Offset 41 is the green byte of the first pixel, after the 40-byte header and the blue
        // byte. It must keep the painted value.
        EXPECT_EQ(dib[41], c.in >> 8 & 0xFF);
        // A dark middle pixel: each pixel's bytes stay its own, the last one's too.
        const uint32_t dark = 0x123456;
        // Four bytes in is the second pixel, as each one takes a 32-bit word.
        std::memcpy(raster.MutableData() + 4, &dark, sizeof dark);
        const std::vector<uint32_t> pixels = DecodePng(EncodeBitmapImage(raster, 75, PictureKind::Png), w, h);
        EXPECT_EQ(pixels, (std::vector<uint32_t>{c.png, dark, c.png}));
    }
}

// A picture the library refuses (past JPEG's largest side, past libpng's widest row) jumps out
// of the library to empty bytes, and the next picture encodes as before.
TEST(GpPictureEncoding, LibraryErrorsGiveNoBytes)
{
    // libjpeg takes sides up to 65500, and libpng by default takes widths up to 1000000, so both
    // pictures are refused for their width alone.
    const platform::PictureBuffer tooWideForJpeg(70000, 1, platform::PixelKind::kGrey);
    const platform::PictureBuffer tooWideForPng(1000001, 1, platform::PixelKind::kGrey);
    const platform::PictureBuffer fine(8, 8, platform::PixelKind::kGrey);
    // The second round starts after both libraries have already failed once, so state left behind
    // by an error would spoil its good pictures.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(EncodeJpeg(tooWideForJpeg, 75).empty());
        EXPECT_FALSE(EncodeJpeg(fine, 75).empty());
        EXPECT_TRUE(EncodePng(tooWideForPng).empty());
        EXPECT_FALSE(EncodePng(fine).empty());
    }
}

// A raster without pixels gives no bytes at all, not even the headers that a DIB or BMP could have
// without rows.
TEST(GpPictureEncoding, NoPixelsGiveNoBytes)
{
    RasterTarget invalid(0, 0);
    EXPECT_TRUE(EncodeBitmapImage(invalid, 75, PictureKind::Jpeg).empty());
    EXPECT_TRUE(EncodeBitmapImage(invalid, 75, PictureKind::Png).empty());
    EXPECT_TRUE(EncodeBitmapAsDib(invalid).empty());
    EXPECT_TRUE(EncodeBitmapAsBmp(invalid).empty());
}

} // namespace
} // namespace gp
