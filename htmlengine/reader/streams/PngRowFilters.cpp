/*
 * Undoes the PNG Average and Paeth filters in place. Bytes to the left are already restored when
 * they are read, so the loops must run forwards.
 */
#include "htmlengine/reader/streams/StreamDecoders.h"

#include <cstdlib>

namespace glean {

void PngAverageRow(uint8_t* row, const uint8_t* prior, int32_t rowLength, int32_t bytesPerPixel)
{
    for (int32_t i = 0; i < rowLength; ++i) {
        int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
        // The sum is taken as int before halving; only the final addition wraps modulo 256.
        row[i] = static_cast<uint8_t>(row[i] + (left + prior[i]) / 2);
    }
}

void PngPaethRow(uint8_t* row, const uint8_t* prior, int32_t rowLength, int32_t bytesPerPixel)
{
    for (int32_t i = 0; i < rowLength; ++i) {
        int a = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
        int b = prior[i];
        int c = i >= bytesPerPixel ? prior[i - bytesPerPixel] : 0;
        int p = a + b - c;
        int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        // Ties prefer a, then b, as the PNG format requires.
        int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        row[i] = static_cast<uint8_t>(row[i] + predictor);
    }
}

} // namespace glean
