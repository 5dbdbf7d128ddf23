/*
 * Builds, combines, inverts and applies 4x4 transformations. The floats are stored column by
 * column, so the element at a row and column is at index column * 4 + row, with the translation at
 * 12 to 14. Vectors are columns multiplied from the right, hence in A * B the transformation B
 * acts first. Products and the inverse are computed in double and rounded to float only when
 * stored.
 */
#include "RED/Matrix.h"

#include <cmath>

namespace RED {

Matrix Matrix::FromColumnMajor(const float values[16]) {
    Matrix m;
    for (int i = 0; i < 16; ++i) {
        m.m_values[i] = values[i];
    }
    return m;
}

Matrix Matrix::Translation(const Vector3& offset) {
    // Relies on a new Matrix being the identity, as Scaling and Rotation do: they write only the
    // elements that differ.
    Matrix m;
    m.SetTranslation(offset);
    return m;
}

Matrix Matrix::Scaling(const Vector3& factors) {
    Matrix m;
    m(0, 0) = float(factors._x);
    m(1, 1) = float(factors._y);
    m(2, 2) = float(factors._z);
    return m;
}

Matrix Matrix::Rotation(const Vector3& axis, double angle) {
    Vector3 a = axis;
    // The formula below holds only for a unit axis. A zero axis stays zero here and would leave
    // just cos(angle) on the diagonal, so callers must pass a real direction.
    a.Normalize();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    Matrix m;
    // Axis-angle rotation with the angle in radians. For ZAXIS and a quarter turn, c is 0, s and t
    // are 1, so element (1, 0) is 1 and (0, 1) is -1: x turns into y, counterclockwise seen from
    // the tip of the axis.
    m(0, 0) = float(t * a._x * a._x + c);
    m(0, 1) = float(t * a._x * a._y - s * a._z);
    m(0, 2) = float(t * a._x * a._z + s * a._y);
    m(1, 0) = float(t * a._x * a._y + s * a._z);
    m(1, 1) = float(t * a._y * a._y + c);
    m(1, 2) = float(t * a._y * a._z - s * a._x);
    m(2, 0) = float(t * a._x * a._z - s * a._y);
    m(2, 1) = float(t * a._y * a._z + s * a._x);
    m(2, 2) = float(t * a._z * a._z + c);
    return m;
}

void Matrix::GetColumnMajorMatrix(float values[16]) const {
    for (int i = 0; i < 16; ++i) {
        values[i] = m_values[i];
    }
}

Vector4 Matrix::GetColumn(int column) const {
    // The column must be 0 to 3, as nothing checks it; column 3 starts at index 12.
    const float* c = &m_values[column * 4];
    return {c[0], c[1], c[2], c[3]};
}

void Matrix::SetColumn(int column, const Vector4& values) {
    float* c = &m_values[column * 4];
    c[0] = float(values._x);
    c[1] = float(values._y);
    c[2] = float(values._z);
    c[3] = float(values._w);
}

void Matrix::SetTranslation(const Vector3& offset) {
    // Only the first three rows of the last column change; the rotation, the scale and element 15
    // stay.
    m_values[12] = float(offset._x);
    m_values[13] = float(offset._y);
    m_values[14] = float(offset._z);
}

bool Matrix::Invert() {
    // Cofactor expansion in double precision (the classic 4x4 adjugate).
    double m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = m_values[i];
    }
    double inv[16];
    // These are the elements of the adjugate, still undivided. For a scaling by (2, 4, 5), inv[0]
    // is 4 * 5 * 1 = 20.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first column of the matrix times the first row of the adjugate gives the determinant. In
    // the scaling example it is 2 * 20 = 40, so the first element of the inverse becomes 20 / 40 =
    // 0.5.
    const double determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Nothing has been written yet, so a singular or non-finite matrix keeps its values. Only an
    // exact zero counts as singular; a nearly singular matrix is still inverted.
    if (determinant == 0.0 || !std::isfinite(determinant)) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        m_values[i] = float(inv[i] / determinant);
    }
    return true;
}

Matrix Matrix::Inverse() const {
    Matrix m = *this;
    // The result is ignored: a matrix that cannot be inverted comes back as an unchanged copy. Use
    // Invert when the difference matters.
    m.Invert();
    return m;
}

Matrix Matrix::Transposed() const {
    Matrix t;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            t(row, column) = (*this)(column, row);
        }
    }
    return t;
}

Matrix Matrix::operator*(const Matrix& other) const {
    // A separate result keeps both operands intact while they are read, so m = m * m works.
    Matrix product;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += double((*this)(row, k)) * double(other(k, column));
            }
            product(row, column) = float(sum);
        }
    }
    return product;
}

Vector4 Matrix::operator*(const Vector4& v) const {
    const double in[4] = {v._x, v._y, v._z, v._w};
    double out[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k) {
            out[row] += double((*this)(row, k)) * in[k];
        }
    }
    return {out[0], out[1], out[2], out[3]};
}

Vector3 Matrix::TransformPoint(const Vector3& p) const {
    const Vector4 r = *this * Vector4(p, 1.0);
    // A projection can leave w different from 1: (4, 6, 8) with w = 2 becomes (2, 3, 4). With w =
    // 0 there is no finite point, and the coordinates are returned undivided.
    if (r._w != 0.0 && r._w != 1.0) {
        return {r._x / r._w, r._y / r._w, r._z / r._w};
    }
    return r.XYZ();
}

Vector3 Matrix::TransformDirection(const Vector3& d) const {
    // With w = 0 the translation drops out. Scaling still changes the length, and the result is
    // not normalized.
    return (*this * Vector4(d, 0.0)).XYZ();
}

} // namespace RED
