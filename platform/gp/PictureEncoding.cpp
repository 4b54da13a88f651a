#include "platform/gp/PictureEncoding.h"

#include "platform/gp/JpegFile.h"
#include "platform/gp/PngFile.h"
#include "platform/gp/RasterRows.h"
#include "platform/picture/BmpWriter.h"

#include <cstddef>
#include <cstring>

namespace gp {
namespace {

// A near-white green on full red and blue reads as white in the compressed pictures.
uint32_t Snapped(uint32_t p)
{
    return (p & 0xFF00FFu) == 0xFF00FFu && (p & 0xFF00u) >= 0xF500u ? p | 0xFF00u : p;
}

class SnappedRows : public RasterRows {
public:
    using RasterRows::RasterRows;

    // Unpacked and snapped in one pass: a picture's rows are read once for every encoding.
    void Row(int y, uint8_t* out) const override
    {
        const uint32_t* pixels = Words(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const uint32_t p = Snapped(pixels[x]);
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
        }
    }
};

} // namespace

std::vector<uint8_t> EncodeBitmapImage(const RasterTarget& raster, int quality, PictureKind kind)
{
    if (!raster.IsValid()) return {};
    if (kind == PictureKind::Png)
        return EncodePng(SnappedRows(raster));
    // The encoder reads the raster's words as they are, but for the snapped pixels.
    const uint8_t* data = raster.Data();
    const int stride = raster.Stride(), width = raster.Width();
    return EncodeJpegWords(width, raster.Height(), quality, [&](int y, uint32_t* out) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        int x = 0;
        // Four pixels at a time: the compiler is left no choice but to snap them side by side.
        using Four = uint32_t __attribute__((vector_size(16)));
        for (; x + 4 <= width; x += 4) {
            Four p;
            std::memcpy(&p, pixels + x, sizeof p);
            const Four snap = Four((p & 0xFF00FFu) == 0xFF00FFu) & Four((p & 0xFF00u) >= 0xF500u);
            p |= snap & 0xFF00u;
            std::memcpy(out + x, &p, sizeof p);
        }
        for (; x < width; ++x)
            out[x] = Snapped(pixels[x]);
    });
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
