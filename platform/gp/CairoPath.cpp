/*
 * Turns paths and rectangles into cairo path calls, sending coordinates through one
 * transform-and-clamp helper. The calls add to cairo's current path and pass through the context's
 * own matrix too, so Graphics sets its world matrix there only after appending.
 */
#include "platform/gp/CairoPath.h"

#include <algorithm>
#include <cmath>

namespace gp::detail {

double ClampCoordinate(double v)
{
    // std::clamp would hand NaN back, since both its comparisons are false, so it is caught first.
    if (std::isnan(v))
        return 0;
    return std::clamp(v, double(-kMaxCoordinate), double(kMaxCoordinate));
}

namespace {

void Device(const Matrix& m, PointF p, double& x, double& y)
{
    x = p.X;
    y = p.Y;
    m.Transform(x, y);
    x = ClampCoordinate(x);
    y = ClampCoordinate(y);
}

} // namespace

void AppendPath(cairo_t* cr, const Path& path, const Matrix& toDevice)
{
    std::span<const PointF> pts = path.Points();
    std::span<const uint8_t> types = path.Types();
    double x, y;
    for (size_t i = 0; i < pts.size(); ++i) {
        uint8_t kind = types[i] & PointType::kMask;
        uint8_t closeFlag = types[i] & PointType::kCloseFlag;
        // A curve point with fewer than two points after it is drawn as a line, so no read passes
        // the end.
        if (kind == PointType::kBezier && i + 2 < pts.size()) {
            double x1, y1, x2, y2;
            Device(toDevice, pts[i], x1, y1);
            Device(toDevice, pts[i + 1], x2, y2);
            Device(toDevice, pts[i + 2], x, y);
            cairo_curve_to(cr, x1, y1, x2, y2, x, y);
            // A curve's closing flag sits on its third point, not on the one read above.
            closeFlag = types[i + 2] & PointType::kCloseFlag;
            i += 2;
        } else {
            Device(toDevice, pts[i], x, y);
            if (kind == PointType::kStart)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        if (closeFlag)
            cairo_close_path(cr);
    }
}

void AppendRect(cairo_t* cr, const RectF& r, const Matrix& toDevice)
{
    // All four corners are needed: a rotation or shear makes the rectangle a parallelogram.
    PointF corners[4] = {{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}};
    for (int i = 0; i < 4; ++i) {
        double x, y;
        Device(toDevice, corners[i], x, y);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

} // namespace gp::detail
