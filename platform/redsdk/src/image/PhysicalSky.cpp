/*
 * Computes the colour of a clear sky and of the sun from a turbidity and a sun direction, with Z
 * up, and tabulates them as float RGB panoramas. skyRadiance scales a zenith colour by how the
 * Perez formula varies over the sky, then converts it to RGB. skyPixels asks a small cache shared
 * by all callers, which runs makeSkyPixels on a miss. Directions must have unit length, since
 * angles are taken from dot products.
 */
#include "image/PhysicalSky.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <numbers>

namespace RED::detail {

namespace {
constexpr double kPi = std::numbers::pi;
// Sky luminances of the model are in kcd/m2; this brings a clear noon sky near 0.1 per steradian.
constexpr double skyScale = 0.03;

// Relative brightness at angle theta from the zenith and gamma from the sun. It has no unit of its
// own: skyRadiance uses it as a ratio to its value at the zenith.
struct Perez {
    double a, b, c, d, e;
    [[nodiscard]] double operator()(double theta, double gamma) const {
        // At the horizon the cosine is 0 and b / cosTheta would be infinite. The limit makes the
        // last half degree or so above it uniform.
        const double cosTheta = std::max(std::cos(theta), 0.01);
        const double cosGamma = std::cos(gamma);
        return (1.0 + a * std::exp(b / cosTheta)) * (1.0 + c * std::exp(d * gamma) + e * cosGamma * cosGamma);
    }
};

struct Zenith {
    double luminance, x, y;
};

// Zenith luminance and chromaticity, with sunTheta in radians. For turbidity 2 and the sun
// overhead, chi is about 1.344 and the result about 15.5, with x 0.2667 and y 0.2772.
Zenith zenithOf(double turbidity, double sunTheta) {
    const double t = turbidity;
    const double chi = (4.0 / 9.0 - t / 120.0) * (kPi - 2.0 * sunTheta);
    // The fit can go negative: turbidity 1 with the sun overhead gives about -2.3, which becomes
    // 0.
    const double luminance = std::max((4.0453 * t - 4.9710) * std::tan(chi) - 0.2155 * t + 2.4192, 0.0);
    const double s = sunTheta, s2 = s * s, s3 = s2 * s;
    const double x = t * t * (0.00166 * s3 - 0.00375 * s2 + 0.00209 * s) +
                     t * (-0.02903 * s3 + 0.06377 * s2 - 0.03202 * s + 0.00394) +
                     (0.11693 * s3 - 0.21196 * s2 + 0.06052 * s + 0.25886);
    const double y = t * t * (0.00275 * s3 - 0.00610 * s2 + 0.00317 * s) +
                     t * (-0.04214 * s3 + 0.08970 * s2 - 0.04153 * s + 0.00516) +
                     (0.15346 * s3 - 0.26756 * s2 + 0.06670 * s + 0.26688);
    return {luminance, x, y};
}

Color xyYToRgb(double x, double y, double luminance) {
    // y is a divisor below.
    if (y <= 0.0) {
        return Color::BLACK;
    }
    const double X = x / y * luminance;
    const double Z = (1.0 - x - y) / y * luminance;
    const double r = 3.2406 * X - 1.5372 * luminance - 0.4986 * Z;
    const double g = -0.9689 * X + 1.8758 * luminance + 0.0415 * Z;
    const double b = 0.0557 * X - 0.2040 * luminance + 1.0570 * Z;
    // Colours outside the RGB gamut come out with negative parts, which are cut to 0. White at x =
    // y = 1/3 and luminance 1 gives about 1.205, 0.948, 0.909.
    return {std::max(r, 0.0), std::max(g, 0.0), std::max(b, 0.0), 1.0};
}

double angleBetween(const Vector3& a, const Vector3& b) {
    // Rounding can take the dot product of two unit vectors just past 1, where acos gives NaN.
    return std::acos(std::clamp(a.Dot(b), -1.0, 1.0));
}
} // namespace

// u turns around Z from +X, and v climbs from straight down at 0 to straight up at 1. For example,
// u 0.25 and v 0.5 give +Y.
Vector3 sphericalDirection(double u, double v) {
    const double phi = 2.0 * kPi * u;
    const double theta = kPi * (1.0 - v);
    return {std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta)};
}

