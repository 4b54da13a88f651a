#pragma once
// Conversion of a font's numbers (widths, extents, scales) to the model's ints.
#include <cmath>
#include <limits>

namespace font_numbers {

// Cut toward zero; values beyond int (a hostile width or scale) saturate, NaN gives 0.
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

} // namespace font_numbers
