#include "platform/gp/JpegFile.h"

#include "platform/gp/RasterRows.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <jpeglib.h>

namespace gp {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void Silent(j_common_ptr) {}

struct Frame {
    int width, height, components;
    J_COLOR_SPACE space;
};

// Everything the encoder allocates lives in the compressor and the buffers below, so a jump out
// of libjpeg leaks nothing once jpeg_destroy_compress runs; this function holds no C++ object
// that the jump could skip (`fill` lives in the caller's frame).
bool Encode(const Frame& frame, const std::function<void(int, uint8_t*)>& fill, int quality, unsigned char** out,
            unsigned long* size, uint8_t* row)
{
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = Silent;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(frame.width);
    info.image_height = static_cast<JDIMENSION>(frame.height);
    info.input_components = frame.components;
    info.in_color_space = frame.space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        fill(static_cast<int>(info.next_scanline), row);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

std::vector<uint8_t> EncodeFrame(const Frame& frame, const std::function<void(int, uint8_t*)>& fill, int quality,
                                 size_t rowBytes)
{
    // Words, so that a row may be filled as words as well as bytes.
    std::vector<uint32_t> row((rowBytes + 3) / 4);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(frame, fill, quality, &out, &size, reinterpret_cast<uint8_t*>(row.data()));
    std::vector<uint8_t> bytes;
    if (ok && out) bytes.assign(out, out + size);
    std::free(out);
    return bytes;
}

bool WriteBytes(const std::vector<uint8_t>& bytes, const std::string& fileName)
{
    if (bytes.empty()) return false;
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::remove(fileName.c_str());
        return false;
    }
    return true;
}

} // namespace

std::vector<uint8_t> EncodeJpeg(const platform::PictureRows& picture, int quality)
{
    if (picture.Empty() || (picture.kind != platform::PixelKind::kRgb && picture.kind != platform::PixelKind::kGrey))
        return {};
    const bool rgb = picture.kind == platform::PixelKind::kRgb;
    return EncodeFrame({picture.width, picture.height, rgb ? 3 : 1, rgb ? JCS_RGB : JCS_GRAYSCALE},
                       [&](int y, uint8_t* out) { picture.Row(y, out); }, quality, picture.RowBytes());
}

std::vector<uint8_t> EncodeJpegWords(int width, int height, int quality, const WordRowSource& row)
{
    if (width < 1 || height < 1)
        return {};
    // The encoder reads the words' bytes in memory order, the unused byte last or first; it
    // converts them to luminance and chroma as it does R, G, B bytes.
    const J_COLOR_SPACE space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    return EncodeFrame({width, height, 4, space},
                       [&](int y, uint8_t* out) { row(y, reinterpret_cast<uint32_t*>(out)); }, quality,
                       size_t(width) * 4);
}

std::vector<uint8_t> EncodeJpeg(const RasterTarget& raster, int quality)
{
    if (!raster.IsValid()) return {};
    return EncodeJpeg(RasterRows(raster), quality);
}

bool WriteJpeg(const RasterTarget& raster, const std::string& fileName, int quality)
{
    return WriteBytes(EncodeJpeg(raster, quality), fileName);
}

bool WriteJpeg(const platform::PictureRows& picture, const std::string& fileName, int quality)
{
    return WriteBytes(EncodeJpeg(picture, quality), fileName);
}

} // namespace gp
