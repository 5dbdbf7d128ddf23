#include "gl/Environment.h"

#include "ray/EnvironmentMap.h"

#include <algorithm>
#include <cmath>

namespace RED::detail::gl {

namespace {
using ray::Rgb;
using ray::V3;

constexpr double pi = 3.14159265358979323846;

V3 directionOf(int i, int j, int width, int height) {
    const double phi = 2.0 * pi * (i + 0.5) / width;
    const double theta = pi * (1.0 - (j + 0.5) / height);
    return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

double solidAngle(int j, int width, int height) {
    const double theta = pi * (1.0 - (j + 0.5) / height);
    return (2.0 * pi / width) * (pi / height) * std::sin(theta);
}

// Half the size on both axes, each pixel the mean of the four it covers.
std::vector<float> halve(const std::vector<float>& source, int width, int height) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    std::vector<float> out(std::size_t(w) * h * 3);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            for (int c = 0; c < 3; ++c) {
                float sum = 0.0f;
                for (int dj = 0; dj < 2; ++dj) {
                    for (int di = 0; di < 2; ++di) {
                        const int x = std::min(2 * i + di, width - 1), y = std::min(2 * j + dj, height - 1);
                        sum += source[(std::size_t(y) * width + x) * 3 + c];
                    }
                }
                out[(std::size_t(j) * w + i) * 3 + c] = sum * 0.25f;
            }
        }
    }
    return out;
}

// Each pixel of a width x height map: the source convolved with the lobe cos^exponent around its
// direction, normalised.
std::vector<float> convolve(const std::vector<float>& source, int sourceWidth, int sourceHeight, int width,
                            int height, double exponent) {
    std::vector<V3> directions(std::size_t(sourceWidth) * sourceHeight);
    std::vector<double> areas(static_cast<std::size_t>(sourceHeight));
    for (int j = 0; j < sourceHeight; ++j) {
        areas[std::size_t(j)] = solidAngle(j, sourceWidth, sourceHeight);
        for (int i = 0; i < sourceWidth; ++i) {
            directions[std::size_t(j) * sourceWidth + i] = directionOf(i, j, sourceWidth, sourceHeight);
        }
    }
    std::vector<float> out(std::size_t(width) * height * 3);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const V3 d = directionOf(i, j, width, height);
            Rgb sum;
            double weights = 0.0;
            for (std::size_t k = 0; k < directions.size(); ++k) {
                const double c = ray::dot(d, directions[k]);
                if (c <= 0.0) {
                    continue;
                }
                const double w = std::pow(c, exponent) * areas[k / std::size_t(sourceWidth)];
                sum = sum + Rgb{source[k * 3], source[k * 3 + 1], source[k * 3 + 2]} * w;
                weights += w;
            }
            const double norm = weights > 0.0 ? 1.0 / weights : 0.0;
            float* p = &out[(std::size_t(j) * width + i) * 3];
            p[0] = float(sum.r * norm), p[1] = float(sum.g * norm), p[2] = float(sum.b * norm);
        }
    }
    return out;
}

