#pragma once
// Baseline and progressive JPEG (the DCTDecode filter) through the system JPEG library, with
// its messages silenced. The output is the image's rows top to bottom, width x components bytes
// each, in the library's default output colour space (grey, RGB or CMYK as the frame says).
// Throws std::runtime_error "DCT decode failed" when the library reports a fatal error or finds
// no image, and std::runtime_error when the image would pass `limit` bytes. An `enough` of 0 or
// more stops after the row that holds byte `enough` - 1: the output holds only the rows made.
#include "engine/reader/filters/DecodedSize.h"

#include <span>
#include <vector>

namespace cos_filters {

std::vector<char> DecodeDCT(std::span<const char> data, int64_t limit = DefaultDecodeLimit(), int64_t enough = -1);

// Whether the frame header before the first scan is progressive: such an image's first rows
// need all of its scans, nearly the whole decode. False when no frame header is found.
bool IsProgressiveDCT(std::span<const char> data);

} // namespace cos_filters
