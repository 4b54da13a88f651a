#pragma once
// A picture that the file writers read row by row, in any order, so that a converted copy of a
// whole page never has to exist. Rows are packed: three bytes (R, G, B) a pixel for kRgb, one
// byte for kGrey and kIndexed (an index into `palette`), one bit for kBlackWhite (first pixel
// in the high bit, a set bit white; the last byte's spare bits are 0).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

enum class PixelKind { kRgb, kGrey, kIndexed, kBlackWhite };

class PictureRows {
public:
    PictureRows(int width, int height, PixelKind kind) : width(width), height(height), kind(kind) {}
    virtual ~PictureRows() = default;

    std::size_t RowBytes() const
    {
        const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
        switch (kind) {
        case PixelKind::kRgb: return w * 3;
        case PixelKind::kBlackWhite: return (w + 7) / 8;
        default: return w;
        }
    }
    bool Empty() const { return width < 1 || height < 1; }
    // Fills RowBytes() bytes of row y (0 at the top).
    virtual void Row(int y, uint8_t* out) const = 0;

    int width;
    int height;
    PixelKind kind;
    std::vector<uint32_t> palette; // 0xRRGGBB, at most 256, for kIndexed
};

// The rows held in memory, one after another.
class PictureBuffer : public PictureRows {
public:
    PictureBuffer(int width, int height, PixelKind kind)
        : PictureRows(width, height, kind), pixels(RowBytes() * static_cast<std::size_t>(height > 0 ? height : 0))
    {
    }
    uint8_t* MutableRow(int y) { return pixels.data() + RowBytes() * static_cast<std::size_t>(y); }
    void Row(int y, uint8_t* out) const override
    {
        const std::size_t n = RowBytes();
        const uint8_t* row = pixels.data() + n * static_cast<std::size_t>(y);
        for (std::size_t i = 0; i < n; ++i) out[i] = row[i];
    }

    std::vector<uint8_t> pixels;
};

} // namespace platform