Color skyRadiance(const SkyModel& sky, const Vector3& direction) {
    const double t = sky.turbidity;
    // Each coefficient is linear in turbidity; at 2, the first is 0.3574 - 1.4630 = -1.1056.
    const Perez luminance{0.1787 * t - 1.4630, -0.3554 * t + 0.4275, -0.0227 * t + 5.3251,
                          0.1206 * t - 2.5771, -0.0670 * t + 0.3703};
    const Perez chromaX{-0.0193 * t - 0.2592, -0.0665 * t + 0.0008, -0.0004 * t + 0.2125,
                        -0.0641 * t - 0.8989, -0.0033 * t + 0.0452};
    const Perez chromaY{-0.0167 * t - 0.2608, -0.0950 * t + 0.0092, -0.0079 * t + 0.2102,
                        -0.0441 * t - 1.6537, -0.0109 * t + 0.0529};
    // The model holds for a sun above the horizon; below it the sky keeps its dusk look.
    const double sunTheta = std::min(angleBetween(sky.sunDirection, Vector3::ZAXIS), kPi / 2.0 - 0.01);
    Vector3 up = direction;
    up._z = std::max(up._z, 0.001); // the ground reflects the horizon
    // Raising z changed the length, and angleBetween needs unit vectors.
    up.Normalize();
    const double theta = angleBetween(up, Vector3::ZAXIS);
    const double gamma = angleBetween(up, sky.sunDirection);
    const Zenith zenith = zenithOf(t, sunTheta);
    // The divisor is the formula at the zenith, where theta is 0 and gamma equals the sun's own
    // angle. The ratio is 1 there, so the zenith keeps its fitted value.
    const double Y = zenith.luminance * luminance(theta, gamma) / luminance(0.0, sunTheta);
    const double x = zenith.x * chromaX(theta, gamma) / chromaX(0.0, sunTheta);
    const double y = zenith.y * chromaY(theta, gamma) / chromaY(0.0, sunTheta);
    Color color = xyYToRgb(x, y, Y) * (skyScale * sky.multiplier * sky.skyIntensity);
    color.A = 1.0f;
    if (direction._z < 0.0) {
        const Color ground{sky.groundColor.R * color.R, sky.groundColor.G * color.G,
                           sky.groundColor.B * color.B};
        return ground;
    }
    return color;
}

Color sunRadiance(const SkyModel& sky) {
    const double elevation = std::asin(std::clamp(sky.sunDirection._z, -1.0, 1.0));
    if (elevation <= 0.0) {
        return Color::BLACK;
    }
    // Air mass through a spherical atmosphere, and a wavelength-dependent extinction.
    const double airMass =
        1.0 / (std::sin(elevation) + 0.50572 * std::pow(elevation * 180.0 / kPi + 6.07995, -1.6364));
    const double haze = 0.02 * (sky.turbidity - 1.0);
    const double scale = sky.multiplier * sky.sunIntensity;
    const auto extinction = [&](double rayleigh) {
        return std::exp(-(rayleigh + haze) * airMass);
    };
    // Blue fades fastest, which reddens a low sun. At turbidity 1 there is no haze: air mass 1
    // leaves 0.98, 0.95 and 0.90, while 38 leaves about 0.47, 0.15 and 0.015.
    return {scale * extinction(0.02), scale * extinction(0.05), scale * extinction(0.11), 1.0};
}

namespace {

// Declared ahead because SkyCache calls it; the definition is in the same unnamed namespace
// further down.
std::vector<float> makeSkyPixels(const SkyModel& sky, int width, int height, bool withSunDisc);

// The last few skies tabulated, by everything their pixels depend on: the same sky is asked for
// by every image and panorama face (and at several sizes) until the date, time, place or sky
// settings change.
class SkyCache {
public:
    static SkyCache& instance() {
        static SkyCache cache;
        return cache;
    }

