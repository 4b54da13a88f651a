#pragma once
// Run-length decoding (the PackBits scheme of the RunLengthDecode filter). A length byte of 128
// or the end of the data ends the output. Throws std::runtime_error "unexpected end of stream"
// when a copy or repeat runs past the data, and std::runtime_error when the output would pass
// `limit` bytes.
#include "engine/reader/filters/DecodedSize.h"

#include <span>
#include <vector>

namespace cos_filters {

std::vector<char> DecodeRunLength(std::span<const char> data, int64_t limit = DefaultDecodeLimit());

} // namespace cos_filters
