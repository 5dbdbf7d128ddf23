#pragma once

// Small vector helpers of the transform code.
#include "CSln9/SlnTypes.h"

#include <cmath>
#include <limits>

namespace QrSln::vec {

inline constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

inline CSlnPoint add(const CSlnPoint& a, const CSlnPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline CSlnPoint sub(const CSlnPoint& a, const CSlnPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline CSlnPoint mul(const CSlnPoint& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(const CSlnPoint& a, const CSlnPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline CSlnPoint cross(const CSlnPoint& a, const CSlnPoint& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const CSlnPoint& a) { return std::sqrt(dot(a, a)); }
// The vector at unit length; one whose squared length is at most epsilon gives the fallback.
inline CSlnPoint normalized(const CSlnPoint& a, const CSlnPoint& fallback = {0.0, 0.0, 1.0}) {
    const double squared = dot(a, a);
    if (squared <= kEpsilon)
        return fallback;
    return mul(a, 1.0 / std::sqrt(squared));
}

} // namespace QrSln::vec
