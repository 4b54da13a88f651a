#include "platform/gp/JpegFile.h"

#include "platform/gp/RasterRows.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>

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

// Everything the encoder allocates lives in the compressor and the buffers below, so a jump out
// of libjpeg leaks nothing once jpeg_destroy_compress runs; this function holds no C++ object
// that the jump could skip.
bool Encode(const platform::PictureRows& picture, int components, int quality, unsigned char** out,
            unsigned long* size, std::vector<uint8_t>& row)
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
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        picture.Row(static_cast<int>(info.next_scanline), row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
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
    const int components = picture.kind == platform::PixelKind::kRgb ? 3 : 1;
    std::vector<uint8_t> row(picture.RowBytes());
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(picture, components, quality, &out, &size, row);
    std::vector<uint8_t> bytes;
    if (ok && out) bytes.assign(out, out + size);
    std::free(out);
    return bytes;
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
