#pragma once
// OrelMatrix: a PDF matrix [a b c d e f] in double precision, row-vector convention, so a
// point (x, y) maps to (a*x + c*y + e, b*x + d*y + f). A plain copyable record; throws nothing.
// Invert does not check the determinant: callers must not feed on the non-finite values that a
// singular matrix gives.

class OrelMatrix {
public:
    OrelMatrix() = default;
    OrelMatrix(double a_, double b_, double c_, double d_, double e_, double f_)
        : a(a_), b(b_), c(c_), d(d_), e(e_), f(f_) {}

    // out = this x m: this applied first, then m. Safe when out is this or m.
    void Multiply(const OrelMatrix& m, OrelMatrix& out) const;
    void Invert();

    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;
};
