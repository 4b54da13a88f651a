/*
 * Maps, orders and combines rectangles. Union and Intersect compare edges by name, taking top as
 * the greater y, so a rectangle filled by SetFromArray or flipped by Transform needs Normalize
 * before them. Both store through Set, and the one-operand forms delegate to the two-operand ones.
 */
#include "engine/page/geometry/OrelRect.h"

#include "engine/page/geometry/OrelPoint.h"
#include "engine/reader/CosInterface.h"

#include <algorithm>
#include <cmath>

void OrelRect::Transform(const OrelMatrix& m, OrelRect& out) const
{
    OrelPoint topLeft(left, top);
    OrelPoint bottomRight(right, bottom);
    topLeft.Transform(m, topLeft);
    bottomRight.Transform(m, bottomRight);
    out = OrelRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

void OrelRect::Normalize()
{
    const double l = std::min(left, right);
    const double r = std::max(left, right);
    const double t = std::max(top, bottom);
    const double b = std::min(top, bottom);
    *this = OrelRect(l, t, r, b);
}

void OrelRect::SetEmpty()
{
    *this = OrelRect();
}

void OrelRect::Set(float l, float t, float r, float b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

int OrelRect::IsEmpty() const
{
    return std::fabs(bottom - top) == 0 || std::fabs(right - left) == 0 ? 1 : 0;
}

void OrelRect::SetFromArray(CosObjRef array)
{
    // A /Rect of [10 10 100 30] gives top 10 and bottom 30 until Normalize swaps them.
    double v[4];
    for (int i = 0; i < 4; ++i) {
        CosObjRef element;
        CosArrayGet(element, array, i);
        v[i] = CosGetNumber(element);
    }
    *this = OrelRect(v[0], v[1], v[2], v[3]);
}

int OrelRect::Union(const OrelRect& a, const OrelRect& b)
{
    // An all-zero rectangle is not skipped: it stretches the union to the origin.
    Set(static_cast<float>(std::min(a.left, b.left)), static_cast<float>(std::max(a.top, b.top)),
        static_cast<float>(std::max(a.right, b.right)),
        static_cast<float>(std::min(a.bottom, b.bottom)));
    return IsEmpty() ? 0 : 1;
}

int OrelRect::Union(const OrelRect& r)
{
    const OrelRect self = *this;
    return Union(self, r);
}

int OrelRect::Intersect(const OrelRect& a, const OrelRect& b)
{
    Set(static_cast<float>(std::max(a.left, b.left)), static_cast<float>(std::min(a.top, b.top)),
        static_cast<float>(std::min(a.right, b.right)),
        static_cast<float>(std::max(a.bottom, b.bottom)));
    // Disjoint operands cross over: spans 0 to 10 and 20 to 30 give left 20 and right 10, which
    // IsEmpty alone would take for a width of 10.
    if (right < left || bottom > top)
        SetEmpty();
    return IsEmpty() ? 0 : 1;
}

int OrelRect::Intersect(const OrelRect& r)
{
    const OrelRect self = *this;
    return Intersect(self, r);
}
