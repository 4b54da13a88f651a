/*
 * Does affine arithmetic on six floats, indexed m11, m12, m21, m22, dx, dy. Products, inverses and
 * mapped points are worked out in double and narrowed to float only when stored or returned as a
 * PointF. Multiply and Invert rewrite the matrix and its status together, while the remaining
 * calculations leave both alone.
 */
#include "platform/gp/Matrix.h"

#include <cmath>

namespace gp {

Matrix::Matrix(float m11, float m12, float m21, float m22, float dx, float dy) : m_{m11, m12, m21, m22, dx, dy} {}

void Matrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy)
{
    *this = Matrix(m11, m12, m21, m22, dx, dy);
}

void Matrix::GetElements(float out[6]) const
{
    for (int i = 0; i < 6; ++i)
        out[i] = m_[i];
}

void Matrix::Multiply(const Matrix& other, MatrixOrder order)
{
    // first = the transform applied first.
    const float* a = order == MatrixOrder::Prepend ? other.m_ : m_;
    const float* b = order == MatrixOrder::Prepend ? m_ : other.m_;
    // The whole product is built in r before m_ changes, because a or b points into m_, and other
    // may be this same matrix. Prepending a move by (10, 0) to a scale by 2 gives dx = 10 * 2 =
    // 20; appending it gives 10.
    double r[6] = {
        double(a[0]) * b[0] + double(a[1]) * b[2],
        double(a[0]) * b[1] + double(a[1]) * b[3],
        double(a[2]) * b[0] + double(a[3]) * b[2],
        double(a[2]) * b[1] + double(a[3]) * b[3],
        double(a[4]) * b[0] + double(a[5]) * b[2] + b[4],
        double(a[4]) * b[1] + double(a[5]) * b[3] + b[5],
    };
    for (int i = 0; i < 6; ++i)
        m_[i] = static_cast<float>(r[i]);
    status_ = Status::Ok;
}

bool Matrix::IsIdentity() const
{
    return m_[0] == 1 && m_[1] == 0 && m_[2] == 0 && m_[3] == 1 && m_[4] == 0 && m_[5] == 0;
}

bool Matrix::IsInvertible() const
{
    double det = double(m_[0]) * m_[3] - double(m_[1]) * m_[2];
    return std::isfinite(det) && det != 0 && std::isfinite(m_[4]) && std::isfinite(m_[5]);
}

Status Matrix::Invert()
{
    if (!IsInvertible())
        return status_ = Status::NotInvertible;
    double det = double(m_[0]) * m_[3] - double(m_[1]) * m_[2];
    double a = m_[3] / det, b = -m_[1] / det, c = -m_[2] / det, d = m_[0] / det;
    // The new offset undoes the old one through the inverted linear part: scale 2 with dx 10 gives
    // a = 0.5 and e = -5.
    double e = -(m_[4] * a + m_[5] * c), f = -(m_[4] * b + m_[5] * d);
    SetElements(float(a), float(b), float(c), float(d), float(e), float(f));
    return status_ = Status::Ok;
}

PointF Matrix::Transform(PointF p) const
{
    double x = p.X, y = p.Y;
    Transform(x, y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

void Matrix::Transform(double& x, double& y) const
{
    // Both results are computed before x is overwritten, since ny still needs the old x.
    double nx = m_[0] * x + m_[2] * y + m_[4];
    double ny = m_[1] * x + m_[3] * y + m_[5];
    x = nx;
    y = ny;
}

} // namespace gp
