#pragma once

// Small value types and sampling routines of the ray tracer: vectors and colours in doubles, a
// deterministic generator, orthonormal frames, the cosine and GGX microfacet lobes.

#include "RED/Color.h"
#include "RED/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace RED::detail::ray {

inline constexpr double pi = 3.14159265358979323846;

struct V3 {
    double x = 0.0, y = 0.0, z = 0.0;
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(double s) const { return {x * s, y * s, z * s}; }
    V3 operator-() const { return {-x, -y, -z}; }
};
inline double dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline V3 normalized(const V3& v) {
    const double length = std::sqrt(dot(v, v));
    return length > 0.0 ? v * (1.0 / length) : v;
}
inline V3 toV3(const Vector3& v) {
    return {v._x, v._y, v._z};
}

// Linear RGB.
struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator*(const Rgb& o) const { return {r * o.r, g * o.g, b * o.b}; }
    Rgb operator*(double s) const { return {r * s, g * s, b * s}; }
    [[nodiscard]] double maximum() const { return std::max({r, g, b}); }
    [[nodiscard]] double mean() const { return (r + g + b) / 3.0; }
    [[nodiscard]] double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};
inline Rgb toRgb(const Color& c) {
    return {c.R, c.G, c.B};
}

// A small deterministic generator (PCG32) seeded from a pixel, a pass and a fixed seed (changed by
// `seed`, for pictures independent of the usual ones).
class Random {
public:
    Random(std::uint32_t x, std::uint32_t y, std::uint32_t pass, std::uint32_t seed = 0) {
        const std::uint32_t fixedSeed = 0x9E3779B9u + seed * 0x632BE5ABu;
        m_state =
            (std::uint64_t(hash(x * 0x8DA6B343u ^ hash(y * 0xD8163841u ^ hash(pass + fixedSeed)))) << 32) ^
            hash(pass * 0xCB1AB31Fu + x + 7u * y);
        next();
    }
    // Uniform in [0, 1).
    double next() {
        const std::uint64_t old = m_state;
        m_state = old * 6364136223846793005ull + 1442695040888963407ull;
        const auto shifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
        const auto rotation = std::uint32_t(old >> 59u);
        const std::uint32_t value = (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
        return value * (1.0 / 4294967296.0);
    }

private:
    static std::uint32_t hash(std::uint32_t v) {
        v ^= v >> 16u;
        v *= 0x7FEB352Du;
        v ^= v >> 15u;
        v *= 0x846CA68Bu;
        v ^= v >> 16u;
        return v;
    }
    std::uint64_t m_state = 0;
};

// The direction numbers of the second dimension of Sobol's sequence, bits reversed (least
// significant first), combined a byte of the index at a time.
struct SobolTables {
    std::uint32_t table[4][256] = {};
    constexpr SobolTables() {
        // Direction number k of the second dimension: v = 2^31, then v ^= v >> 1 at each
        // step; reversed, v = 1, then v ^= v << 1.
        std::uint32_t direction[32] = {};
        std::uint32_t v = 1u;
        for (int k = 0; k < 32; ++k, v ^= v << 1u) {
            direction[k] = v;
        }
        for (int byte = 0; byte < 4; ++byte) {
            for (std::uint32_t value = 0; value < 256; ++value) {
                std::uint32_t r = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    if (value & (1u << bit)) {
                        r ^= direction[byte * 8 + bit];
                    }
                }
                table[byte][value] = r;
            }
        }
    }
    constexpr const std::uint32_t* operator[](int byte) const { return table[byte]; }
};
inline constexpr SobolTables sobolTables{};

// The numbers of one camera path: an Owen-scrambled Sobol sequence in two dimensions for each
// decision of the first surfaces (the pixel's position, then per surface the bounce direction,
// the sun's disc, the sky's direction, the lobe and the sky's strategy, the emitters), each pair
// shuffled and scrambled by its own hash of the pixel, so that the samples of a pixel spread
// evenly over every pair of decisions while neighbouring pixels stay uncorrelated. Every point is
// uniform on its square: the mean stays the same. Deeper surfaces and the rarer decisions draw
// from the pixel's generator.
class Sampler {
public:
    // Surfaces of a path sampled from the sequence; deeper ones use the generator.
    static constexpr int sequencedSurfaces = 4;
    // The pairs of a surface: 0 bounce direction, 1 sun's disc, 2 sky's direction, 3 (lobe pick,
    // sky strategy), 4 and 5 (emitter point and triangle, Fresnel's choice).
    static constexpr int pairsPerSurface = 6;

    // The index-th path of the pixel (x, y); another seed gives another picture of the same mean.
    Sampler(std::uint32_t x, std::uint32_t y, std::uint32_t index, std::uint32_t seed = 0)
        : m_pixel(mix(x * 0x8DA6B343u ^ mix(y * 0xD8163841u + 0x68E31DA4u + seed * 0x9E3779B1u))),
          m_index(index), m_random(x, y, index, seed) {}

