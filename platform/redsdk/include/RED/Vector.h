/*
 * Double-precision vector arithmetic for 3D and homogeneous coordinates. The operators return new
 * values and leave their operands alone; Normalize is the one method that changes its vector.
 * Length rests on Dot, and normalizing rests on length. Vector4 carries a Vector3 together with
 * its w, and XYZ takes the three coordinates back out.
 */
#pragma once

#include <cmath>

namespace RED {

// A 3D vector or point in double precision.
class Vector3 {
public:
    static const Vector3 XAXIS;
    static const Vector3 YAXIS;
    static const Vector3 ZAXIS;
    static const Vector3 ZERO;

    constexpr Vector3() = default;
    constexpr Vector3(double x, double y, double z) : _x(x), _y(y), _z(z) {}

    constexpr Vector3 operator-() const { return {-_x, -_y, -_z}; }
    constexpr Vector3 operator+(const Vector3& v) const { return {_x + v._x, _y + v._y, _z + v._z}; }
    constexpr Vector3 operator-(const Vector3& v) const { return {_x - v._x, _y - v._y, _z - v._z}; }
    constexpr Vector3 operator*(double s) const { return {_x * s, _y * s, _z * s}; }
    // Compares components exactly, with no tolerance, so results that differ only by rounding are
    // unequal.
    constexpr bool operator==(const Vector3&) const = default;

    [[nodiscard]] constexpr double Dot(const Vector3& v) const { return _x * v._x + _y * v._y + _z * v._z; }
    // Right-handed and order-dependent: XAXIS.Cross(YAXIS) is ZAXIS, and swapping the two gives
    // its negative.
    [[nodiscard]] constexpr Vector3 Cross(const Vector3& v) const {
        return {_y * v._z - _z * v._y, _z * v._x - _x * v._z, _x * v._y - _y * v._x};
    }
    [[nodiscard]] double GetLength() const { return std::sqrt(Dot(*this)); }
    // Makes the vector unit length; a zero vector stays zero. Returns the former length.
    double Normalize() {
        // For (3, 4, 0) the length is 5 and the vector becomes (0.6, 0.8, 0).
        const double length = GetLength();
        if (length > 0.0) {
            _x /= length;
            _y /= length;
            _z /= length;
        }
        return length;
    }

    double _x = 0.0;
    double _y = 0.0;
    double _z = 0.0;
};

// Defined after the class because a constexpr member of type Vector3 needs the complete type.
inline constexpr Vector3 Vector3::XAXIS{1.0, 0.0, 0.0};
inline constexpr Vector3 Vector3::YAXIS{0.0, 1.0, 0.0};
inline constexpr Vector3 Vector3::ZAXIS{0.0, 0.0, 1.0};
inline constexpr Vector3 Vector3::ZERO{0.0, 0.0, 0.0};

// A homogeneous vector: points have w = 1, directions w = 0.
class Vector4 {
public:
    constexpr Vector4() = default;
    constexpr Vector4(double x, double y, double z, double w) : _x(x), _y(y), _z(z), _w(w) {}
    constexpr Vector4(const Vector3& v, double w) : _x(v._x), _y(v._y), _z(v._z), _w(w) {}

    // Drops w without dividing by it; Matrix::TransformPoint does that division itself.
    [[nodiscard]] constexpr Vector3 XYZ() const { return {_x, _y, _z}; }
    constexpr bool operator==(const Vector4&) const = default;

    double _x = 0.0;
    double _y = 0.0;
    double _z = 0.0;
    double _w = 0.0;
};

} // namespace RED
