#pragma once

// The environment that lights a traced scene: a spherical map of radiance (the sky light's
// texture, or its physical model tabulated), looked up by direction and sampled in proportion to
// its brightness, so that a small bright region (a low sun, a window of an HDR image) is found by
// few rays.

#include "ray/Sampling.h"

#include <cstdint>
#include <vector>

namespace RED::detail {
class Image2DImpl;
struct SkyModel;
} // namespace RED::detail

namespace RED::detail::ray {

class EnvironmentMap {
public:
    // A map of the image's local pixels (any of the kit's formats); rows bottom first, row j
    // looking at the zenith angle pi (1 - (j + 0.5) / height), column i at the azimuth
    // 2 pi (i + 0.5) / width from +X towards +Y.
    void fromImage(const Image2DImpl& image);
    // The physical sky, tabulated at width x width / 2.
    void fromSky(const SkyModel& sky, int width);
    // A map of one radiance everywhere.
    void fromUniform(const Rgb& radiance);

    [[nodiscard]] bool present() const { return m_width > 0; }
    [[nodiscard]] Rgb radiance(const V3& direction) const;

    // A direction drawn in proportion to radiance x solid angle, its density per steradian and
    // the radiance seen along it.
    V3 sample(double u1, double u2, double& density, Rgb& radiance) const;
    // The density per steradian of drawing direction by sample.
    [[nodiscard]] double density(const V3& direction) const;
    // The radiance along direction and the density of drawing it, in one lookup.
    void lookup(const V3& direction, Rgb& radiance, double& density) const;
    // The share of sky samples worth drawing by brightness: none for an even sky (drawing by the
    // surface's cosine is exact then), half when bright spots stand out.
    [[nodiscard]] double importanceShare() const { return m_importanceShare; }

private:
    void buildDistribution();
    [[nodiscard]] std::size_t pixelOf(const V3& direction) const;

    int m_width = 0;
    int m_height = 0;
    std::vector<Rgb> m_pixels;
    // Pixels are drawn by Walker's alias method (one look-up), then evenly over their solid angle:
    // the density is constant within a pixel, and drawing a direction needs no trigonometry.
    std::vector<double> m_aliasProbability;
    std::vector<std::uint32_t> m_alias;
    std::vector<double> m_pixelDensity; // per steradian
    std::vector<double> m_rowZ;         // m_height + 1 heights of the rows' edges, from the nadir
    std::vector<double> m_columnCos;    // of the azimuth of each column's first edge
    std::vector<double> m_columnSin;
    double m_importanceShare = 0.0;
};

} // namespace RED::detail::ray
