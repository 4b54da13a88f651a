#pragma once
// How a graphics strokes: an ARGB colour (straight alpha), a width in world units (0 draws
// lines one device pixel wide whatever the transform), caps, join, miter limit and dashes.
// Dashes follow the usual screen pen: a one-pixel pen draws 18 pixels and leaves 6, a wider
// pen draws three widths and leaves one; each dash takes the pen's caps.
#include <cstdint>

namespace gp {

enum class LineCap : uint8_t { Flat = 0, Square = 1, Round = 2 };
enum class LineJoin : uint8_t { Miter = 0, Bevel = 1, Round = 2 };
enum class DashStyle : uint8_t { Solid = 0, Dash = 1 };

struct Pen {
    uint32_t color = 0xFF000000;
    float width = 1;
    LineCap cap = LineCap::Flat;
    LineJoin join = LineJoin::Miter;
    float miterLimit = 10;
    DashStyle dash = DashStyle::Solid;
};

} // namespace gp
