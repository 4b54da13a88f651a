#include "platform/gp/PictureEncoding.h"

#include "platform/gp/JpegFile.h"
#include "platform/gp/PngFile.h"
#include "platform/gp/RasterRows.h"
#include "platform/picture/BmpWriter.h"

namespace gp {
namespace {

class SnappedRows : public RasterRows {
public:
    using RasterRows::RasterRows;

    // Unpacked and snapped in one pass: a picture's rows are read once for every encoding.
    void Row(int y, uint8_t* out) const override
    {
        const uint32_t* pixels = Words(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const uint32_t p = pixels[x];
            const auto red = static_cast<uint8_t>(p >> 16), blue = static_cast<uint8_t>(p);
            auto green = static_cast<uint8_t>(p >> 8);
            if (red == 255 && blue == 255 && green >= 245)
                green = 255;
            out[0] = red;
            out[1] = green;
            out[2] = blue;
        }
    }
};

} // namespace

std::vector<uint8_t> EncodeBitmapImage(const RasterTarget& raster, int quality, PictureKind kind)
{
    if (!raster.IsValid()) return {};
    const SnappedRows rows(raster);
    return kind == PictureKind::Png ? EncodePng(rows) : EncodeJpeg(rows, quality);
}

std::vector<uint8_t> EncodeBitmapAsDib(const RasterTarget& raster)
{
    if (!raster.IsValid()) return {};
    return platform::EncodeDib(RasterRows(raster));
}

std::vector<uint8_t> EncodeBitmapAsBmp(const RasterTarget& raster)
{
    if (!raster.IsValid()) return {};
    return platform::EncodeBmp(RasterRows(raster));
}

} // namespace gp
