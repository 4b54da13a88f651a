#pragma once
// CEDOCRect: an axis-aligned rectangle in PDF user space (points, y grows upward), four
// single-precision floats left, top, right, bottom. A plain record embedded by value in every
// construct, page and group. Every intermediate result is kept in single precision. Throws
// nothing.

class CEDOCRect {
public:
    CEDOCRect() = default;
    CEDOCRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    void Set(float l, float t, float r, float b);
    void SetFrom(const CEDOCRect& other) { *this = other; }
    void CopyFrom(const CEDOCRect& other) { *this = other; }
    void SetEmpty() { Set(0, 0, 0, 0); }
    void Normalize();
    void Offset(float dx, float dy);

    float Width() const;
    float Height() const;
    float Area() const;
    int IsEmpty() const;
    int IsEqual(const CEDOCRect& other) const;

    int SetUnion(const CEDOCRect& a, const CEDOCRect& b);
    int UnionWith(const CEDOCRect& other);
    int SetIntersection(const CEDOCRect& a, const CEDOCRect& b);
    int IntersectWith(const CEDOCRect& other);
    CEDOCRect& operator&=(const CEDOCRect& other)
    {
        IntersectWith(other);
        return *this;
    }
    int Contains(const CEDOCRect& other) const;
    int OverlapsMoreThan(const CEDOCRect& other, float ratio) const;
    int OverlapsHorizontally(const CEDOCRect* other) const;
    int OverlapsVertically(const CEDOCRect* other) const;
    void Rotate(float angle);

    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};
