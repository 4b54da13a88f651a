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

class SnappedRows : public platform::PictureRows {
public:
    SnappedRows(int width, int height, const WordRowSource& rows)
        : PictureRows(width, height, platform::PixelKind::kRgb), rows_(rows), words_(size_t(width))
    {
    }

    // Unpacked and snapped in one pass: a picture's rows are read once for every encoding.
    void Row(int y, uint8_t* out) const override
    {
        rows_(y, words_.data());
        for (const uint32_t word : words_) {
            const uint32_t p = Snapped(word);
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            out += 3;
        }
    }

private:
    const WordRowSource& rows_;
    mutable std::vector<uint32_t> words_;
};

// Four pixels at a time: the compiler is left no choice but to snap them side by side.
void SnapRow(uint32_t* words, int width)
{
    int x = 0;
    using Four = uint32_t __attribute__((vector_size(16)));
    for (; x + 4 <= width; x += 4) {
        Four p;
        std::memcpy(&p, words + x, sizeof p);
        const Four snap = Four((p & 0xFF00FFu) == 0xFF00FFu) & Four((p & 0xFF00u) >= 0xF500u);
        p |= snap & 0xFF00u;
        std::memcpy(words + x, &p, sizeof p);
    }
    for (; x < width; ++x)
        words[x] = Snapped(words[x]);
}

} // namespace

std::vector<uint8_t> EncodeWordImage(int width, int height, const WordRowSource& rows, int quality, PictureKind kind)
{
    if (width < 1 || height < 1) return {};
    if (kind == PictureKind::Png)
        return EncodePng(SnappedRows(width, height, rows));
    // The encoder reads the words as they are, once snapped.
    return EncodeJpegWords(width, height, quality, [&](int y, uint32_t* out) {
        rows(y, out);
        SnapRow(out, width);
    });
}

std::vector<uint8_t> EncodeBitmapImage(const RasterTarget& raster, int quality, PictureKind kind)
{
    if (!raster.IsValid()) return {};
    const uint8_t* data = raster.Data();
    const int stride = raster.Stride(), width = raster.Width();
    return EncodeWordImage(width, raster.Height(), [&](int y, uint32_t* out) {
        std::memcpy(out, data + static_cast<std::ptrdiff_t>(y) * stride, size_t(width) * 4);
    }, quality, kind);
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
