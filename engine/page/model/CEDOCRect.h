#pragma once
// CEDOCRect: an axis-aligned rectangle in PDF user space (points, y grows upward), four
// single-precision floats left, top, right, bottom. A plain record embedded by value in every
// construct, page and group. Every intermediate result is kept in single precision. Throws
// nothing.
#include <algorithm>
#include <cmath>

class CEDOCRect {
public:
    CEDOCRect() = default;
    CEDOCRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetFrom(const CEDOCRect& other) { *this = other; }
    void CopyFrom(const CEDOCRect& other) { *this = other; }
    void SetEmpty() { Set(0, 0, 0, 0); }
    // Every letter made is normalised: kept where callers can inline it.
    void Normalize()
    {
        const float l = std::min(left, right), r = std::max(left, right);
        const float t = std::max(top, bottom), b = std::min(top, bottom);
        Set(l, t, r, b);
    }
    void Offset(float dx, float dy);

    float Width() const { return std::fabs(right - left); }
    float Height() const { return std::fabs(bottom - top); }
    float Area() const
    {
        float a = Width() * Height();
        return std::fabs(a);
    }
    int IsEmpty() const { return Width() == 0 || Height() == 0 ? 1 : 0; }
    int IsEqual(const CEDOCRect& other) const;

    // Inline: the analysis grows bounds box by box, by the hundred thousand, mostly without
    // reading the answer.
    int SetUnion(const CEDOCRect& a, const CEDOCRect& b)
    {
        Set(std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
            std::min(a.bottom, b.bottom));
        return IsEmpty() ? 0 : 1;
    }
    int UnionWith(const CEDOCRect& other)
    {
        CEDOCRect self = *this;
        return SetUnion(self, other);
    }
    int SetIntersection(const CEDOCRect& a, const CEDOCRect& b)
    {
        Set(std::max(a.left, b.left), std::min(a.top, b.top), std::min(a.right, b.right), std::max(a.bottom, b.bottom));
        if (right < left || bottom > top)
            SetEmpty();
        return IsEmpty() ? 0 : 1;
    }
    int IntersectWith(const CEDOCRect& other)
    {
        CEDOCRect self = *this;
        return SetIntersection(self, other);
    }
    CEDOCRect& operator&=(const CEDOCRect& other)
    {
        IntersectWith(other);
        return *this;
    }
    int Contains(const CEDOCRect& other) const;
    // Whether the part of `other` inside this rectangle is more than `ratio` of other's area.
    int OverlapsMoreThan(const CEDOCRect& other, float ratio) const
    {
        float otherArea = other.Area();
        if (otherArea == 0)
            return 0;
        CEDOCRect i;
        i.SetIntersection(*this, other);
        float quotient = i.Area() / otherArea;
        return ratio < quotient ? 1 : 0;
    }
    int OverlapsHorizontally(const CEDOCRect* other) const;
    int OverlapsVertically(const CEDOCRect* other) const;
    void Rotate(float angle);

    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};
