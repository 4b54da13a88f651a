#pragma once
// Horizontal and vertical runs of painted paths become ruling lines on the page: runs that
// continue one another merge, and a filled box cuts away the parts of earlier rulings it
// covers. The tables never grow past their 1,000 entries.
#include "htmlengine/reader/render/RenderPage.h"
#include "platform/gp/Path.h"

#include <span>

namespace glean {

// The path's points and types as stored, in world coordinates; `ctm` the six elements of the
// world transform (m11, m12, m21, m22, dx, dy); `pointsPerPixel` page points per device pixel.
void CollectHorizontalRulings(CRenderPage& page, std::span<const gp::PointF> points, std::span<const uint8_t> types,
                              const float ctm[6], double pointsPerPixel, bool fill);
void CollectVerticalRulings(CRenderPage& page, std::span<const gp::PointF> points, std::span<const uint8_t> types,
                            const float ctm[6], double pointsPerPixel, bool fill);

} // namespace glean
