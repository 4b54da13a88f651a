/*
 * Projects a point onto a segment, classifies a point against a polygon, and chains adjoining
 * rectangles into contours. The polygon test adds up the angles between successive vertices as
 * seen from the point, and confirms a hit on an edge through the segment test, which itself rests
 * on the projection. Contours live in the caller's list, and a new rectangle is compared only with
 * a contour's last one, so the order of calls shapes the result.
 */
#include "htmlengine/reader/render/RenderGeometry.h"

#include <algorithm>
#include <cmath>

namespace glean {

bool ProjectPointOnSegment(float px, float py, float x1, float y1, float x2, float y2, double eps, FloatPoint* foot)
{
    const double a = double(y1) - y2;
    const double b = double(x2) - x1;
    // The foot is where a*x + b*y = c1 meets the perpendicular b*x - a*y = c2. For (0,0)-(10,0)
    // and p (3,4), d is -100 and c2 is 30, giving (3,0).
    const double c1 = a * x1 + b * y1;
    const double c2 = b * px - a * py;
    const double d = -(a * a + b * b);
    if (std::fabs(d) < eps * eps)
        return false;
    const float fx = ToFloat((-a * c1 - b * c2) / d);
    const float fy = ToFloat((a * c2 - b * c1) / d);
    if (foot)
        *foot = {fx, fy};
    return fx >= std::min(x1, x2) - eps && fx <= std::max(x1, x2) + eps && fy >= std::min(y1, y2) - eps &&
           fy <= std::max(y1, y2) + eps;
}

bool IsPointNearSegment(float px, float py, float x1, float y1, float x2, float y2, double eps)
{
    FloatPoint foot;
    if (!ProjectPointOnSegment(px, py, x1, y1, x2, y2, eps, &foot))
        return false;
    return std::hypot(double(px) - foot.x, double(py) - foot.y) < eps;
}

int32_t PointInPolygon(std::span<const FloatPoint> points, float px, float py, double eps)
{
    double sum = 0;
    double previous = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const FloatPoint& p = points[i];
        if (std::fabs(p.x - px) < eps && std::fabs(p.y - py) < eps)
            return 10 + static_cast<int32_t>(i);
        const double angle = std::atan2(double(p.y) - py, double(p.x) - px) * 57.29577957855229;
        if (i > 0) {
            double d = angle - previous;
            const FloatPoint& q = points[i - 1];
            // The angle alone allows a degree of error, which is wide on a long edge, so the
            // distance decides.
            if (std::fabs(std::fabs(d) - 180.0) < 1.0 && IsPointNearSegment(px, py, p.x, p.y, q.x, q.y, eps))
                return 2;
            // Takes the short way round: 170 to -170 degrees gives -340, corrected to 20.
            if (d > 180)
                d -= 360;
            else if (d < -180)
                d += 360;
            sum += d;
        }
        previous = angle;
    }
    // The centre of a square given as four points sums to 270, so it counts as inside without the
    // closing edge.
    return std::fabs(sum) > 180 ? 1 : 0;
}

namespace {

bool RangesOverlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    auto between = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    return between(a0, b0, b1) || between(a1, b0, b1) || between(b0, a0, a1) || between(b1, a0, a1);
}

} // namespace

void BuildContours(std::vector<Contour>& contours, int32_t capacity, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const ContourRect rect{x, y, w, h};
    for (Contour& contour : contours) {
        if (contour.rects.empty() || static_cast<int32_t>(contour.rects.size()) >= capacity)
            continue;
        const ContourRect& last = contour.rects.back();
        int side = -1;
        // Computed in 64 bits so that extreme coordinates cannot overflow; a gap of one unit still
        // joins.
        const long long below = static_cast<long long>(y) - (static_cast<long long>(last.y) + last.h);
        const long long right = static_cast<long long>(x) - (static_cast<long long>(last.x) + last.w);
        if ((below == 0 || below == 1) && RangesOverlap(x, x + w, last.x, last.x + last.w))
            side = 0;
        else if ((right == 0 || right == 1) && RangesOverlap(y, y + h, last.y, last.y + last.h))
            side = 1;
        // The second rectangle fixes the direction; later ones must keep it.
        if (side >= 0 && (contour.rects.size() == 1 || contour.side == side)) {
            contour.side = static_cast<uint8_t>(side);
            contour.rects.push_back(rect);
            return;
        }
    }
    if (capacity < 1)
        return;
    Contour contour;
    contour.rects.reserve(static_cast<size_t>(capacity));
    contour.rects.push_back(rect);
    contours.push_back(std::move(contour));
}

} // namespace glean
