/*
 * Moves, compares and turns rectangles. The overlap tests expect left <= right and bottom <= top,
 * and Rotate turns about the origin and leaves its result in that order.
 */
#include "engine/page/model/CEDOCRect.h"

#include <algorithm>
#include <cmath>

void CEDOCRect::Offset(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

int CEDOCRect::IsEqual(const CEDOCRect& o) const
{
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom ? 1 : 0;
}

int CEDOCRect::Contains(const CEDOCRect& other) const
{
    CEDOCRect i;
    // The other rectangle lies inside exactly when the intersection gives it back unchanged. One
    // of zero width or height is never contained, since SetIntersection returns 0 for it.
    if (!i.SetIntersection(*this, other))
        return 0;
    return i.IsEqual(other);
}

int CEDOCRect::OverlapsHorizontally(const CEDOCRect* other) const
{
    if (!other)
        return 0;
    // Touching edges do not count: spans 0 to 10 and 10 to 20 give 10 - 10 = 0.
    float overlap = std::min(right, other->right) - std::max(left, other->left);
    return overlap > 0 ? 1 : 0;
}

int CEDOCRect::OverlapsVertically(const CEDOCRect* other) const
{
    if (!other)
        return 0;
    float overlap = std::min(top, other->top) - std::max(bottom, other->bottom);
    return overlap > 0 ? 1 : 0;
}

namespace {

// The shortened pi in Rotate leaves the cosine of 90 degrees slightly off zero; snapping makes
// quarter turns exact.
float Snap(float v)
{
    if (v > -0.001f && v < 0.001f)
        return 0;
    if (v > -1.001f && v < -0.999f)
        return -1;
    if (v > 0.999f && v < 1.001f)
        return 1;
    return v;
}

} // namespace

void CEDOCRect::Rotate(float angle)
{
    if (angle == 0)
        return;
    float radians = angle * 3.14159f / 180.0f;
    float c = Snap(static_cast<float>(std::cos(static_cast<double>(radians))));
    float s = Snap(static_cast<float>(std::sin(static_cast<double>(radians))));
    // Only the diagonal (left, top)-(right, bottom) is turned; for other than quarter turns
    // the result is that diagonal's box, not the box of all four corners.
    float x1 = left * c - top * s, y1 = left * s + top * c;
    float x2 = right * c - bottom * s, y2 = right * s + bottom * c;
    Set(std::min(x1, x2), std::max(y1, y2), std::max(x1, x2), std::min(y1, y2));
}
