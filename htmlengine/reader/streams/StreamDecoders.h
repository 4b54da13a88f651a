#pragma once
// The decoders the stream pipeline calls, one filter each. Every entry writes into `output`
// (which bounds its size) and stores the byte count in `*outputLength`, -1 when the step
// failed. None of them throws.
#include "htmlengine/reader/objects/FilterBuffer.h"

#include <cstdint>

namespace glean {

// Inflates incrementally; a truncated stream or a bad checksum keeps what decoded before it.
// Passing the output bound fails the step. `damaged`, when given, tells data that stopped at
// damage (for Flate: data that is no deflate stream past some point; for LZW: a code that is not
// in the table) rather than at its end.
void DecodeFlate(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength,
                 bool* damaged);
inline void DecodeFlate(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength)
{
    DecodeFlate(output, outputLength, input, inputLength, nullptr);
}
void DecodeLzw(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength,
               int earlyChange = 1, bool* damaged = nullptr);
void DecodeAscii85(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength);
void DecodeAsciiHex(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength);
void DecodeRunLength(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength);

// The RunLength core: false when the output bound was reached.
bool RunLengthDecode(CFilterBuffer& output, const uint8_t* input, int32_t inputLength);

// Reverse the PNG Average and Paeth filters of one row in place.
void PngAverageRow(uint8_t* row, const uint8_t* prior, int32_t rowLength, int32_t bytesPerPixel);
void PngPaethRow(uint8_t* row, const uint8_t* prior, int32_t rowLength, int32_t bytesPerPixel);

} // namespace glean