    // Numbers for the surface of the path at depth (-1: the camera's pixel position).
    void surface(int depth) { m_surface = depth; }

    // The two numbers of pair p of the current surface, in [0, 1).
    void pair(int p, double& u1, double& u2) {
        if (m_surface >= sequencedSurfaces) {
            u1 = m_random.next();
            u2 = m_random.next();
            return;
        }
        const std::uint32_t seed =
            mix(m_pixel + std::uint32_t((m_surface + 1) * pairsPerSurface + p) * 0x9E3779B9u);
        // The index shuffled, then both coordinates scrambled, each by its own seed. The Sobol
        // points are built with their bits reversed (least significant first), the order in
        // which the scrambling hash works.
        const std::uint32_t i = reverse(permute(reverse(m_index), seed));
        u1 = reverse(permute(i, seed * 0x2C1B3C6Du + 0x297A2D39u)) * (1.0 / 4294967296.0);
        u2 = reverse(permute(sobol1Reversed(i), seed * 0x85EBCA77u + 0x68E31DA4u)) * (1.0 / 4294967296.0);
    }
    double first(int p) {
        double u1 = 0.0, u2 = 0.0;
        pair(p, u1, u2);
        return u1;
    }
    double second(int p) {
        double u1 = 0.0, u2 = 0.0;
        pair(p, u1, u2);
        return u2;
    }
    // A number of the generator, uniform in [0, 1).
    double next() { return m_random.next(); }

private:
    static std::uint32_t mix(std::uint32_t v) {
        v ^= v >> 16u;
        v *= 0x7FEB352Du;
        v ^= v >> 15u;
        v *= 0x846CA68Bu;
        v ^= v >> 16u;
        return v;
    }
    static std::uint32_t reverse(std::uint32_t v) {
        v = __builtin_bswap32(v);
        v = ((v >> 4u) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4u);
        v = ((v >> 2u) & 0x33333333u) | ((v & 0x33333333u) << 2u);
        return ((v >> 1u) & 0x55555555u) | ((v & 0x55555555u) << 1u);
    }
    // The second dimension of Sobol's sequence with its bits reversed: the exclusive or of the
    // direction numbers of the index's bits.
    static std::uint32_t sobol1Reversed(std::uint32_t i) {
        return sobolTables[0][i & 255u] ^ sobolTables[1][(i >> 8u) & 255u] ^
               sobolTables[2][(i >> 16u) & 255u] ^ sobolTables[3][i >> 24u];
    }
    // Laine and Karras' permutation: every bit depends only on the bits below it, so that on
    // reversed bits it is Owen's nested uniform scrambling.
    static std::uint32_t permute(std::uint32_t v, std::uint32_t seed) {
        v += seed;
        v ^= v * 0x6C50B47Cu;
        v ^= v * 0xB82F1E52u;
        v ^= v * 0xC7AFE638u;
        v ^= v * 0x8D22F6E6u;
        return v;
    }

    std::uint32_t m_pixel;
    std::uint32_t m_index;
    int m_surface = -1;
    Random m_random;
};

// The point of the unit circle at the angle 2 pi u (u in [0, 1)): cosine and sine to about 2e-9
// by short series on an eighth of the circle, a fraction of the library's sincos.
inline void unitCircle(double u, double& c, double& s) {
    const double x = (u - std::floor(u)) * 4.0;
    const int quadrant = std::min(int(x), 3);
    const double t = (x - quadrant - 0.5) * (pi / 2.0); // in [-pi / 4, pi / 4]
    const double t2 = t * t;
    const double sinT = t * (1.0 - t2 / 6.0 * (1.0 - t2 / 20.0 * (1.0 - t2 / 42.0 * (1.0 - t2 / 72.0))));
    const double cosT = 1.0 - t2 / 2.0 * (1.0 - t2 / 12.0 * (1.0 - t2 / 30.0 * (1.0 - t2 / 56.0 * (1.0 - t2 / 90.0))));
    constexpr double half = 0.70710678118654752440;
    // The angle within the quadrant is t + pi / 4.
    const double cq = (cosT - sinT) * half;
    const double sq = (sinT + cosT) * half;
    switch (quadrant) {
    case 0:
        c = cq, s = sq;
        break;
    case 1:
        c = -sq, s = cq;
        break;
    case 2:
        c = -cq, s = -sq;
        break;
    default:
        c = sq, s = -cq;
        break;
    }
}

// An orthonormal frame around a unit normal.
inline void frame(const V3& n, V3& t, V3& b) {
    const V3 helper = std::abs(n.x) > 0.9 ? V3{0.0, 1.0, 0.0} : V3{1.0, 0.0, 0.0};
    t = normalized(cross(helper, n));
    b = cross(n, t);
}

// A direction around n with the density cos / pi.
inline V3 cosineSample(const V3& n, double u1, double u2) {
    const double r = std::sqrt(u1);
    double c = 0.0;
    double s = 0.0;
    unitCircle(u2, c, s);
    V3 t, b;
    frame(n, t, b);
    return normalized(t * (r * c) + b * (r * s) + n * std::sqrt(std::max(0.0, 1.0 - u1)));
}

