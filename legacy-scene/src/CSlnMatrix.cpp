// Matrices of the instance transforms.
#include "QrSln/CSlnMatrix.h"

#include "SlnVector.h"

#include <cmath>
#include <stdexcept>

namespace QrSln {

// Starts as the identity, so the factories below set only the elements they change. Elements lie
// row by row: row i, column j is m[i * 4 + j].
CSlnMatrix::CSlnMatrix() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

// Points are row vectors on the left of the matrix, so in a * b the transform a acts first and b
// second. scale(2, 2, 2) * translation(5, 0, 0) takes x = 1 to 1 * 2 + 5 = 7; the other order
// gives (1 + 5) * 2 = 12.
CSlnMatrix operator*(const CSlnMatrix& a, const CSlnMatrix& b) {
    CSlnMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = sum;
        }
    }
    return r;
}

// The fourth row holds the translation. The fourth column is not read and there is no division by
// w, so the result is right for matrices whose last column is 0, 0, 0, 1, as the factories here
// make them.
CSlnPoint CSlnMatrix::transformPoint(const CSlnPoint& p) const {
    const CSlnPoint v = transformVector(p);
    return {v.x + m[12], v.y + m[13], v.z + m[14]};
}

// Uses only the upper 3x3 part, so a translation leaves directions unchanged. Scale does change
// their length, and a caller that needs a unit vector has to normalize the result.
CSlnPoint CSlnMatrix::transformVector(const CSlnPoint& v) const {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
}

CSlnMatrix CSlnMatrix::translation(const CSlnPoint& t) {
    CSlnMatrix r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

CSlnMatrix CSlnMatrix::scale(const CSlnPoint& s) {
    CSlnMatrix r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// The rows are the images of the x, y and z axes: transformVector({1, 0, 0}) gives r0. No
// translation is set.
CSlnMatrix CSlnMatrix::rows(const CSlnPoint& r0, const CSlnPoint& r1, const CSlnPoint& r2) {
    CSlnMatrix r;
    const CSlnPoint rowsOf[3] = {r0, r1, r2};
    for (int i = 0; i < 3; ++i) {
        r.m[i * 4] = rowsOf[i].x;
        r.m[i * 4 + 1] = rowsOf[i].y;
        r.m[i * 4 + 2] = rowsOf[i].z;
    }
    return r;
}

// Expects a unit axis and an angle in radians; another axis length would distort the result. Laid
// out for row vectors: about z by a quarter turn, c = 0 and s = 1, so the first row is (0, 1, 0)
// and x turns onto y.
CSlnMatrix CSlnMatrix::rotation(const CSlnPoint& axis, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    const double x = axis.x;
    const double y = axis.y;
    const double z = axis.z;
    CSlnMatrix r;
    r.m[0] = x * x * t + c;
    r.m[1] = x * y * t + z * s;
    r.m[2] = x * z * t - y * s;
    r.m[4] = x * y * t - z * s;
    r.m[5] = y * y * t + c;
    r.m[6] = y * z * t + x * s;
    r.m[8] = x * z * t + y * s;
    r.m[9] = y * z * t - x * s;
    r.m[10] = z * z * t + c;
    return r;
}

// Divides the adjugate by the determinant, which works for a general 4x4 matrix and not just for
// rotation with translation.
CSlnMatrix CSlnMatrix::inverse(const CSlnMatrix& matrix) {
    const double* a = matrix.m;
    double inv[16];
    // Each element is a signed 3x3 cofactor, stored already transposed: the cofactor of row i,
    // column j goes to row j, column i.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first row of a. Because of the transposed storage its cofactors are the
    // first column of inv: 0, 4, 8 and 12.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The test is exact: a uniform scale of 0.001 has a determinant of about 1e-9 and still
    // inverts, while a scale of 0 on one axis throws.
    if (det == 0.0)
        throw std::overflow_error("CSlnMatrix\tinverse(const CSlnMatrix& m) - Matrix cannot be inverted");
    CSlnMatrix r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] / det;
    return r;
}

// For a unit n the double cross product is the reference minus its part along n, so the result is
// perpendicular to the direction but in general shorter than 1.
CSlnPoint CSlnMatrix::viewUpVector(const CSlnPoint& direction, double roll) {
    const CSlnPoint n = vec::normalized(direction);
    const CSlnPoint z{0.0, 0.0, 1.0};
    // Within about 11 degrees of the vertical (cosine above 0.98) the cross product with z would
    // shrink towards zero, so y takes its place. For direction z the result is y.
    const CSlnPoint reference = std::fabs(vec::dot(n, z)) > 0.98 ? CSlnPoint{0.0, 1.0, 0.0} : z;
    CSlnPoint up = vec::cross(vec::cross(n, reference), n);
    if (roll != 0.0)
        up = rotation(n, roll).transformVector(up);
    return up;
}

} // namespace QrSln
