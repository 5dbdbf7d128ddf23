/*
 * Turns an image, a sky model or a single radiance into a latitude-longitude grid of radiance that
 * can be looked up by direction and sampled by brightness. Each of the three sources fills the
 * size and the pixels and then calls buildDistribution, which derives the edge tables, the
 * densities and the alias table from them. Looking up goes from a direction to a pixel through
 * pixelOf, while sampling picks a pixel first and then a direction inside it. Both read the same
 * per-pixel density, so their results can be combined.
 */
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
    // The byte count is checked before any pixel is read. An unusable image resets the whole
    // object, so a map loaded earlier does not linger and present() becomes false.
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
        // One infinite or NaN channel blackens the whole pixel. Left in, it would make the total
        // weight infinite or NaN and spoil the density of every pixel.
        if (!std::isfinite(out.r) || !std::isfinite(out.g) || !std::isfinite(out.b)) {
            out = {};
        }
        out = {std::max(out.r, 0.0), std::max(out.g, 0.0), std::max(out.b, 0.0)};
    }
    buildDistribution();
}

// The sun's disc is left out of the tabulated sky. The height is half the width but at least 1, so
// width 512 gives 256 rows and width 1 still gives one.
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

// A single pixel covers the whole sphere. Its density comes out as 1 / (4 pi), about 0.08 per
// steradian, and importanceShare as 0, because the brightest pixel equals the mean.
void EnvironmentMap::fromUniform(const Rgb& radiance) {
    m_width = 1;
    m_height = 1;
    m_pixels.assign(1, radiance);
    buildDistribution();
}

