/*
 * Writes small test images with WritePagePicture in each format and depth of a table, then decodes
 * the files with libpng, libtiff, giflib, libjpeg or python3-pil and compares mode, size and
 * pixels. Striped makes the pixels, Raster lays them out as callers would, and the readers all
 * return a Decoded, so one loop can judge every format. All files are written before any is read,
 * so that those for python3-pil can go in a single run. A second test checks that refused requests
 * leave nothing on disk. The fixture owns the scratch directory both tests use.
 */
#include "standins/pagerender/writers/PagePicture.h"

#include <gtest/gtest.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace pagerender {
namespace {

namespace fs = std::filesystem;

// What an independent reader found in a file: its mode (as python3-pil names them) and pixels.
struct Decoded {
    std::string mode;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, rows top down
};

// A test image: `colours` distinct colours laid out in stripes, odd sizes.
struct Image {
    int width, height;
    std::vector<uint32_t> pixels;
};

// With seven colours, pixel (2, 1) takes colour (2 + 3) % 7 = 5, so a writer that repeats or swaps
// neighbouring rows gives wrong pixels.
Image Striped(int width, int height, const std::vector<uint32_t>& colours)
{
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(colours[std::size_t(x + 3 * y) % colours.size()]);
    return image;
}

// The raster views the two layouts that callers hand in.
struct Holder {
    // The raster points into this buffer, so a Holder must outlive every use of its raster, and a
    // copy's raster would still point at the bytes of the Holder it was copied from.
    std::vector<uint8_t> bytes;
    RgbRaster raster;
};

Holder Raster(const Image& image, bool xrgb32)
{
    Holder h;
    const int bpp = xrgb32 ? 4 : 3;
    const std::ptrdiff_t stride = image.width * bpp + 5; // rows need not be packed
    // The filler makes a writer that takes padding for pixels produce a colour that no test image
    // holds.
    h.bytes.assign(std::size_t(stride * image.height), 0xAB);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.pixels[std::size_t(y * image.width + x)];
            uint8_t* p = h.bytes.data() + y * stride + x * bpp;
            if (xrgb32) {
                // The word is stored in the machine's byte order with its top byte set; memcpy is
                // needed since the odd stride leaves rows unaligned for a uint32_t.
                const uint32_t word = 0xFF000000u | c;
                std::memcpy(p, &word, 4);
            } else {
                p[0] = uint8_t(c >> 16);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c);
            }
        }
    h.raster = RgbRaster{image.width, image.height, h.bytes.data(), stride, xrgb32};
    return h;
}

// The simplified libpng API converts whatever it reads to the format asked for, so the mode is
// first taken from the raw header and the pixels are read in a second pass.
Decoded ReadPng(const std::string& path)
{
    Decoded d;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return d;
    // Eight bytes of signature, eight of chunk length and type, and four each for width and height
    // put the bit depth at 24 and the colour type at 25.
    uint8_t ihdr[26] = {};
    const bool headerRead = std::fread(ihdr, 1, sizeof ihdr, f) == sizeof ihdr;
    std::fclose(f);
    if (!headerRead) return d;
    const int bitDepth = ihdr[24], colourType = ihdr[25];
    d.mode = colourType == 3 ? "P" : colourType == 2 ? "RGB" : bitDepth == 1 ? "1" : "L";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return d;
    d.width = int(image.width);
    d.height = int(image.height);
    for (std::size_t i = 0; i + 2 < buffer.size(); i += 3)
        d.rgb.push_back(uint32_t(buffer[i]) << 16 | uint32_t(buffer[i + 1]) << 8 | buffer[i + 2]);
    return d;
}

