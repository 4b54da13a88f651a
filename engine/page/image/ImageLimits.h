#pragma once
// Bounds that keep a hostile image from taking unbounded memory or time: every size an image
// asks for (sample buffer, RGB output, inline data) is computed in 64 bits and checked here
// before anything is allocated.
#include "engine/page/limits/PageLimits.h"

#include <cstdint>

namespace image_limits {

// Whether `size` (negative: it overflowed) may size an image buffer (the limits are in
// PageLimits).
inline bool FitsImageBuffer(int64_t size)
{
    return size >= 0 && size <= PageLimitsInForce().maxImageBytes;
}

} // namespace image_limits
