/*
 * Converts a font outline to a path, flipping y, turning points about the box's corner and mapping
 * outline kinds to point types. A contour's last point gets its closing flag once the next contour
 * starts or the outline ends.
 */
#include "platform/gp/GlyphPath.h"

#include <cmath>
#include <vector>

namespace gp {

Path GlyphPath(const platform::LogicalFont& font, char16_t unit, PointF topLeft)
{
    platform::GlyphOutline outline;
    if (!font.Outline(unit, outline) || outline.points.empty())
        return Path(FillMode::Winding);
    // Tenths of a degree to radians: 900 gives pi/2, so c is about 0 and s is 1, and a point with
    // dx 10, dy 0 lands 10 above the corner.
    const double angle = font.Request().escapement / 10.0 * 3.14159265358979323846 / 180;
    const double c = std::cos(angle), s = std::sin(angle);
    const double ascent = font.Metrics().ascent;
    std::vector<PointF> points;
    std::vector<uint8_t> types;
    points.reserve(outline.points.size());
    types.reserve(outline.points.size());
    for (size_t i = 0; i < outline.points.size(); ++i) {
        // Outline y runs up from the baseline; on the screen, down from the cell's top.
        const double dx = outline.points[i].x, dy = ascent - outline.points[i].y;
        points.push_back({float(topLeft.X + dx * c + dy * s), float(topLeft.Y - dx * s + dy * c)});
        switch (outline.kinds[i]) {
        case platform::GlyphOutline::kMove:
            if (!types.empty())
                types.back() |= PointType::kCloseFlag;
            types.push_back(PointType::kStart);
            break;
        case platform::GlyphOutline::kLine: types.push_back(PointType::kLine); break;
        default: types.push_back(PointType::kBezier); break;
        }
    }
    // The early return for an empty outline guarantees a last element here.
    types.back() |= PointType::kCloseFlag;
    // The path checks that every curve has its three points.
    return Path(points, types, FillMode::Winding);
}

} // namespace gp
