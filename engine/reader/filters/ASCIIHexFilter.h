#pragma once
// ASCII hexadecimal decoding of a stream's bytes: white space is skipped, ">" ends the data, an
// odd last digit counts as if followed by 0. A byte that is neither ends the data too, as a
// damaged stream keeps what came before the damage. Throws std::runtime_error when the output
// would pass `limit` bytes.
#include "engine/reader/filters/DecodedSize.h"

#include <span>
#include <vector>

namespace cos_filters {

std::vector<char> DecodeASCIIHex(std::span<const char> data, int64_t limit = DefaultDecodeLimit());

} // namespace cos_filters
