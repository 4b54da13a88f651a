#pragma once
// Bounds that stop hostile files from taking unbounded time or memory. Every number read from
// a file that sizes an allocation or a loop is checked against one of these first.
#include <cstdint>

namespace cos_limits {

// Largest input the reader accepts; positions are ints.
inline constexpr int64_t kMaxInputSize = 0x7FFFFFF0;
// PDF object numbers stop here; the cross-reference table is never larger.
inline constexpr int kMaxObjectNumber = 8388607;
// Depth of reference resolution (an object whose body is a reference to another ...).
inline constexpr int kMaxResolveDepth = 64;
// Largest decoded size of one stream.
inline constexpr int64_t kMaxDecodedStreamSize = 512ll * 1024 * 1024;
// Depth of page trees and name trees.
inline constexpr int kMaxTreeDepth = 256;

} // namespace cos_limits
