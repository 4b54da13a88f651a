/*
 * Composes and inverts affine matrices, computing all six results before any field is overwritten.
 */
#include "engine/page/geometry/OrelMatrix.h"

void OrelMatrix::Multiply(const OrelMatrix& m, OrelMatrix& out) const
{
    const OrelMatrix r(a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
                       e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f);
    out = r;
}

void OrelMatrix::Invert()
{
    // [2 0 0 4 6 8] has determinant 8 and inverts to [0.5 0 0 0.25 -3 -2].
    const double det = a * d - b * c;
    *this = OrelMatrix(d / det, -b / det, -c / det, a / det, (c * f - d * e) / det,
                       (b * e - a * f) / det);
}
