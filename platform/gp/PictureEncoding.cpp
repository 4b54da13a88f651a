#include "platform/gp/PictureEncoding.h"

#include "platform/gp/JpegFile.h"
#include "platform/gp/PngFile.h"
#include "platform/gp/RasterRows.h"
#include "platform/picture/BmpWriter.h"

#include <cstddef>

namespace gp {
namespace {

class SnappedRows : public RasterRows {
public:
    using RasterRows::RasterRows;

    void Row(int y, uint8_t* out) const override
    {
        RasterRows::Row(y, out);
        for (std::size_t i = 0; i < RowBytes(); i += 3)
            if (out[i] == 255 && out[i + 2] == 255 && out[i + 1] >= 245)
                out[i + 1] = 255;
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
