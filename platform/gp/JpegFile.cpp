#include "platform/gp/JpegFile.h"

#include "platform/gp/Targets.h"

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
// of libjpeg leaks nothing once jpeg_destroy_compress runs.
bool Encode(const RasterTarget& raster, int quality, unsigned char** out, unsigned long* size,
            std::vector<uint8_t>& row)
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
    info.image_width = static_cast<JDIMENSION>(raster.Width());
    info.image_height = static_cast<JDIMENSION>(raster.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const uint8_t* data = raster.Data();
    const int stride = raster.Stride();
    while (info.next_scanline < info.image_height) {
        // Cairo keeps 0x00RRGGBB words in native order.
        const auto* pixels = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(info.next_scanline) * stride);
        for (int x = 0; x < raster.Width(); ++x) {
            const uint32_t p = pixels[x];
            row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::vector<uint8_t> EncodeJpeg(const RasterTarget& raster, int quality)
{
    if (!raster.IsValid()) return {};
    std::vector<uint8_t> row(static_cast<size_t>(raster.Width()) * 3);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(raster, quality, &out, &size, row);
    std::vector<uint8_t> bytes;
    if (ok && out) bytes.assign(out, out + size);
    std::free(out);
    return bytes;
}

bool WriteJpeg(const RasterTarget& raster, const std::string& fileName, int quality)
{
    const std::vector<uint8_t> bytes = EncodeJpeg(raster, quality);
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

} // namespace gp
