#pragma once
// OrelRect: a rectangle of PDF user space in double precision, stored left, top, right, bottom
// with y growing upward (normalised: left <= right, bottom <= top). A new or emptied rectangle is
// all zeros. Set takes floats, so whatever passes through it (Union, Intersect included) is
// rounded to single precision, as the document model's own rectangle expects. Throws nothing.
#include "engine/page/geometry/OrelMatrix.h"

class CosObjRef;

class OrelRect {
public:
    OrelRect() = default;
    OrelRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

    // Maps the stored corners (left, top) and (right, bottom) only; the result is not
    // normalised. Safe when out is this.
    void Transform(const OrelMatrix& m, OrelRect& out) const;
    void Normalize();
    void SetEmpty();
    void Set(float l, float t, float r, float b);
    int IsEmpty() const;
    // Elements 0-3 of an array (/Rect of annotations); missing ones read as 0.
    void SetFromArray(CosObjRef array);

    // The operands are taken as they stand. Return 1 when the result is not empty.
    int Union(const OrelRect& a, const OrelRect& b);
    int Union(const OrelRect& r);
    int Intersect(const OrelRect& a, const OrelRect& b);
    int Intersect(const OrelRect& r);

    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
