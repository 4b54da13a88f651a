#pragma once
// ASCII base-85 decoding of a stream's bytes. The data counts only up to its last "~>"; data
// without one decodes to nothing. Never throws for malformed text: a character outside the
// alphabet is taken as a digit of its own value, as the stream filter has always done. Throws
// std::runtime_error when the output would pass `limit` bytes.
#include "engine/reader/filters/DecodedSize.h"

#include <span>
#include <vector>

namespace cos_filters {

std::vector<char> DecodeASCII85(std::span<const char> data, int64_t limit = DefaultDecodeLimit());

} // namespace cos_filters
