// The two geometric predicates of the triangulation, exact for every finite double input.
//
// Each is first evaluated in plain floating point with an a-priori bound on its rounding error
// (the bounds of the adaptive-precision literature, proved for exactly these formulas and any
// binary format, with that format's unit roundoff); when the result is farther from zero than the
// bound its sign is certain. The same is tried in extended precision where there is one. Otherwise the determinant is
// evaluated exactly as a floating-point expansion: a sum of doubles of increasing magnitude that
// do not overlap, built from error-free transformations (the sum and the product of two doubles
// as a rounded result plus its exact rounding error). The sign of such an expansion is the sign
// of its largest component. Inputs are assumed far enough from overflow and underflow that the
// products involved neither overflow nor lose bits below the smallest normal double.
#include "CDT.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory_resource>
#include <vector>

namespace CDT::detail {
namespace {

// a + b = sum + error exactly, for any doubles a and b (no precondition on their magnitudes).
inline void twoSum(double a, double b, double& sum, double& error) {
    sum = a + b;
    const double bVirtual = sum - a;
    const double aVirtual = sum - bVirtual;
    error = (a - aVirtual) + (b - bVirtual);
}

// a + b = sum + error exactly, given |a| >= |b| (or a == 0).
inline void fastTwoSum(double a, double b, double& sum, double& error) {
    sum = a + b;
    error = b - (sum - a);
}

// a * b = product + error exactly: the fused multiply-add rounds only once.
inline void twoProduct(double a, double b, double& product, double& error) {
    product = a * b;
    error = std::fma(a, b, -product);
}

// Expansions live in an arena on the stack of the predicate that needs them (spilling to the heap
// past it): the exact stage runs often on inputs with many cocircular points, such as grids.
using Expansion = std::pmr::vector<double>;
using Memory = std::pmr::memory_resource*;

// a - b as an expansion of two components.
Expansion difference(double a, double b, Memory memory) {
    double sum = 0.0;
    double error = 0.0;
    twoSum(a, -b, sum, error);
    Expansion result(memory);
    if (error != 0.0) {
        result.push_back(error);
    }
    if (sum != 0.0) {
        result.push_back(sum);
    }
    return result;
}

// e + f: the components of both merged by magnitude, then carried upwards with exact sums; zero
// components are dropped.
Expansion sum(const Expansion& e, const Expansion& f, Memory memory) {
    Expansion merged(memory);
    merged.reserve(e.size() + f.size());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < e.size() || j < f.size()) {
        if (j == f.size() || (i < e.size() && std::abs(e[i]) < std::abs(f[j]))) {
            merged.push_back(e[i++]);
        } else {
            merged.push_back(f[j++]);
        }
    }
    Expansion result(memory);
    if (merged.empty()) {
        return result;
    }
    result.reserve(merged.size());
    double carry = merged[0];
    for (std::size_t k = 1; k < merged.size(); ++k) {
        double next = 0.0;
        double error = 0.0;
        twoSum(carry, merged[k], next, error);
        if (error != 0.0) {
            result.push_back(error);
        }
        carry = next;
    }
    if (carry != 0.0 || result.empty()) {
        result.push_back(carry);
    }
    return result;
}

Expansion negated(const Expansion& e, Memory memory) {
    Expansion result(memory);
    result.reserve(e.size());
    for (const double component : e) {
        result.push_back(-component);
    }
    return result;
}

// e * b: each component's exact product is folded into a running total from the smallest up.
Expansion scaled(const Expansion& e, double b, Memory memory) {
    Expansion result(memory);
    if (e.empty() || b == 0.0) {
        return result;
    }
    result.reserve(2 * e.size());
    double total = 0.0;
    double error = 0.0;
    twoProduct(e[0], b, total, error);
    if (error != 0.0) {
        result.push_back(error);
    }
    for (std::size_t i = 1; i < e.size(); ++i) {
        double product = 0.0;
        double productError = 0.0;
        twoProduct(e[i], b, product, productError);
        double partial = 0.0;
        twoSum(total, productError, partial, error);
        if (error != 0.0) {
            result.push_back(error);
        }
        fastTwoSum(product, partial, total, error);
        if (error != 0.0) {
            result.push_back(error);
        }
    }
    if (total != 0.0 || result.empty()) {
        result.push_back(total);
    }
    return result;
}

Expansion product(const Expansion& e, const Expansion& f, Memory memory) {
    Expansion result(memory);
    for (const double component : f) {
        result = sum(result, scaled(e, component, memory), memory);
    }
    return result;
}

// The stack arena of one exact evaluation.
class Arena {
public:
    [[nodiscard]] Memory memory() { return &m_resource; }

private:
    alignas(std::max_align_t) std::byte m_buffer[16384];
    std::pmr::monotonic_buffer_resource m_resource{m_buffer, sizeof(m_buffer)};
};

// The sign of an expansion is that of its largest (last) component.
double signOf(const Expansion& e) {
    return e.empty() ? 0.0 : e.back();
}

double exactOrient(const Point& a, const Point& b, const Point& c) {
    Arena arena;
    const Memory m = arena.memory();
    const Expansion acx = difference(a[0], c[0], m);
    const Expansion acy = difference(a[1], c[1], m);
    const Expansion bcx = difference(b[0], c[0], m);
    const Expansion bcy = difference(b[1], c[1], m);
    return signOf(sum(product(acx, bcy, m), negated(product(acy, bcx, m), m), m));
}

double exactInCircle(const Point& a, const Point& b, const Point& c, const Point& d) {
    Arena arena;
    const Memory m = arena.memory();
    const Expansion adx = difference(a[0], d[0], m);
    const Expansion ady = difference(a[1], d[1], m);
    const Expansion bdx = difference(b[0], d[0], m);
    const Expansion bdy = difference(b[1], d[1], m);
    const Expansion cdx = difference(c[0], d[0], m);
    const Expansion cdy = difference(c[1], d[1], m);
    const Expansion aLift = sum(product(adx, adx, m), product(ady, ady, m), m);
    const Expansion bLift = sum(product(bdx, bdx, m), product(bdy, bdy, m), m);
    const Expansion cLift = sum(product(cdx, cdx, m), product(cdy, cdy, m), m);
    const Expansion bc = sum(product(bdx, cdy, m), negated(product(cdx, bdy, m), m), m);
    const Expansion ca = sum(product(cdx, ady, m), negated(product(adx, cdy, m), m), m);
    const Expansion ab = sum(product(adx, bdy, m), negated(product(bdx, ady, m), m), m);
    return signOf(sum(sum(product(aLift, bc, m), product(bLift, ca, m), m), product(cLift, ab, m), m));
}

} // namespace

