#pragma once

#include "RED/Vector.h"

#include <array>

namespace RED {

// A 4x4 single-precision matrix acting on column vectors (p' = M p). The 16-value constructor
// takes the elements row by row; storage is column-major, as in OpenGL and glm.
class Matrix {
public:
    static const Matrix IDENTITY;

    constexpr Matrix() : m_values{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    constexpr Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                     float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m_values{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33} {}

    static Matrix FromColumnMajor(const float values[16]);
    static Matrix Translation(const Vector3& offset);
    static Matrix Scaling(const Vector3& factors);
    // A rotation of angle radians about the given axis (need not be unit length).
    static Matrix Rotation(const Vector3& axis, double angle);

    // Element at (row, column).
    [[nodiscard]] constexpr float operator()(int row, int column) const { return m_values[column * 4 + row]; }
    constexpr float& operator()(int row, int column) { return m_values[column * 4 + row]; }

    void GetColumnMajorMatrix(float values[16]) const;
    [[nodiscard]] const float* Data() const { return m_values.data(); }

    [[nodiscard]] Vector4 GetColumn(int column) const;
    void SetColumn(int column, const Vector4& values);
    [[nodiscard]] Vector3 GetTranslation() const { return GetColumn(3).XYZ(); }
    void SetTranslation(const Vector3& offset);

    // Inverts in place; a singular matrix is left unchanged and false is returned.
    bool Invert();
    [[nodiscard]] Matrix Inverse() const;
    [[nodiscard]] Matrix Transposed() const;

    [[nodiscard]] Matrix operator*(const Matrix& other) const;
    [[nodiscard]] Vector4 operator*(const Vector4& v) const;
    // Transforms a point (w = 1) or a direction (w = 0).
    [[nodiscard]] Vector3 TransformPoint(const Vector3& p) const;
    [[nodiscard]] Vector3 TransformDirection(const Vector3& d) const;

    bool operator==(const Matrix&) const = default;

private:
    std::array<float, 16> m_values;
};

inline constexpr Matrix Matrix::IDENTITY{};

} // namespace RED
