#include "platform/gp/JpegFile.h"

#include "platform/gp/Targets.h"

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

// Fills row y of the picture, `components` bytes a pixel.
using RowSource = std::function<void(int y, uint8_t* out)>;

// Everything the encoder allocates lives in the compressor and the buffers below, so a jump out
// of libjpeg leaks nothing once jpeg_destroy_compress runs.
bool Encode(int width, int height, int components, const RowSource& source, int quality, unsigned char** out,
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
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        source(static_cast<int>(info.next_scanline), row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

std::vector<uint8_t> EncodeRows(int width, int height, int components, const RowSource& source, int quality)
{
    std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(components));
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(width, height, components, source, quality, &out, &size, row);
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

std::vector<uint8_t> EncodeJpeg(const RasterTarget& raster, int quality)
{
    if (!raster.IsValid()) return {};
    const uint8_t* data = raster.Data();
    const int stride = raster.Stride();
    const int width = raster.Width();
    return EncodeRows(width, raster.Height(), 3, [&](int y, uint8_t* row) {
        // Cairo keeps 0x00RRGGBB words in native order.
        const auto* pixels = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[x];
            row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(p);
        }
    }, quality);
}

bool WriteJpeg(const RasterTarget& raster, const std::string& fileName, int quality)
{
    return WriteBytes(EncodeJpeg(raster, quality), fileName);
}

bool WriteJpeg(const platform::PictureRows& picture, const std::string& fileName, int quality)
{
    if (picture.Empty() || (picture.kind != platform::PixelKind::kRgb && picture.kind != platform::PixelKind::kGrey))
        return false;
    const int components = picture.kind == platform::PixelKind::kRgb ? 3 : 1;
    return WriteBytes(EncodeRows(picture.width, picture.height, components,
                                 [&](int y, uint8_t* row) { picture.Row(y, row); }, quality),
                      fileName);
}

} // namespace gp
