/*
 * Turns points into twips, twenty to the point, passing each double through TruncToInt32 before it
 * becomes an integer.
 */
#include "platform/text/RtfUnits.h"

#include <algorithm>

namespace platform {

int32_t TruncToInt32(double v)
{
    if (!(v == v))
        return 0;
    // Casting a double outside the range of int32_t is undefined, so both limits are tested before
    // the cast.
    if (v >= INT32_MAX)
        return INT32_MAX;
    if (v <= INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t TwipsRounded(double points)
{
    // 1.03 points are 20.6 twips: 21.1 truncates to 21 here, while TwipsDown gives 20.
    return TruncToInt32(points * 20.0 + 0.5);
}

int32_t TwipsDown(double points)
{
    return TruncToInt32(points * 20.0);
}

int32_t CapTwips(int64_t twips) { return static_cast<int32_t>(std::min<int64_t>(twips, kMaxRtfTwips)); }

int32_t TwipsFromPoints(double points) { return CapTwips(TruncToInt32(points * 20.0)); }

} // namespace platform
