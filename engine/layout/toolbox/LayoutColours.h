#pragma once
// Colour comparisons shared by the table and graphics passes. Colours are 0x00BBGGRR, with
// 0x80000000 for none.
#include <cstdint>

namespace layout_colours {

inline constexpr uint32_t kNoColour = 0x80000000u;

// Whether colour a is set and darker than b (a colour is darker than none; none is never darker).
constexpr bool IsDarker(uint32_t a, uint32_t b)
{
    if (a == kNoColour)
        return false;
    if (b == kNoColour)
        return true;
    auto squares = [](uint32_t c) {
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, bl = (c >> 16) & 0xFF;
        return r * r + g * g + bl * bl;
    };
    return squares(a) < squares(b);
}

} // namespace layout_colours
