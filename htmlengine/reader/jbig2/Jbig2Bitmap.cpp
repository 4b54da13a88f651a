#include "htmlengine/reader/jbig2/Jbig2Bitmap.h"

#include <algorithm>
#include <cstring>

uint64_t Jbig2Bitmap::DataBytes(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return 0;
    int64_t bytesPerRow = (width + 7) / 8;
    if (height >= 0x7FFFFFFE / bytesPerRow)
        return 0;
    return static_cast<uint64_t>(height * bytesPerRow + 1);
}

Jbig2Bitmap::Jbig2Bitmap(int64_t w, int64_t h, bool withData) : Jbig2Segment(0)
{
    width = static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
    height = static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
    uint64_t bytes = DataBytes(w, h);
    if (bytes == 0 || !withData)
        return;
    bytesPerRow = (width + 7) / 8;
    data.assign(static_cast<size_t>(bytes), 0);
}

void Jbig2Bitmap::Clear()
{
    std::fill(data.begin(), data.end(), 0);
}

void Jbig2Bitmap::Fill()
{
    if (data.empty())
        return;
    std::fill(data.begin(), data.end() - 1, 0xFF);
}

std::unique_ptr<Jbig2Bitmap> Jbig2Bitmap::Slice(int64_t x, int64_t y, int64_t w, int64_t h) const
{
    auto slice = std::make_unique<Jbig2Bitmap>(w, h);
    if (!slice->HasData() || data.empty())
        return slice;
    for (int32_t row = 0; row < slice->height; ++row) {
        if (y + row < 0 || y + row >= height)
            continue;
        for (int32_t column = 0; column < slice->width; ++column)
            if (GetPixel(x + column, y + row))
                slice->SetPixel(column, row, 1);
    }
    return slice;
}

bool Jbig2Bitmap::Grow(int64_t newHeight, int pixel)
{
    if (newHeight <= height)
        return true;
    uint64_t bytes = DataBytes(width, newHeight);
    if (bytes == 0 || data.empty())
        return false;
    size_t oldBytes = static_cast<size_t>(height) * bytesPerRow;
    data.resize(static_cast<size_t>(bytes), 0);
    std::fill(data.begin() + static_cast<ptrdiff_t>(oldBytes), data.end() - 1, pixel ? 0xFF : 0x00);
    data.back() = 0;
    height = static_cast<int32_t>(newHeight);
    return true;
}

void Jbig2Bitmap::Combine(const Jbig2Bitmap& source, int64_t x, int64_t y, int op)
{
    if (data.empty() || source.data.empty() || op < 0 || op > 4)
        return;
    int64_t firstColumn = std::max<int64_t>(0, -x);
    int64_t lastColumn = std::min<int64_t>(source.width, width - x);  // exclusive
    int64_t firstRow = std::max<int64_t>(0, -y);
    int64_t lastRow = std::min<int64_t>(source.height, height - y);
    if (firstColumn >= lastColumn || firstRow >= lastRow)
        return;
    for (int64_t row = firstRow; row < lastRow; ++row) {
        const uint8_t* from = source.Row(static_cast<int32_t>(row));
        uint8_t* to = Row(static_cast<int32_t>(y + row));
        for (int64_t column = firstColumn; column < lastColumn; ++column) {
            int s = (from[column >> 3] >> (7 - (column & 7))) & 1;
            int64_t dx = x + column;
            uint8_t& byte = to[dx >> 3];
            int shift = 7 - static_cast<int>(dx & 7);
            int d = (byte >> shift) & 1;
            int r;
            switch (op) {
            case 0: r = d | s; break;
            case 1: r = d & s; break;
            case 2: r = d ^ s; break;
            case 3: r = !(d ^ s); break;
            default: r = s; break;
            }
            if (r != d)
                byte ^= static_cast<uint8_t>(1 << shift);
        }
    }
}
