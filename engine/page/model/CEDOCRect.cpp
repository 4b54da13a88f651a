#include "engine/page/model/CEDOCRect.h"

#include <algorithm>
#include <cmath>

void CEDOCRect::Set(float l, float t, float r, float b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void CEDOCRect::Normalize()
{
    float l = std::min(left, right), r = std::max(left, right);
    float t = std::max(top, bottom), b = std::min(top, bottom);
    Set(l, t, r, b);
}

void CEDOCRect::Offset(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

float CEDOCRect::Width() const
{
    float w = right - left;
    return std::fabs(w);
}

float CEDOCRect::Height() const
{
    float h = bottom - top;
    return std::fabs(h);
}

float CEDOCRect::Area() const
{
    float a = Width() * Height();
    return std::fabs(a);
}

int CEDOCRect::IsEmpty() const
{
    return Width() == 0 || Height() == 0 ? 1 : 0;
}

int CEDOCRect::IsEqual(const CEDOCRect& o) const
{
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom ? 1 : 0;
}

int CEDOCRect::SetUnion(const CEDOCRect& a, const CEDOCRect& b)
{
    Set(std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
        std::min(a.bottom, b.bottom));
    return IsEmpty() ? 0 : 1;
}

int CEDOCRect::UnionWith(const CEDOCRect& other)
{
    CEDOCRect self = *this;
    return SetUnion(self, other);
}

int CEDOCRect::SetIntersection(const CEDOCRect& a, const CEDOCRect& b)
{
    Set(std::max(a.left, b.left), std::min(a.top, b.top), std::min(a.right, b.right),
        std::max(a.bottom, b.bottom));
    if (right < left || bottom > top)
        SetEmpty();
    return IsEmpty() ? 0 : 1;
}

int CEDOCRect::IntersectWith(const CEDOCRect& other)
{
    CEDOCRect self = *this;
    return SetIntersection(self, other);
}

int CEDOCRect::Contains(const CEDOCRect& other) const
{
    CEDOCRect i;
    if (!i.SetIntersection(*this, other))
        return 0;
    return i.IsEqual(other);
}

int CEDOCRect::OverlapsMoreThan(const CEDOCRect& other, float ratio) const
{
    float otherArea = other.Area();
    if (otherArea == 0)
        return 0;
    CEDOCRect i;
    i.SetIntersection(*this, other);
    float quotient = i.Area() / otherArea;
    return ratio < quotient ? 1 : 0;
}

int CEDOCRect::OverlapsHorizontally(const CEDOCRect* other) const
{
    if (!other)
        return 0;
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
