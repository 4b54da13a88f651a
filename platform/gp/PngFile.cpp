/*
 * Encodes rows of pixels as a PNG through libpng, into a file or into a byte vector. Both public
 * functions first check the picture and build its palette, then allocate the row buffer and run
 * one shared encoder that differs only in its write and flush callbacks. A libpng error, including
 * one raised by a callback, jumps back into that encoder, which frees libpng's structures and
 * answers false.
 */
#include "platform/gp/PngFile.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <png.h>

namespace gp {

namespace {

void SilentPng(png_structp, png_const_charp) {}

[[noreturn]] void OnPngError(png_structp png, png_const_charp)
{
    // libpng requires its error handler not to return, so this jumps to the setjmp in EncodePng.
    png_longjmp(png, 1);
}

void WriteToFile(png_structp png, png_bytep data, size_t size)
{
    // A short write, as on a full disk, becomes a libpng error and so ends the encoding.
    if (std::fwrite(data, 1, size, static_cast<std::FILE*>(png_get_io_ptr(png))) != size)
        png_error(png, "Write Error");
}

void FlushFile(png_structp png) { std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))); }

void WriteToMemory(png_structp png, png_bytep data, size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        out->insert(out->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    // The jump out of libpng happens here, past the handler, where no C++ object is alive.
    if (!grown)
        png_error(png, "Write Error");
}

void FlushNothing(png_structp) {}

// Everything libpng allocates lives in `png` and `info`, and the row in the caller, so a jump
// out of libpng leaks nothing once png_destroy_write_struct runs; this function holds no C++
// object that a jump could skip.
bool EncodePng(const platform::PictureRows& picture, void* io, png_rw_ptr write, png_flush_ptr flush,
            std::vector<uint8_t>& row, std::vector<png_color>& colours)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, SilentPng);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Errors from here on land in this branch. png and info are set before the setjmp and not
    // changed until they are destroyed, so their values still hold after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, io, write, flush);
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    switch (picture.kind) {
    case platform::PixelKind::kRgb: break;
    case platform::PixelKind::kGrey: colourType = PNG_COLOR_TYPE_GRAY; break;
    case platform::PixelKind::kBlackWhite:
        colourType = PNG_COLOR_TYPE_GRAY;
        // No packing is requested from libpng, so Row must deliver these rows already packed,
        // eight pixels to a byte.
        bitDepth = 1;
        break;
    case platform::PixelKind::kIndexed: colourType = PNG_COLOR_TYPE_PALETTE; break;
    }
    // The header comes before the palette because libpng checks the palette against the colour
    // type and bit depth.
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture.kind == platform::PixelKind::kIndexed)
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        picture.Row(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The palette in libpng's form; false when the picture cannot be a PNG.
bool Prepare(const platform::PictureRows& picture, std::vector<png_color>& colours)
{
    if (picture.Empty()) return false;
    if (picture.kind == platform::PixelKind::kIndexed) {
        // Eight-bit indices reach at most 256 entries, and a PNG palette cannot be empty.
        if (picture.palette.empty() || picture.palette.size() > 256) return false;
        // Entries hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000 becomes
        // 255, 128, 0. Higher bits are dropped.
        for (uint32_t c : picture.palette)
            colours.push_back(png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                                        static_cast<png_byte>(c)});
    }
    return true;
}

} // namespace

bool WritePng(const platform::PictureRows& picture, const std::string& fileName)
{
    std::vector<png_color> colours;
    // Checked before the file is opened, so an unusable picture does not truncate an existing
    // file.
    if (!Prepare(picture, colours)) return false;
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return false;
    std::vector<uint8_t> row(picture.RowBytes());
    bool ok = EncodePng(picture, file, WriteToFile, FlushFile, row, colours);
    // fclose stands first so that the file is closed even after a failed encoding; its result
    // counts because buffered data may only fail to be written then.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(fileName.c_str());
    return ok;
}

std::vector<uint8_t> EncodePng(const platform::PictureRows& picture)
{
    std::vector<png_color> colours;
    if (!Prepare(picture, colours)) return {};
    std::vector<uint8_t> row(picture.RowBytes());
    std::vector<uint8_t> bytes;
    // Bytes gathered before a failure are dropped, so a caller gets a complete PNG or nothing.
    if (!EncodePng(picture, &bytes, WriteToMemory, FlushNothing, row, colours)) return {};
    return bytes;
}

} // namespace gp