Decoded ReadTiff(const std::string& path)
{
    Decoded d;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return d;
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, samples = 0, photometric = 0, compression = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    d.mode = photometric == PHOTOMETRIC_PALETTE ? "P" : samples == 3 ? "RGB" : bits == 1 ? "1" : "L";
    // The compression each depth is written with.
    if (compression != (bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW)) d.mode += "?";
    std::vector<uint32_t> pixels(std::size_t(w) * h);
    // libtiff's plain RGBA call puts the bottom row first; the oriented one is asked for the top
    // left to match Decoded. If it fails, the size stays 0.
    if (TIFFReadRGBAImageOriented(tiff, w, h, pixels.data(), ORIENTATION_TOPLEFT, 0)) {
        d.width = int(w);
        d.height = int(h);
        for (uint32_t p : pixels) d.rgb.push_back(TIFFGetR(p) << 16 | TIFFGetG(p) << 8 | TIFFGetB(p));
    }
    TIFFClose(tiff);
    return d;
}

Decoded ReadGif(const std::string& path)
{
    Decoded d;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return d;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& image = gif->SavedImages[0];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        d.mode = "P";
        d.width = gif->SWidth;
        d.height = gif->SHeight;
        for (int i = 0; map && i < d.width * d.height; ++i) {
            const GifColorType& c = map->Colors[image.RasterBits[i] % map->ColorCount];
            d.rgb.push_back(uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue);
        }
    }
    DGifCloseFile(gif, &error);
    return d;
}

// base must stay the first member: libjpeg hands back only a pointer to it, and error_exit casts
// that to the whole struct to reach jump.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

