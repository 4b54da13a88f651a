#include "engine/reader/filters/Predictors.h"

#include "engine/reader/CosStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

int ReadSample(const void* row, int bits, int index)
{
    if (index < 0)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(row);
    if (bits == 8)
        return bytes[index];
    if (bits == 16)
        return (bytes[2 * index] << 8) | bytes[2 * index + 1];
    int64_t bit = static_cast<int64_t>(index) * bits;
    int value = 0;
    for (int k = 0; k < bits; ++k, ++bit)
        value = (value << 1) | ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1);
    return value;
}

void WriteSample(void* row, int bits, int index, int value)
{
    if (index < 0)
        return;
    auto* bytes = static_cast<uint8_t*>(row);
    if (bits == 8) {
        bytes[index] = static_cast<uint8_t>(value);
        return;
    }
    if (bits == 16) {
        bytes[2 * index] = static_cast<uint8_t>(value >> 8);
        bytes[2 * index + 1] = static_cast<uint8_t>(value);
        return;
    }
    int64_t bit = static_cast<int64_t>(index) * bits;
    for (int k = bits - 1; k >= 0; --k, ++bit) {
        uint8_t mask = static_cast<uint8_t>(0x80 >> (bit & 7));
        if ((value >> k) & 1)
            bytes[bit >> 3] |= mask;
        else
            bytes[bit >> 3] &= static_cast<uint8_t>(~mask);
    }
}

int PaethPredictor(int left, int above, int upperLeft)
{
    int p = left + above - upperLeft;
    int pa = std::abs(p - left), pb = std::abs(p - above), pc = std::abs(p - upperLeft);
    if (pa <= pb && pa <= pc)
        return left;
    if (pb <= pc)
        return above;
    return upperLeft;
}

namespace {

// Row geometry from values the file states; products are taken in 64 bits and bounded so
// that no row size can overflow.
struct RowShape {
    int64_t rowBytes;
    int64_t pixelBytes;
};

RowShape ShapeOf(const PredictorParams& p)
{
    if (p.columns <= 0 || p.colors <= 0 || p.bitsPerComponent <= 0 || p.columns > (1 << 24) ||
        p.colors > 256 || p.bitsPerComponent > 32)
        throw std::runtime_error("invalid predictor parameters");
    int64_t bitsPerPixel = static_cast<int64_t>(p.bitsPerComponent) * p.colors;
    return {(bitsPerPixel * p.columns + 7) / 8, (bitsPerPixel + 7) / 8};
}

// Undone in place: a row's result starts before its own filtered bytes and after the rows
// above, so every byte is read before it is overwritten.
void UndoPng(std::vector<char>& data, const PredictorParams& params)
{
    RowShape shape = ShapeOf(params);
    int64_t r = shape.rowBytes, b = shape.pixelBytes;
    int64_t rows = static_cast<int64_t>(data.size()) / (r + 1);
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    // A bad row type leaves the data as it was.
    for (int64_t row = 0; row < rows; ++row)
        if (bytes[row * (r + 1)] > 4)
            throw CosStream::UnknownPredictor(bytes[row * (r + 1)] + 10);
    // Each row type has its own loop: one switch per byte cost more than the sums. A row's
    // result lies before its filtered bytes, so reading and writing forward stays in place.
    for (int64_t row = 0; row < rows; ++row) {
        const uint8_t* in = bytes + row * (r + 1) + 1;
        uint8_t* cur = bytes + row * r;
        const uint8_t* prev = row > 0 ? cur - r : nullptr;
        const int type = in[-1];
        const int64_t first = std::min(b, r);  // bytes with no left neighbour
        switch (type) {
        case 0:
            std::copy(in, in + r, cur);
            break;
        case 1:
            std::copy(in, in + first, cur);
            for (int64_t i = first; i < r; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + cur[i - b]);
            break;
        case 2:
            if (!prev)
                std::copy(in, in + r, cur);
            else
                for (int64_t i = 0; i < r; ++i)
                    cur[i] = static_cast<uint8_t>(in[i] + prev[i]);
            break;
        case 3:
            for (int64_t i = 0; i < first; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + (prev ? prev[i] : 0) / 2);
            for (int64_t i = first; i < r; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + (cur[i - b] + (prev ? prev[i] : 0)) / 2);
            break;
        default:
            if (!prev) {
                // Above and upper left read as zero: the left neighbour is always chosen.
                std::copy(in, in + first, cur);
                for (int64_t i = first; i < r; ++i)
                    cur[i] = static_cast<uint8_t>(in[i] + cur[i - b]);
                break;
            }
            for (int64_t i = 0; i < first; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + PaethPredictor(0, prev[i], 0));
            for (int64_t i = first; i < r; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + PaethPredictor(cur[i - b], prev[i], prev[i - b]));
            break;
        }
    }
    // The bytes of a last partial row read as zeros.
    const size_t size = data.size() - static_cast<size_t>(rows);
    std::fill(data.begin() + rows * r, data.begin() + static_cast<std::ptrdiff_t>(size), char(0));
    data.resize(size);
}

void UndoTiff(std::vector<char>& data, const PredictorParams& params)
{
    RowShape shape = ShapeOf(params);
    int64_t r = shape.rowBytes;
    int64_t rows = static_cast<int64_t>(data.size()) / r;
    if (rows >= 1 && params.bitsPerComponent != 8)
        throw CosStream::UnknownPredictor(2);
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    for (int64_t row = 0; row < rows; ++row) {
        uint8_t* line = bytes + row * r;
        for (int64_t i = params.colors; i < r; ++i)
            line[i] = static_cast<uint8_t>(line[i] + line[i - params.colors]);
    }
}

} // namespace

void ApplyPredictor(std::vector<char>& data, const PredictorParams& params)
{
    if (params.predictor <= 1)
        return;
    if (params.predictor >= 10 && params.predictor <= 15)
        UndoPng(data, params);
    else if (params.predictor == 2)
        UndoTiff(data, params);
    else
        throw CosStream::UnknownPredictor(params.predictor);
}
