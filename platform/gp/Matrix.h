#pragma once
// An affine transform of six floats: (x, y) maps to (m11 x + m21 y + dx, m12 x + m22 y + dy).
// Products follow the row-vector order: Prepend(M) makes M act first, Append(M) last.
#include "platform/gp/Geometry.h"

namespace gp {

enum class MatrixOrder : uint8_t { Prepend = 0, Append = 1 };

class Matrix {
public:
    Matrix() = default;  // identity
    Matrix(float m11, float m12, float m21, float m22, float dx, float dy);

    void SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
    // m11, m12, m21, m22, dx, dy.
    void GetElements(float out[6]) const;
    float M11() const { return m_[0]; }
    float M12() const { return m_[1]; }
    float M21() const { return m_[2]; }
    float M22() const { return m_[3]; }
    float Dx() const { return m_[4]; }
    float Dy() const { return m_[5]; }

    void Multiply(const Matrix& other, MatrixOrder order = MatrixOrder::Prepend);
    void Reset() { *this = Matrix(); }

    bool IsIdentity() const;
    bool IsInvertible() const;
    // Leaves the matrix as it was and records NotInvertible when it cannot be inverted.
    Status Invert();

    PointF Transform(PointF p) const;
    void Transform(double& x, double& y) const;

    Status LastStatus() const { return status_; }

private:
    float m_[6] = {1, 0, 0, 1, 0, 0};
    Status status_ = Status::Ok;
};

} // namespace gp