Decoded ReadJpeg(const std::string& path)
{
    Decoded d;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return d;
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    // libjpeg's own error_exit ends the process, which would take the whole test run with it; this
    // one must not return either, so it jumps.
    errors.base.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); };
    // Set before the first libjpeg call that can fail, so an error in any later step lands here,
    // and a partly read picture is dropped for an empty one.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        return Decoded{};
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    d.mode = info.output_components == 1 ? "L" : "RGB";
    d.width = int(info.output_width);
    d.height = int(info.output_height);
    std::vector<uint8_t> row(std::size_t(info.output_width) * std::size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (std::size_t x = 0; x < info.output_width; ++x) {
            if (info.output_components == 1)
                d.rgb.push_back(uint32_t(row[x]) * 0x010101);
            else
                d.rgb.push_back(uint32_t(row[x * 3]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3 + 2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return d;
}

// BMP, PCX and TGA through python3-pil, every file in one run: "mode width height hex-RGB".
std::map<std::string, Decoded> ReadWithPil(const std::vector<std::string>& paths)
{
    std::map<std::string, Decoded> found;
    std::string command = std::string(TIDE_PIL_PYTHON) +
                          " -c 'import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n"
                          " im = Image.open(p)\n"
                          " print(p, im.format, im.mode, im.width, im.height, im.convert(\"RGB\").tobytes().hex())'";
    // The shell needs each path quoted and the reply is split at white space, so a path must hold
    // neither a single quote nor a blank.
    for (const std::string& p : paths) command += " '" + p + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return found;
    std::string output;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    pclose(pipe);
    std::istringstream lines(output);
    std::string path, format, hex;
    Decoded d;
    // A file that Pillow cannot open ends the script, so it and those after it in the list are
    // missing from the map, and the caller takes an empty Decoded for them.
    while (lines >> path >> format >> d.mode >> d.width >> d.height >> hex) {
        d.mode = format + " " + d.mode;
        d.rgb.clear();
        for (std::size_t i = 0; i + 5 < hex.size(); i += 6) d.rgb.push_back(uint32_t(std::stoul(hex.substr(i, 6), nullptr, 16)));
        found[path] = d;
    }
    return found;
}

// The weights add up to 1000, so white stays 255, and the 500 rounds to nearest. 0xFF2010 gives
// (76245 + 18784 + 1824 + 500) / 1000 = 97.
uint8_t Luminance(uint32_t c)
{
    return uint8_t(((c >> 16) * 299 + ((c >> 8) & 0xFF) * 587 + (c & 0xFF) * 114 + 500) / 1000);
}

int Distance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

class PagePictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's files,
        // which TearDown would otherwise delete.
        dir_ = fs::path(::testing::TempDir()) / ("pagepicture-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Every format at every depth, in both pixel layouts and at odd sizes, read back by a reader
// that is not ours: the mode each depth gives, the size, and the pixels (exact where the format
// keeps them, near for JPEG).
TEST_F(PagePictureTest, EveryFormatAndDepthReadsBack)
{
    struct Case {
        int format;
        int depth;
        const char* mode; // as the reader names it
        int tolerance;    // largest difference per component; for JPEG, of the mean
    };
    // No image here has more than seven colours, so a palette holds them all and depth 8 can
    // demand exact pixels. GIF has only indexed pixels and reads as P at each depth; JPEG has no
    // one-bit form and reads as L.
    const Case cases[] = {
        {kPictureBmp, 24, "BMP RGB", 0}, {kPictureBmp, 8, "BMP P", 0},  {kPictureBmp, 1, "BMP 1", 0},
        {kPictureJpg, 24, "RGB", 8},     {kPictureJpg, 8, "L", 8},      {kPictureJpg, 1, "L", 8},
        {kPictureTif, 24, "RGB", 0},     {kPictureTif, 8, "P", 0},      {kPictureTif, 1, "1", 0},
        {kPicturePng, 24, "RGB", 0},     {kPicturePng, 8, "P", 0},      {kPicturePng, 1, "1", 0},
        {kPictureGif, 24, "P", 0},       {kPictureGif, 8, "P", 0},      {kPictureGif, 1, "P", 0},
        {kPicturePcx, 24, "PCX RGB", 0}, {kPicturePcx, 8, "PCX P", 0},  {kPicturePcx, 1, "PCX 1", 0},
        {kPictureTga, 24, "TGA RGB", 0}, {kPictureTga, 8, "TGA P", 0},  {kPictureTga, 1, "TGA L", 0},
    };
    // Wide enough for runs of more than 63 bytes; high bytes (0xC0 and more) in every plane.
    const std::vector<uint32_t> colours = {0xFF2010, 0x10C0F0, 0xFFFFFF, 0x000000, 0xC8C8C8, 0x4080FF, 0x30A050};
    // Widths of 1, 7, 13, 151 and 9 leave a partly filled last byte in every one-bit row. At one
    // byte each, 151 equal pixels take three PCX runs, as 63 + 63 = 126 falls short.
    const Image images[] = {Striped(1, 1, {0xC0FFEE}), Striped(7, 3, colours), Striped(13, 5, colours),
                            Striped(151, 2, {0xFFFFFF}), Striped(9, 4, {0xFAFAFA, 0xE0E0E0})};

    struct Written {
        const Case* c;
        const Image* image;
        std::string path;
    };
    std::vector<Written> written;
    std::vector<std::string> pilPaths;
    int serial = 0;
    for (const Case& c : cases)
        for (const Image& image : images)
            for (bool xrgb32 : {false, true}) {
                const Holder holder = Raster(image, xrgb32);
                const std::string path = (dir_ / ("p" + std::to_string(++serial) + PictureExtension(c.format))).string();
                SCOPED_TRACE(path);
                ASSERT_TRUE(WritePagePicture(holder.raster, c.format, c.depth, path));
                written.push_back({&c, &image, path});
                if (c.format == kPictureBmp || c.format == kPicturePcx || c.format == kPictureTga) pilPaths.push_back(path);
            }
    const std::map<std::string, Decoded> pil = ReadWithPil(pilPaths);
    for (const Written& w : written) {
        SCOPED_TRACE(w.path + " format " + std::to_string(w.c->format) + " depth " + std::to_string(w.c->depth) +
                     " " + std::to_string(w.image->width) + "x" + std::to_string(w.image->height));
        Decoded d;
        switch (w.c->format) {
        case kPictureJpg: d = ReadJpeg(w.path); break;
        case kPictureTif: d = ReadTiff(w.path); break;
        case kPicturePng: d = ReadPng(w.path); break;
        case kPictureGif: d = ReadGif(w.path); break;
        default: d = pil.count(w.path) ? pil.at(w.path) : Decoded{}; break;
        }
        EXPECT_EQ(d.mode, w.c->mode);
        // Size and pixel count are asserted, not just expected, since the loop below indexes both
        // pixel lists with one counter.
        ASSERT_EQ(d.width, w.image->width);
        ASSERT_EQ(d.height, w.image->height);
        ASSERT_EQ(d.rgb.size(), w.image->pixels.size());
        // python3-pil unpacks a PCX line of three planes as if no plane had the even padding.
        if (w.c->format == kPicturePcx && w.c->depth == 24 && w.image->width % 2) continue;
        int worst = 0;
        std::array<int64_t, 3> sums{}, expectedSums{};
        for (std::size_t i = 0; i < d.rgb.size(); ++i) {
            uint32_t expected = w.image->pixels[i];
            // One-bit output is judged against a cut at half brightness without dithering:
            // 0xFF2010 with luminance 97 must come back black, 0x10C0F0 with 145 white.
            if (w.c->depth == 1) expected = Luminance(expected) >= 128 ? 0xFFFFFF : 0;
            if (w.c->depth == 8 && w.c->format == kPictureJpg) expected = Luminance(expected) * 0x010101u;
            worst = std::max(worst, Distance(d.rgb[i], expected));
            // The sums serve only JPEG: the gap between them is divided by the pixel count,
            // rounding down, so for 13x5 pixels a gap of 584 still passes (8) and 585 fails (9).
            for (std::size_t c = 0; c < 3; ++c) {
                sums[c] += (d.rgb[i] >> (16 - 8 * c)) & 0xFF;
                expectedSums[c] += (expected >> (16 - 8 * c)) & 0xFF;
            }
        }
        if (w.c->format != kPictureJpg) {
            EXPECT_LE(worst, w.c->tolerance);
            continue;
        }
        // JPEG rings around sharp edges but keeps each block's mean.
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(sums[c] - expectedSums[c]) / int64_t(d.rgb.size()), w.c->tolerance);
    }
}

TEST_F(PagePictureTest, RefusalsLeaveNoFile)
{
    // A width of 5 needs 15 bytes per row at three per pixel; the stride here is 20, and the 14
    // set below is the largest that is too short.
    const Holder good = Raster(Striped(5, 5, {0x123456}), false);
    const std::string path = (dir_ / "x.png").string();
    struct Case {
        const char* name;
        RgbRaster raster;
        int format;
        int depth;
        std::string path;
    };
    RgbRaster empty = good.raster;
    empty.width = 0;
    RgbRaster shortRows = good.raster;
    shortRows.stride = 14;
    const Case cases[] = {
        {"format 0", good.raster, 0, 24, path},
        {"format 8", good.raster, 8, 24, path},
        {"depth 4", good.raster, kPicturePng, 4, path},
        {"depth 32", good.raster, kPictureBmp, 32, path},
        {"empty raster", empty, kPicturePng, 24, path},
        {"rows shorter than the width", shortRows, kPicturePng, 24, path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WritePagePicture(c.raster, c.format, c.depth, c.path));
        EXPECT_FALSE(fs::exists(c.path));
    }
    for (int format = kPictureBmp; format <= kPictureTga; ++format) {
        SCOPED_TRACE(format);
        // The directory is never created, so each writer must report that it could not open its
        // file rather than claim success.
        const std::string unwritable = (dir_ / "missing" / (std::string("x") + PictureExtension(format))).string();
        EXPECT_FALSE(WritePagePicture(good.raster, format, 24, unwritable));
        EXPECT_FALSE(fs::exists(unwritable));
    }
    // An unknown format gives an empty string, not a null pointer, so callers can append the
    // result as it is.
    EXPECT_STREQ(PictureExtension(0), "");
    EXPECT_STREQ(PictureExtension(3), ".tif");
}

} // namespace
} // namespace pagerender
