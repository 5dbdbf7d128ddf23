#include "ray/EnvironmentMap.h"

#include "image/Image2DImpl.h"
#include "image/PhysicalSky.h"

#include <cstring>

namespace RED::detail::ray {

void EnvironmentMap::fromImage(const Image2DImpl& image) {
    const int w = image.GetLocalWidth();
    const int h = image.GetLocalHeight();
    const std::vector<unsigned char>& bytes = image.pixels();
    const FORMAT format = image.GetLocalFormat();
    std::size_t pixelBytes = 0;
    switch (format) {
    case FMT_RGBA:
    case FMT_FLOAT:
        pixelBytes = 4;
        break;
    case FMT_RGB:
        pixelBytes = 3;
        break;
    case FMT_FLOAT_RGBA:
        pixelBytes = 16;
        break;
    case FMT_FLOAT_RGB:
        pixelBytes = 12;
        break;
    default:
        break;
    }
    if (w < 1 || h < 1 || pixelBytes == 0 || bytes.size() < std::size_t(w) * h * pixelBytes) {
        *this = EnvironmentMap();
        return;
    }
    m_width = w;
    m_height = h;
    m_pixels.resize(std::size_t(w) * h);
    for (std::size_t i = 0; i < m_pixels.size(); ++i) {
        const unsigned char* p = bytes.data() + i * pixelBytes;
        Rgb& out = m_pixels[i];
        if (format == FMT_RGBA || format == FMT_RGB) {
            out = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
        } else if (format == FMT_FLOAT) {
            float v = 0.0f;
            std::memcpy(&v, p, 4);
            out = {v, v, v};
        } else {
            float v[3];
            std::memcpy(v, p, sizeof v);
            out = {v[0], v[1], v[2]};
        }
        if (!std::isfinite(out.r) || !std::isfinite(out.g) || !std::isfinite(out.b)) {
            out = {};
        }
        out = {std::max(out.r, 0.0), std::max(out.g, 0.0), std::max(out.b, 0.0)};
    }
    buildDistribution();
}

void EnvironmentMap::fromSky(const SkyModel& sky, int width) {
    const int height = std::max(1, width / 2);
    const std::vector<float> values = skyPixels(sky, width, height, false);
    m_width = width;
    m_height = height;
    m_pixels.resize(std::size_t(width) * height);
    for (std::size_t i = 0; i < m_pixels.size(); ++i) {
        m_pixels[i] = {std::max(0.0f, values[i * 3]), std::max(0.0f, values[i * 3 + 1]),
                       std::max(0.0f, values[i * 3 + 2])};
    }
    buildDistribution();
}

void EnvironmentMap::fromUniform(const Rgb& radiance) {
    m_width = 1;
    m_height = 1;
    m_pixels.assign(1, radiance);
    buildDistribution();
}

void EnvironmentMap::buildDistribution() {
    const std::size_t count = std::size_t(m_width) * m_height;
    m_pixelProbability.assign(count, 0.0);
    m_columnCdf.assign(std::size_t(m_width + 1) * m_height, 0.0);
    m_rowCdf.assign(std::size_t(m_height) + 1, 0.0);
    double total = 0.0;
    for (int row = 0; row < m_height; ++row) {
        const double zenith = pi * (1.0 - (row + 0.5) / m_height);
        const double sine = std::sin(zenith);
        double* cdf = &m_columnCdf[std::size_t(row) * (m_width + 1)];
        for (int column = 0; column < m_width; ++column) {
            const std::size_t index = std::size_t(row) * m_width + column;
            // A floor keeps every direction reachable, so dark regions are still sampled a little.
            const double weight = (m_pixels[index].luminance() + 1e-6) * sine;
            m_pixelProbability[index] = weight;
            cdf[column + 1] = cdf[column] + weight;
        }
        m_rowCdf[std::size_t(row) + 1] = m_rowCdf[std::size_t(row)] + cdf[m_width];
        total += cdf[m_width];
    }
    if (total <= 0.0) {
        total = 1.0;
    }
    // How far the brightest pixel stands above the mean radiance over the sphere.
    double brightest = 0.0;
    double weighted = 0.0;
    double solidAngle = 0.0;
    for (int row = 0; row < m_height; ++row) {
        const double sine = std::sin(pi * (1.0 - (row + 0.5) / m_height));
        for (int column = 0; column < m_width; ++column) {
            const double luminance = m_pixels[std::size_t(row) * m_width + column].luminance();
            brightest = std::max(brightest, luminance);
            weighted += luminance * sine;
            solidAngle += sine;
        }
    }
    const double mean = solidAngle > 0.0 ? weighted / solidAngle : 0.0;
    m_importanceShare = mean > 0.0 && brightest > 2.0 * mean ? 0.5 : 0.0;
    for (int row = 0; row < m_height; ++row) {
        double* cdf = &m_columnCdf[std::size_t(row) * (m_width + 1)];
        const double rowTotal = cdf[m_width];
        for (int column = 1; column <= m_width; ++column) {
            cdf[column] = rowTotal > 0.0 ? cdf[column] / rowTotal : double(column) / m_width;
        }
    }
    for (double& value : m_rowCdf) {
        value /= total;
    }
    for (double& value : m_pixelProbability) {
        value /= total;
    }
}

int EnvironmentMap::pixelOf(const V3& d, int& row) const {
    double u = std::atan2(d.y, d.x) / (2.0 * pi);
    if (u < 0.0) {
        u += 1.0;
    }
    const double v = 1.0 - std::acos(std::clamp(d.z, -1.0, 1.0)) / pi;
    row = std::clamp(int(v * m_height), 0, m_height - 1);
    return std::clamp(int(u * m_width), 0, m_width - 1);
}

Rgb EnvironmentMap::radiance(const V3& direction) const {
    if (m_width == 0) {
        return {};
    }
    int row = 0;
    const int column = pixelOf(direction, row);
    return m_pixels[std::size_t(row) * m_width + column];
}

namespace {
// The first index i in [0, n) with cdf[i + 1] > u (cdf holds n + 1 rising values from 0 to 1).
int search(const double* cdf, int n, double u) {
    const double* found = std::upper_bound(cdf + 1, cdf + n + 1, u);
    return std::clamp(int(found - cdf) - 1, 0, n - 1);
}
} // namespace

V3 EnvironmentMap::sample(double u1, double u2, double& density, Rgb& radiance) const {
    density = 0.0;
    radiance = {};
    if (m_width == 0) {
        return {0.0, 0.0, 1.0};
    }
    const int row = search(m_rowCdf.data(), m_height, u1);
    const double rowLow = m_rowCdf[std::size_t(row)];
    const double rowSpan = m_rowCdf[std::size_t(row) + 1] - rowLow;
    const double fv = rowSpan > 0.0 ? std::clamp((u1 - rowLow) / rowSpan, 0.0, 1.0) : 0.5;
    const double* cdf = &m_columnCdf[std::size_t(row) * (m_width + 1)];
    const int column = search(cdf, m_width, u2);
    const double columnSpan = cdf[column + 1] - cdf[column];
    const double fu = columnSpan > 0.0 ? std::clamp((u2 - cdf[column]) / columnSpan, 0.0, 1.0) : 0.5;
    const double u = (column + fu) / m_width;
    const double v = (row + fv) / m_height;
    const double zenith = pi * (1.0 - v);
    const double azimuth = 2.0 * pi * u;
    const double sine = std::sin(zenith);
    const V3 direction{sine * std::cos(azimuth), sine * std::sin(azimuth), std::cos(zenith)};
    const std::size_t index = std::size_t(row) * m_width + column;
    radiance = m_pixels[index];
    if (sine > 1e-9) {
        density = m_pixelProbability[index] * m_width * m_height / (2.0 * pi * pi * sine);
    }
    return direction;
}

double EnvironmentMap::density(const V3& direction) const {
    if (m_width == 0) {
        return 0.0;
    }
    const double sine = std::sqrt(std::max(0.0, 1.0 - direction.z * direction.z));
    if (sine <= 1e-9) {
        return 0.0;
    }
    int row = 0;
    const int column = pixelOf(direction, row);
    return m_pixelProbability[std::size_t(row) * m_width + column] * m_width * m_height /
           (2.0 * pi * pi * sine);
}

void EnvironmentMap::lookup(const V3& direction, Rgb& radiance, double& density) const {
    radiance = {};
    density = 0.0;
    if (m_width == 0) {
        return;
    }
    int row = 0;
    const int column = pixelOf(direction, row);
    const std::size_t index = std::size_t(row) * m_width + column;
    radiance = m_pixels[index];
    const double sine = std::sqrt(std::max(0.0, 1.0 - direction.z * direction.z));
    if (sine > 1e-9) {
        density = m_pixelProbability[index] * m_width * m_height / (2.0 * pi * pi * sine);
    }
}

} // namespace RED::detail::ray
