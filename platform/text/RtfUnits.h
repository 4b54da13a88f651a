#pragma once
// Numbers as both engines' RTF writers put them into their files. Pure functions.
#include <cstdint>

namespace platform {

// The largest length in twips an RTF reader takes for a page or a position (22 inches).
constexpr int32_t kMaxRtfTwips = 31680;

// `v` toward zero, held in the range of int32_t; NaN gives 0.
int32_t TruncToInt32(double v);
// Twips of a length in points, rounded half up; not capped.
int32_t TwipsRounded(double points);
// Twips of a length in points, truncated toward zero; not capped.
int32_t TwipsDown(double points);
// At most kMaxRtfTwips.
int32_t CapTwips(int64_t twips);
// Twips of a length in points, truncated toward zero and capped.
int32_t TwipsFromPoints(double points);

} // namespace platform
