#pragma once

#include "CSln9/SlnTypes.h"
#include "QrSln/SlnExport.h"

namespace QrSln {

// A 4×4 matrix of doubles, row-major (elements 0 to 15 row by row), used with row vectors: a
// point p maps to p·M, the translation is in the fourth row (elements 12, 13, 14). A new matrix
// is the identity. In a product A · B, A applies first.
class SLN_EXPORT CSlnMatrix {
public:
    CSlnMatrix();

    double m[16];

    [[nodiscard]] double& operator()(int row, int column) { return m[row * 4 + column]; }
    [[nodiscard]] double operator()(int row, int column) const { return m[row * 4 + column]; }
    friend SLN_EXPORT CSlnMatrix operator*(const CSlnMatrix& a, const CSlnMatrix& b);
    friend bool operator==(const CSlnMatrix& a, const CSlnMatrix& b) {
        for (int i = 0; i < 16; ++i) {
            if (a.m[i] != b.m[i])
                return false;
        }
        return true;
    }

    // p·M with the translation.
    [[nodiscard]] CSlnPoint transformPoint(const CSlnPoint& p) const;
    // p·M3 (the upper-left 3×3 part), without the translation.
    [[nodiscard]] CSlnPoint transformVector(const CSlnPoint& v) const;
    [[nodiscard]] CSlnPoint row(int index) const { return {m[index * 4], m[index * 4 + 1], m[index * 4 + 2]}; }

    [[nodiscard]] static CSlnMatrix translation(const CSlnPoint& t);
    [[nodiscard]] static CSlnMatrix scale(const CSlnPoint& s);
    // Three rows of the rotation part.
    [[nodiscard]] static CSlnMatrix rows(const CSlnPoint& r0, const CSlnPoint& r1, const CSlnPoint& r2);
    // The rotation by angle (radians, right-hand rule) about a unit axis, for row vectors.
    [[nodiscard]] static CSlnMatrix rotation(const CSlnPoint& axis, double angle);
    // The general inverse; a determinant of exactly 0 throws std::overflow_error "CSlnMatrix\t
    // inverse(const CSlnMatrix& m) - Matrix cannot be inverted".
    [[nodiscard]] static CSlnMatrix inverse(const CSlnMatrix& matrix);
    // The up vector of a view direction: the reference (0, 0, 1), or (0, 1, 0) when the direction
    // is within 0.98 of vertical, less its component along the direction, turned about the
    // direction by roll.
    [[nodiscard]] static CSlnPoint viewUpVector(const CSlnPoint& direction, double roll);
};

} // namespace QrSln
