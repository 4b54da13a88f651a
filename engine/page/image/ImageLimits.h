#pragma once
// Bounds that keep a hostile image from taking unbounded memory or time: every size an image
// asks for (sample buffer, RGB output, inline data) is computed in 64 bits and checked here
// before anything is allocated.
#include <cstdint>

namespace image_limits {

// Largest buffer of one image: its samples or its RGB pixels. Holds an A3 page scanned at
// 600 dpi in colour.
inline constexpr int64_t kMaxImageBytes = 256ll * 1024 * 1024;
// Bytes that the pictures of one page may take, samples and pixels together: a page that
// paints a large picture over and over stops making copies of it here.
inline constexpr int64_t kMaxPageImageBytes = 1024ll * 1024 * 1024;
// SMask and Mask images built inside one another: a mask of a mask has no use, so the chain
// stops here.
inline constexpr int kMaxMaskDepth = 4;

// Whether `size` (negative: it overflowed) may size an image buffer.
inline bool FitsImageBuffer(int64_t size)
{
    return size >= 0 && size <= kMaxImageBytes;
}

} // namespace image_limits
