#pragma once
// A palette of at most 256 colours made from a page, and the index of each colour in it. A page
// with 256 colours or fewer keeps them exactly; one with more is cut down by median cut over
// colours of 5 bits a component, each then mapped to its nearest palette entry. Throws nothing
// but std::bad_alloc.
#include "standins/pagerender/writers/PagePicture.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pagerender {

// 0xRRGGBB of pixel x of `row`, a row of `raster`.
inline uint32_t PixelAt(const RgbRaster& raster, const uint8_t* row, int x)
{
    if (raster.xrgb32) return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    const uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

class PagePalette {
public:
    explicit PagePalette(const RgbRaster& raster);

    const std::vector<uint32_t>& Colours() const { return colours_; }
    uint8_t IndexOf(uint32_t rgb) const;

private:
    void MedianCut(const RgbRaster& raster);

    std::vector<uint32_t> colours_;
    std::unordered_map<uint32_t, uint8_t> exact_; // when every colour fits
    std::vector<uint8_t> binIndex_;               // else: per 15-bit colour
};

} // namespace pagerender
