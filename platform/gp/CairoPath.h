#pragma once
// Hands a path to cairo in device space: each point through the transform, clamped to the range
// cairo's fixed-point numbers hold (a point that is not a number becomes 0).
#include <cairo.h>

#include "platform/gp/Matrix.h"
#include "platform/gp/Path.h"

namespace gp::detail {

void AppendPath(cairo_t* cr, const Path& path, const Matrix& toDevice);
void AppendRect(cairo_t* cr, const RectF& rect, const Matrix& toDevice);
double ClampCoordinate(double v);

} // namespace gp::detail
