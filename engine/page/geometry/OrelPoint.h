#pragma once
// OrelPoint: a point of PDF user space in double precision; a new point is (0, 0).
// A plain copyable record; throws nothing.
#include "engine/page/geometry/OrelMatrix.h"

class OrelPoint {
public:
    OrelPoint() = default;
    OrelPoint(double x_, double y_) : x(x_), y(y_) {}

    // out = this point mapped through m. Safe when out is this.
    void Transform(const OrelMatrix& m, OrelPoint& out) const
    {
        const OrelPoint r(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
        out = r;
    }
    void TransformInPlace(const OrelMatrix& m) { Transform(m, *this); }

    double x = 0;
    double y = 0;
};
