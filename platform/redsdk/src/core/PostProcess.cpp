/*
 * Applies exposure, tone mapping and gamma, in that order, to one colour in place.
 */
#include "RED/PostProcess.h"

#include <algorithm>
#include <cmath>

namespace RED {

void PostProcess::OverrideLuminance(float average, float logAverage, int sampleCount, float minimum,
                                    float maximum) {
    m_average = average;
    m_logAverage = logAverage;
    m_sampleCount = sampleCount;
    m_minimum = minimum;
    // Of these values, Apply reads only the maximum, as the white point.
    m_maximum = maximum;
}

void PostProcess::Apply(float rgb[3]) const {
    float c[3] = {float(rgb[0] * m_exposure), float(rgb[1] * m_exposure), float(rgb[2] * m_exposure)};
    const float luminance = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
    float scale = 1.0f;
    switch (m_toneMapping) {
    case TMO_PHOTOGRAPHIC:
        // One scale for all three channels keeps their ratios; luminance 1 gives 0.5.
        scale = luminance > 0.0f ? 1.0f / (1.0f + luminance) : 1.0f;
        break;
    case TMO_EXPONENTIAL:
        scale = luminance > 0.0f ? (1.0f - std::exp(-luminance)) / luminance : 1.0f;
        break;
    case TMO_REINHARD_WHITE: {
        // The lower bound avoids division by zero. A luminance equal to white maps to exactly 1.
        const float white = std::max(m_maximum, 1e-3f);
        scale = luminance > 0.0f ? (1.0f + luminance / (white * white)) / (1.0f + luminance) : 1.0f;
        break;
    }
    default:
        break;
    }
    const float inverseGamma = m_gamma > 0.0 ? float(1.0 / m_gamma) : 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Negative values are cut first, since pow of a negative base with a fractional exponent
        // is NaN.
        rgb[i] = std::pow(std::max(c[i] * scale, 0.0f), inverseGamma);
    }
}

} // namespace RED