// Must run after any change to the size or the pixels, since sample, density and lookup rely on
// the tables built here.
void EnvironmentMap::buildDistribution() {
    const std::size_t count = std::size_t(m_width) * m_height;
    m_rowZ.resize(std::size_t(m_height) + 1);
    for (int row = 0; row <= m_height; ++row) {
        m_rowZ[std::size_t(row)] = std::cos(pi * (1.0 - double(row) / m_height));
    }
    // The end values are set exactly, so that rounding in the cosine cannot leave a gap at the
    // poles or push a height outside [-1, 1].
    m_rowZ.front() = -1.0;
    m_rowZ.back() = 1.0;
    m_columnCos.resize(std::size_t(m_width));
    m_columnSin.resize(std::size_t(m_width));
    for (int column = 0; column < m_width; ++column) {
        m_columnCos[std::size_t(column)] = std::cos(2.0 * pi * column / m_width);
        m_columnSin[std::size_t(column)] = std::sin(2.0 * pi * column / m_width);
    }
    // Weights: luminance times solid angle. A floor keeps every direction reachable, so dark
    // regions are still sampled a little.
    std::vector<double> weights(count);
    double total = 0.0;
    double brightest = 0.0;
    double weighted = 0.0;
    for (int row = 0; row < m_height; ++row) {
        // A band of the sphere has the area 2 pi times its height in z, shared equally by the
        // columns. With 8 columns and 4 rows, a bottom pixel gets 0.785 * 0.293 = 0.23 steradians
        // and one in the next row 0.785 * 0.707 = 0.56.
        const double solidAngle = (2.0 * pi / m_width) * (m_rowZ[std::size_t(row) + 1] - m_rowZ[std::size_t(row)]);
        for (int column = 0; column < m_width; ++column) {
            const std::size_t index = std::size_t(row) * m_width + column;
            const double luminance = m_pixels[index].luminance();
            weights[index] = (luminance + 1e-6) * solidAngle;
            total += weights[index];
            brightest = std::max(brightest, luminance);
            weighted += luminance * solidAngle;
        }
    }
    if (total <= 0.0) {
        total = 1.0;
    }
    // How far the brightest pixel stands above the mean radiance over the sphere.
    const double mean = weighted / (4.0 * pi);
    // With a mean luminance of 1, a brightest pixel of 3 gives a share of 0.5, and one of 1.5
    // gives 0. A black map has mean 0 and also gets 0.
    m_importanceShare = mean > 0.0 && brightest > 2.0 * mean ? 0.5 : 0.0;
    m_pixelDensity.resize(count);
    for (int row = 0; row < m_height; ++row) {
        const double solidAngle = (2.0 * pi / m_width) * (m_rowZ[std::size_t(row) + 1] - m_rowZ[std::size_t(row)]);
        for (int column = 0; column < m_width; ++column) {
            const std::size_t index = std::size_t(row) * m_width + column;
            // The chance of drawing the pixel divided by its solid angle. Summed over the sphere,
            // density times solid angle gives 1.
            m_pixelDensity[index] = solidAngle > 0.0 ? weights[index] / total / solidAngle : 0.0;
        }
    }
    // Walker's alias table: each of the count slots holds its own pixel with a probability and
    // sends the rest to an alias.
    m_aliasProbability.assign(count, 1.0);
    // Each slot starts with probability 1 and itself as alias. Slots that rounding leaves over
    // when one of the lists runs empty therefore stay valid.
    m_alias.resize(count);
    std::vector<double> scaled(count);
    std::vector<std::uint32_t> small;
    std::vector<std::uint32_t> large;
    for (std::size_t i = 0; i < count; ++i) {
        // Scaled so that the average is 1: weights 1 and 3 become 0.5 and 1.5. Entries below 1
        // have room to spare in their slot, and the others have an excess to hand out.
        scaled[i] = weights[i] / total * double(count);
        m_alias[i] = std::uint32_t(i);
        (scaled[i] < 1.0 ? small : large).push_back(std::uint32_t(i));
    }
    while (!small.empty() && !large.empty()) {
        const std::uint32_t less = small.back();
        small.pop_back();
        const std::uint32_t more = large.back();
        m_aliasProbability[less] = scaled[less];
        m_alias[less] = more;
        // The larger entry pays for the space it fills in the smaller one's slot. With 0.5 and
        // 1.5, slot 0 keeps half and sends half to pixel 1, which drops to 1.0; pixel 1 is then
        // drawn with 0.25 + 0.5 = 0.75, its share of the weight.
        scaled[more] -= 1.0 - scaled[less];
        if (scaled[more] < 1.0) {
            large.pop_back();
            small.push_back(more);
        }
    }
}

namespace {

// atan2 to about 1e-5 radians by a polynomial: enough to find the pixel of a direction, at a
// fraction of the library's cost.
double fastAtan2(double y, double x) {
    const double ax = std::abs(x);
    const double ay = std::abs(y);
    const double high = std::max(ax, ay);
    // Both arguments are zero here; returning early avoids dividing 0 by 0.
    if (high <= 0.0) {
        return 0.0;
    }
    const double a = std::min(ax, ay) / high;
    const double s = a * a;
    double r = a * (0.99997726 + s * (-0.33262347 + s * (0.19354346 + s * (-0.11643287 + s * (0.05265332 +
                                                                                               s * -0.01172120)))));
    // The polynomial covers only ratios from 0 to 1, so the other octants are folded back. For y =
    // 1, x = -1 the ratio is 1 and r about pi / 4, which the test on x turns into 3 pi / 4.
    if (ay > ax) {
        r = 0.5 * pi - r;
    }
    if (x < 0.0) {
        r = pi - r;
    }
    return y < 0.0 ? -r : r;
}

} // namespace

std::size_t EnvironmentMap::pixelOf(const V3& d) const {
    double u = fastAtan2(d.y, d.x) / (2.0 * pi);
    // Angles below the +X axis come out negative and are moved up by a full turn: -0.25 becomes
    // 0.75.
    if (u < 0.0) {
        u += 1.0;
    }
    const double zenith = fastAtan2(std::sqrt(d.x * d.x + d.y * d.y), d.z);
    // The clamp is needed at the edges: straight up has zenith 0, which gives row m_height, one
    // past the last. The polynomial's small error can overshoot in the same way.
    const int row = std::clamp(int((1.0 - zenith / pi) * m_height), 0, m_height - 1);
    const int column = std::clamp(int(u * m_width), 0, m_width - 1);
    return std::size_t(row) * m_width + column;
}