    std::shared_ptr<const std::vector<float>> get(const SkyModel& sky, int width, int height, bool withSunDisc) {
        // A SkyModel field that affects the pixels must be part of this key, or a change to it
        // would return an old table. The match is exact, so the slightest move of the sun is a
        // miss.
        const Key key{sky.multiplier,
                      sky.turbidity,
                      sky.skyIntensity,
                      sky.groundColor.R,
                      sky.groundColor.G,
                      sky.groundColor.B,
                      sky.sunDirection._x,
                      sky.sunDirection._y,
                      sky.sunDirection._z,
                      sky.sunIntensity,
                      sky.sunDiscSize,
                      double(width),
                      double(height),
                      withSunDisc ? 1.0 : 0.0};
        {
            const std::lock_guard lock(m_mutex);
            for (const auto& [known, pixels] : m_entries) {
                if (known == key) {
                    return pixels;
                }
            }
        }
        // Computed without the lock, so a slow sky does not hold up other lookups. Two threads
        // that miss together both compute it and add equal entries.
        auto pixels = std::make_shared<const std::vector<float>>(makeSkyPixels(sky, width, height, withSunDisc));
        const std::lock_guard lock(m_mutex);
        m_entries.emplace_front(key, pixels);
        // The oldest insertion leaves first, as a hit does not move its entry. Callers that still
        // hold its pointer keep the pixels alive.
        if (m_entries.size() > 4) {
            m_entries.pop_back();
        }
        return pixels;
    }

private:
    using Key = std::array<double, 14>;
    std::mutex m_mutex;
    std::deque<std::pair<Key, std::shared_ptr<const std::vector<float>>>> m_entries;
};

} // namespace

std::vector<float> skyPixels(const SkyModel& sky, int width, int height, bool withSunDisc) {
    if (width < 1 || height < 1) {
        return {};
    }
    // The caller gets its own copy and may change it without touching the cached table.
    return *SkyCache::instance().get(sky, width, height, withSunDisc);
}

namespace {

std::vector<float> makeSkyPixels(const SkyModel& sky, int width, int height, bool withSunDisc) {
    std::vector<float> pixels(std::size_t(width) * std::size_t(height) * 3);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // Sampled at pixel centres. Row 0 looks down and the last row up; with a height of 2
            // they lie at 135 and 45 degrees from the zenith.
            const Vector3 direction = sphericalDirection((column + 0.5) / width, (row + 0.5) / height);
            const Color c = skyRadiance(sky, direction);
            float* p = &pixels[(std::size_t(row) * width + column) * 3];
            p[0] = c.R;
            p[1] = c.G;
            p[2] = c.B;
        }
    }
    if (withSunDisc && sky.sunDirection._z > 0.0) {
        const Vector3 s = sky.sunDirection;
        double phi = std::atan2(s._y, s._x);
        // atan2 gives -pi to pi, while columns run from 0 to 2 pi.
        if (phi < 0.0) {
            phi += 2.0 * kPi;
        }
        const double theta = angleBetween(s, Vector3::ZAXIS);
        // The clamp catches an angle that rounds to a full turn. A sun towards -Y has phi 3/2 pi,
        // so a width of 10 gives 7.5 and column 7.
        const int column = std::clamp(int(phi / (2.0 * kPi) * width), 0, width - 1);
        const int row = std::clamp(int((1.0 - theta / kPi) * height), 0, height - 1);
        // The solid angle of this one pixel, which shrinks towards the poles. The floor on the
        // sine avoids dividing by zero with the sun at the zenith.
        const double solidAngle = (2.0 * kPi / width) * (kPi / height) * std::max(std::sin(theta), 1e-3);
        // Dividing by the solid angle keeps the sun's total light the same at each table size:
        // smaller pixels are brighter in proportion.
        const Color sun = sunRadiance(sky) * (1.0 / solidAngle);
        float* p = &pixels[(std::size_t(row) * width + column) * 3];
        p[0] += sun.R;
        p[1] += sun.G;
        p[2] += sun.B;
    }
    return pixels;
}

} // namespace

} // namespace RED::detail
