/*
 * Holds bi-level pixels packed eight to a byte, leftmost in the high bit, and does the bulk work
 * on them: allocating, filling, cutting out, extending downwards and merging. One size function
 * decides both whether pixels are allocated and how many bytes they take, so construction and
 * growth keep to the same limits. An empty data vector marks a bitmap without pixels.
 */
#include "htmlengine/reader/jbig2/Jbig2Bitmap.h"

#include <algorithm>
#include <cstring>

uint64_t Jbig2Bitmap::DataBytes(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return 0;
    int64_t bytesPerRow = (width + 7) / 8;
    // Dividing the limit avoids a large product and keeps the total below 2^31, guard included.
    // Ten pixels by three rows give 2 bytes a row and 3 * 2 + 1 = 7 bytes.
    if (height >= 0x7FFFFFFE / bytesPerRow)
        return 0;
    return static_cast<uint64_t>(height * bytesPerRow + 1);
}

Jbig2Bitmap::Jbig2Bitmap(int64_t w, int64_t h, bool withData) : Jbig2Segment(0)
{
    width = static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
    height = static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
    // The sizes are judged as passed, not as clamped above, so a width beyond 32 bits is refused
    // instead of passing as INT32_MAX. bytesPerRow stays 0 when no pixels are made.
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
    // Stops before the guard byte, which must stay 0. The padding bits at the end of each row
    // become 1 as well.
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
    // The old guard byte becomes the first byte of the new rows, so the fill starts on it. Width
    // 10 growing from 3 to 5 rows goes from 7 to 11 bytes: 6 to 9 are filled and 10 is the new
    // guard.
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
    // A byte of the destination at a time: the source bits that land in it are gathered from
    // two source bytes, and a mask keeps the columns the source covers.
    const int64_t destFirst = x + firstColumn;
    const int64_t destLast = x + lastColumn;  // exclusive
    for (int64_t row = firstRow; row < lastRow; ++row) {
        const uint8_t* from = source.Row(static_cast<int32_t>(row));
        uint8_t* to = Row(static_cast<int32_t>(y + row));
        auto sourceByte = [&](int64_t index) -> uint32_t {
            return index >= 0 && index < source.bytesPerRow ? from[index] : 0;
        };
        for (int64_t j = destFirst >> 3; j <= (destLast - 1) >> 3; ++j) {
            const int64_t offset = 8 * j - x;  // source column of the byte's first pixel
            // Rounds down for negative offsets too, which keeps shift within 0 to 7. With x = 3
            // and j = 0, offset is -3, index -1 and shift 5, so bits is source byte 0 moved right
            // by 3 and the mask is 0x1F.
            const int64_t index = offset >= 0 ? offset / 8 : -((-offset + 7) / 8);
            const int shift = static_cast<int>(offset - 8 * index);
            const uint32_t bits = (((sourceByte(index) << 8) | sourceByte(index + 1)) >> (8 - shift)) & 0xFF;
            uint32_t mask = 0xFF;
            if (8 * j < destFirst)
                mask &= 0xFFu >> (destFirst - 8 * j);
            if (8 * j + 8 > destLast)
                mask &= (0xFFu << (8 * j + 8 - destLast)) & 0xFF;
            const uint32_t d = to[j];
            uint32_t r;
            switch (op) {
            case 0: r = d | (bits & mask); break;
            // Columns outside the mask are set to 1 here, because AND with 0 would erase
            // destination pixels the source does not cover.
            case 1: r = d & (bits | ~mask); break;
            case 2: r = d ^ (bits & mask); break;
            case 3: r = d ^ (~bits & mask); break;
            default: r = (d & ~mask) | (bits & mask); break;
            }
            to[j] = static_cast<uint8_t>(r);
        }
    }
}