Rgb EnvironmentMap::radiance(const V3& direction) const {
    if (m_width == 0) {
        return {};
    }
    return m_pixels[pixelOf(direction)];
}

V3 EnvironmentMap::sample(double u1, double u2, double& density, Rgb& radiance) const {
    density = 0.0;
    radiance = {};
    if (m_width == 0) {
        // An empty map returns a valid unit vector, with density 0 to mark that nothing was drawn.
        // Callers must test the density before dividing by it.
        return {0.0, 0.0, 1.0};
    }
    const std::size_t count = m_pixels.size();
    const double scaled = u1 * double(count);
    const std::size_t slot = std::min(std::size_t(scaled), count - 1);
    // The part of u1 left after choosing the slot is used again, first to decide between pixel and
    // alias, then as the position across the column. With 4 pixels and u1 = 0.6, slot 2 is chosen
    // with f = 0.4; if keep is 0.8, fu becomes 0.5.
    const double f = std::clamp(scaled - double(slot), 0.0, 1.0);
    const double keep = m_aliasProbability[slot];
    std::size_t index = slot;
    double fu = 0.0;
    if (f < keep) {
        fu = f / keep;
    } else {
        index = m_alias[slot];
        fu = keep < 1.0 ? (f - keep) / (1.0 - keep) : 0.0;
    }
    fu = std::clamp(fu, 0.0, 1.0);
    const std::size_t row = index / std::size_t(m_width);
    const std::size_t column = index % std::size_t(m_width);
    // Equal steps in z cover equal areas on a sphere, so a linear step between the row's edges is
    // uniform in solid angle.
    const double z = m_rowZ[row] + (m_rowZ[row + 1] - m_rowZ[row]) * u2;
    const double sine = std::sqrt(std::max(0.0, 1.0 - z * z));
    // The azimuth within the column, turned from the column's edge.
    const double delta = fu * (2.0 * pi / m_width);
    double c = 0.0;
    double s = 0.0;
    // With 64 or more columns delta is at most 2 pi / 64, about 0.1, where these short series are
    // accurate enough. The angle-sum formulas then rotate the tabulated column edge by delta.
    // Wider columns use the library functions.
    if (m_width >= 64) {
        const double d2 = delta * delta;
        const double cd = 1.0 - d2 * (0.5 - d2 / 24.0);
        const double sd = delta * (1.0 - d2 * (1.0 / 6.0 - d2 / 120.0));
        c = m_columnCos[column] * cd - m_columnSin[column] * sd;
        s = m_columnSin[column] * cd + m_columnCos[column] * sd;
    } else {
        const double azimuth = 2.0 * pi * (double(column) + fu) / m_width;
        c = std::cos(azimuth);
        s = std::sin(azimuth);
    }
    // Read by the index that was drawn, not by looking the direction up again, since rounding near
    // a pixel's edge could land in its neighbour.
    radiance = m_pixels[index];
    density = m_pixelDensity[index];
    return {sine * c, sine * s, z};
}

double EnvironmentMap::density(const V3& direction) const {
    if (m_width == 0) {
        return 0.0;
    }
    return m_pixelDensity[pixelOf(direction)];
}

void EnvironmentMap::lookup(const V3& direction, Rgb& radiance, double& density) const {
    radiance = {};
    density = 0.0;
    if (m_width == 0) {
        return;
    }
    const std::size_t index = pixelOf(direction);
    radiance = m_pixels[index];
    density = m_pixelDensity[index];
}

} // namespace RED::detail::ray
