#pragma once
// The one check every decoder makes before its output grows: a decoded size (as a 64-bit count,
// so that products of widths, heights and components cannot wrap) must stay within the limit
// the caller passes, normally the largest decoded size of one stream. Throws std::runtime_error
// "decoded stream too large".
#include "engine/reader/CosLimits.h"

#include <cstdint>
#include <stdexcept>

namespace cos_filters {

// The largest decoded size of one stream in force.
inline int64_t DefaultDecodeLimit() { return ReaderLimitsInForce().maxDecodedStreamSize; }

inline void CheckDecodedSize(int64_t size, int64_t limit)
{
    if (size < 0 || size > limit)
        throw std::runtime_error("decoded stream too large");
}

// a x b (x c) with each factor non-negative, or -1 when the product leaves the 64-bit range.
inline int64_t CheckedProduct(int64_t a, int64_t b)
{
    if (a < 0 || b < 0)
        return -1;
    if (a != 0 && b > INT64_MAX / a)
        return -1;
    return a * b;
}

} // namespace cos_filters
