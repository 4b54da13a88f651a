#pragma once
// A raster target's pixels read as picture rows (R, G, B a pixel, top row first), for the
// picture writers; the target must outlive the rows and stay unchanged while they are read.
#include "platform/gp/Targets.h"
#include "platform/picture/PictureRows.h"

#include <cstddef>

namespace gp {

class RasterRows : public platform::PictureRows {
public:
    explicit RasterRows(const RasterTarget& raster)
        : PictureRows(raster.IsValid() ? raster.Width() : 0, raster.IsValid() ? raster.Height() : 0,
                      platform::PixelKind::kRgb),
          data_(raster.Data()), stride_(raster.Stride())
    {
    }

    void Row(int y, uint8_t* out) const override
    {
        const uint32_t* pixels = Words(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[x];
            out[static_cast<std::size_t>(x) * 3] = static_cast<uint8_t>(p >> 16);
            out[static_cast<std::size_t>(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
            out[static_cast<std::size_t>(x) * 3 + 2] = static_cast<uint8_t>(p);
        }
    }

protected:
    // Row y as cairo keeps it: 0x00RRGGBB words in native order.
    const uint32_t* Words(int y) const
    {
        return reinterpret_cast<const uint32_t*>(data_ + static_cast<std::ptrdiff_t>(y) * stride_);
    }

private:
    const uint8_t* data_;
    int stride_;
};

} // namespace gp