std::array<double, 9> basis(const V3& d) {
    return {0.282095,
            0.488603 * d.y,
            0.488603 * d.z,
            0.488603 * d.x,
            1.092548 * d.x * d.y,
            1.092548 * d.y * d.z,
            0.315392 * (3.0 * d.z * d.z - 1.0),
            1.092548 * d.x * d.z,
            0.546274 * (d.x * d.x - d.y * d.y)};
}
// The irradiance of the rows from `firstRow` up (bottom row first) of a width x height map: its
// projection on the harmonics, then the cosine lobe's factors (pi, 2 pi / 3, pi / 4) over pi, the
// kit's irradiance having no 1 / pi.
std::array<Color, 9> irradianceOf(const std::vector<float>& source, int width, int height, int firstRow) {
    std::array<Rgb, 9> projected{};
    for (int j = firstRow; j < height; ++j) {
        const double area = solidAngle(j, width, height);
        for (int i = 0; i < width; ++i) {
            const std::array<double, 9> y = basis(directionOf(i, j, width, height));
            const float* p = &source[(std::size_t(j) * width + i) * 3];
            const Rgb radiance{p[0], p[1], p[2]};
            for (int k = 0; k < 9; ++k) {
                projected[std::size_t(k)] = projected[std::size_t(k)] + radiance * (y[std::size_t(k)] * area);
            }
        }
    }
    static constexpr double bandFactor[9] = {1.0,  2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 0.25,
                                             0.25, 0.25,      0.25,      0.25};
    std::array<Color, 9> irradiance{};
    for (int k = 0; k < 9; ++k) {
        const Rgb c = projected[std::size_t(k)] * bandFactor[k];
        irradiance[std::size_t(k)] = Color(float(c.r), float(c.g), float(c.b));
    }
    return irradiance;
}
} // namespace

FilteredEnvironment filterEnvironment(const ray::EnvironmentMap& map, double scale) {
    FilteredEnvironment result;
    const int width = environmentWidth, height = environmentWidth / 2;
    std::vector<float>& sharp = result.levels[0];
    sharp.resize(std::size_t(width) * height * 3);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const Rgb radiance =
                map.present() ? map.radiance(directionOf(i, j, width, height)) * scale : Rgb{};
            float* p = &sharp[(std::size_t(j) * width + i) * 3];
            p[0] = float(radiance.r), p[1] = float(radiance.g), p[2] = float(radiance.b);
        }
    }
    if (std::equal(sharp.begin() + 3, sharp.end(), sharp.begin())) {
        // One radiance everywhere (an ambient light): every level is that radiance, and so is
        // the irradiance from every side.
        for (int level = 1; level < environmentLevels; ++level) {
            const std::size_t pixels = std::size_t(width >> level) * std::size_t(height >> level);
            std::vector<float>& out = result.levels[std::size_t(level)];
            out.resize(pixels * 3);
            for (std::size_t k = 0; k < pixels; ++k) {
                std::copy(sharp.begin(), sharp.begin() + 3, out.begin() + std::ptrdiff_t(k * 3));
            }
        }
        result.irradiance[0] = Color(sharp[0] / 0.282095, sharp[1] / 0.282095, sharp[2] / 0.282095);
        // The upper half of a uniform radiance L gives a surface facing n the irradiance
        // L (1 + n.z) / 2.
        result.skyIrradiance[0] =
            Color(sharp[0] / (2.0 * 0.282095), sharp[1] / (2.0 * 0.282095), sharp[2] / (2.0 * 0.282095));
        result.skyIrradiance[2] =
            Color(sharp[0] / (2.0 * 0.488603), sharp[1] / (2.0 * 0.488603), sharp[2] / (2.0 * 0.488603));
        return result;
    }
    // Levels 1 and 2 are sharp enough for a plain reduction; the blurrier ones are convolved from
    // the 32 x 16 reduction.
    result.levels[1] = halve(sharp, width, height);
    result.levels[2] = halve(result.levels[1], width / 2, height / 2);
    const std::vector<float>& coarse = result.levels[2];
    const int coarseWidth = width / 4, coarseHeight = height / 4;
    for (int level = 3; level < environmentLevels; ++level) {
        result.levels[std::size_t(level)] = convolve(coarse, coarseWidth, coarseHeight, width >> level,
                                                     height >> level, std::exp2(11.0 - 2.0 * level));
    }
    const int sw = width / 2, sh = height / 2;
    result.irradiance = irradianceOf(result.levels[1], sw, sh, 0);
    // The rows of the upper half only: the map's rows split at the horizon.
    result.skyIrradiance = irradianceOf(result.levels[1], sw, sh, sh / 2);
    return result;
}

} // namespace RED::detail::gl
