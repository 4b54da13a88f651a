#pragma once
// Conversion of the page model's doubles (operands, widths, extents, coordinates) to ints:
// values from a file may lie far beyond int, so the cut saturates instead of overflowing.
#include <cmath>
#include <limits>

// Cut toward zero; values beyond int saturate, NaN gives 0.
inline int CutToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
