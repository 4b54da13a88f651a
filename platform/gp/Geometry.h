#pragma once
// Small value types of the drawing layer and the status word that each of its objects keeps.
// A failing call stores its status as the object's last status; drawing goes on.
#include <cstdint>

namespace gp {

enum class Status : uint8_t {
    Ok,
    InvalidParameter,  // a null or inconsistent argument, an empty bitmap, a bad target size
    NotInvertible,     // a transform that maps the plane onto a line or a point
    OutOfMemory,       // cairo could not make a surface or a context
};

struct PointF {
    float X = 0;
    float Y = 0;
    bool operator==(const PointF&) const = default;
};

struct RectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    bool operator==(const RectF&) const = default;
};

// Device pixels: x, y of the top-left pixel, then the size.
struct Rect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const Rect&) const = default;
};

enum class FillMode : uint8_t { Alternate = 0, Winding = 1 };

// Largest coordinate handed to the rasteriser; farther points are clamped to it, which keeps
// cairo's fixed-point arithmetic from overflowing on hostile numbers.
inline constexpr float kMaxCoordinate = 4194304.0f;

} // namespace gp