namespace {

// The error bounds for evaluation in a format whose unit roundoff is `unit`.
template <typename Real> struct Bounds {
    static constexpr Real unit = std::numeric_limits<Real>::epsilon() / 2;
    static constexpr Real orient = (3 + 16 * unit) * unit;
    static constexpr Real inCircle = (10 + 96 * unit) * unit;
};

// The determinant evaluated in Real, and whether its sign is certain.
template <typename Real> Real filteredOrient(const Point& a, const Point& b, const Point& c, bool& certain) {
    const Real left = (Real(a[0]) - Real(c[0])) * (Real(b[1]) - Real(c[1]));
    const Real right = (Real(a[1]) - Real(c[1])) * (Real(b[0]) - Real(c[0]));
    const Real determinant = left - right;
    const Real bound = Bounds<Real>::orient * (std::abs(left) + std::abs(right));
    certain = determinant > bound || -determinant > bound;
    return determinant;
}

template <typename Real>
Real filteredInCircle(const Point& a, const Point& b, const Point& c, const Point& d, bool& certain) {
    const Real adx = Real(a[0]) - Real(d[0]);
    const Real ady = Real(a[1]) - Real(d[1]);
    const Real bdx = Real(b[0]) - Real(d[0]);
    const Real bdy = Real(b[1]) - Real(d[1]);
    const Real cdx = Real(c[0]) - Real(d[0]);
    const Real cdy = Real(c[1]) - Real(d[1]);
    const Real bdxcdy = bdx * cdy;
    const Real cdxbdy = cdx * bdy;
    const Real cdxady = cdx * ady;
    const Real adxcdy = adx * cdy;
    const Real adxbdy = adx * bdy;
    const Real bdxady = bdx * ady;
    const Real aLift = adx * adx + ady * ady;
    const Real bLift = bdx * bdx + bdy * bdy;
    const Real cLift = cdx * cdx + cdy * cdy;
    const Real determinant = aLift * (bdxcdy - cdxbdy) + bLift * (cdxady - adxcdy) + cLift * (adxbdy - bdxady);
    const Real permanent = (std::abs(bdxcdy) + std::abs(cdxbdy)) * aLift +
                           (std::abs(cdxady) + std::abs(adxcdy)) * bLift +
                           (std::abs(adxbdy) + std::abs(bdxady)) * cLift;
    const Real bound = Bounds<Real>::inCircle * permanent;
    certain = determinant > bound || -determinant > bound;
    return determinant;
}

// Between the double filter and the exact evaluation, the same filter in the extended format
// where it is wider than double (x86's 64-bit significand): it settles most nearly degenerate
// cases (points close to one circle, as on a polygon approximating one) at a fraction of the
// exact cost. Its result is reported as a sign, which a conversion to double could lose.
constexpr bool kExtendedStage = std::numeric_limits<long double>::digits > std::numeric_limits<double>::digits;

double signOfExtended(long double value) {
    return value > 0 ? 1.0 : -1.0;
}

} // namespace

double orient2d(const Point& a, const Point& b, const Point& c) {
    bool certain = false;
    const double determinant = filteredOrient<double>(a, b, c, certain);
    if (certain) {
        return determinant;
    }
    if constexpr (kExtendedStage) {
        const long double extended = filteredOrient<long double>(a, b, c, certain);
        if (certain) {
            return signOfExtended(extended);
        }
    }
    return exactOrient(a, b, c);
}

double inCircle(const Point& a, const Point& b, const Point& c, const Point& d) {
    bool certain = false;
    const double determinant = filteredInCircle<double>(a, b, c, d, certain);
    if (certain) {
        return determinant;
    }
    if constexpr (kExtendedStage) {
        const long double extended = filteredInCircle<long double>(a, b, c, d, certain);
        if (certain) {
            return signOfExtended(extended);
        }
    }
    return exactInCircle(a, b, c, d);
}

} // namespace CDT::detail
