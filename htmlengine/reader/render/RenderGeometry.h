#pragma once
// Small pieces of plane geometry for the renderer: where a point lies against a segment or a
// polygon, and the joining of clip scans into contours. Free functions on floats; no state.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace glean {

// A content number as a float: NaN becomes 0 and what lies beyond the float range its edge,
// so hostile operands stay defined.
inline float ToFloat(double value)
{
    if (std::isnan(value))
        return 0.0f;
    return static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, value)));
}

struct FloatPoint {
    float x = 0;
    float y = 0;
};

// The foot of the perpendicular from p onto the segment's line; true when it lies in the
// segment's box widened by eps. False, foot untouched, for a segment shorter than eps.
bool ProjectPointOnSegment(float px, float py, float x1, float y1, float x2, float y2, double eps, FloatPoint* foot);
bool IsPointNearSegment(float px, float py, float x1, float y1, float x2, float y2, double eps);
// 0 outside, 1 inside, 2 on an edge, 10 + i near vertex i. The edge from the last point back to
// the first is not part of the polygon.
int32_t PointInPolygon(std::span<const FloatPoint> points, float px, float py, double eps);

struct ContourRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    bool operator==(const ContourRect&) const = default;
};

// A run of rectangles growing downward (side 0) or to the right (side 1).
struct Contour {
    std::vector<ContourRect> rects; // reserved to the capacity
    uint8_t side = 0;
};

// Adds one rectangle to the first contour it continues, else starts a new one. A contour that
// holds `capacity` rectangles takes no more: the rectangle starts a new contour instead.
void BuildContours(std::vector<Contour>& contours, int32_t capacity, int32_t x, int32_t y, int32_t w, int32_t h);

} // namespace glean