inline V3 reflect(const V3& d, const V3& n) {
    return d - n * (2.0 * dot(d, n));
}

// Fresnel reflectance of a dielectric (Schlick's approximation) for cosI on the incident side.
// Leaving the denser medium the curve follows the transmitted angle (the cosine on the thin side),
// which reaches total internal reflection where Snell's law does.
inline double fresnel(double cosI, double etaI, double etaT) {
    const double r0 = (etaI - etaT) / (etaI + etaT);
    const double f0 = r0 * r0;
    double c = std::clamp(cosI, 0.0, 1.0);
    if (etaI > etaT) {
        const double eta = etaI / etaT;
        const double sin2T = eta * eta * (1.0 - c * c);
        if (sin2T >= 1.0) {
            return 1.0;
        }
        c = std::sqrt(1.0 - sin2T);
    }
    const double m = 1.0 - c;
    return f0 + (1.0 - f0) * (m * m) * (m * m) * m;
}

// Exact Fresnel reflectance of unpolarised light entering a dielectric of index eta from air.
inline double dielectricFresnel(double cosI, double eta) {
    const double c = std::clamp(cosI, 0.0, 1.0);
    const double sin2T = (1.0 - c * c) / (eta * eta);
    if (sin2T >= 1.0) {
        return 1.0;
    }
    const double cosT = std::sqrt(1.0 - sin2T);
    const double parallel = (eta * c - cosT) / (eta * c + cosT);
    const double perpendicular = (c - eta * cosT) / (c + eta * cosT);
    return 0.5 * (parallel * parallel + perpendicular * perpendicular);
}

// Schlick's reflectance of a conductor whose colour at normal incidence is f0.
inline Rgb conductorFresnel(const Rgb& f0, double cosI) {
    const double m = 1.0 - std::clamp(cosI, 0.0, 1.0);
    const double rise = (m * m) * (m * m) * m;
    return {f0.r + (1.0 - f0.r) * rise, f0.g + (1.0 - f0.g) * rise, f0.b + (1.0 - f0.b) * rise};
}

// The reflectance of a dielectric coat of index eta whose colour at normal incidence is f0: it
// rises to white at grazing angles as the coat's own Fresnel curve does.
inline Rgb coatFresnel(const Rgb& f0, double cosI, double eta) {
    const double head = dielectricFresnel(1.0, eta);
    const double rise = head < 1.0 ? std::clamp((dielectricFresnel(cosI, eta) - head) / (1.0 - head), 0.0, 1.0)
                                   : 0.0;
    return {f0.r + (1.0 - f0.r) * rise, f0.g + (1.0 - f0.g) * rise, f0.b + (1.0 - f0.b) * rise};
}

// The GGX (Trowbridge-Reitz) microfacet distribution of roughness alpha, with Smith's shadowing.
// Its reflection lobe never returns more energy than it receives.
struct Ggx {
    double alpha = 0.5;

    // The distribution of microfacet normals at cosine c to the surface normal.
    [[nodiscard]] double d(double c) const {
        if (c <= 0.0) {
            return 0.0;
        }
        const double a2 = alpha * alpha;
        const double k = c * c * (a2 - 1.0) + 1.0;
        return a2 / (pi * k * k);
    }
    // Smith's masking of one direction at cosine c to the normal.
    [[nodiscard]] double g1(double c) const {
        if (c <= 0.0) {
            return 0.0;
        }
        const double a2 = alpha * alpha;
        return 2.0 * c / (c + std::sqrt(a2 + (1.0 - a2) * c * c));
    }
    // The density per steradian of reflecting view into l by a normal drawn by sampleNormal.
    [[nodiscard]] double reflectionDensity(const V3& n, const V3& view, const V3& l) const {
        const V3 h = normalized(view + l);
        const double vh = dot(view, h);
        return vh > 0.0 ? d(dot(n, h)) * dot(n, h) / (4.0 * vh) : 0.0;
    }
    // A microfacet normal around n with the density d(cos) cos.
    [[nodiscard]] V3 sampleNormal(const V3& n, double u1, double u2) const {
        const double tan2 = alpha * alpha * u1 / std::max(1.0 - u1, 1e-12);
        const double cosTheta = 1.0 / std::sqrt(1.0 + tan2);
        const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
        double c = 0.0;
        double s = 0.0;
        unitCircle(u2, c, s);
        V3 t, b;
        frame(n, t, b);
        return normalized(t * (sinTheta * c) + b * (sinTheta * s) + n * cosTheta);
    }
};

// The microfacet roughness that matches the real-time renderer's Blinn-Phong highlight of a
// glossiness in [0, 1] (exponent 2^(1 + 11 g)).
inline double roughnessOf(double glossiness) {
    const double exponent = std::exp2(1.0 + 11.0 * std::clamp(glossiness, 0.0, 1.0));
    return std::sqrt(2.0 / (exponent + 2.0));
}

} // namespace RED::detail::ray
