#pragma once

#include "RED/Types.h"

namespace RED {

// The post-processing of a viewpoint's image: exposure, then tone mapping, then gamma.
// The defaults change nothing (exposure 1, no tone mapping, gamma 1).
class PostProcess {
public:
    // Fixes the scene luminance used by the tone mapping instead of measuring it; the maximum is
    // the white point of Reinhard's operator.
    void OverrideLuminance(float average, float logAverage, int sampleCount, float minimum, float maximum);
    void SetToneMapping(int op) { m_toneMapping = op; }
    void SetExposure(double exposure) { m_exposure = exposure; }
    void SetGamma(double gamma) { m_gamma = gamma; }
    // Drops a custom colour curve (the kit keeps none: only the flag below).
    void ResetCurve() { m_curve = false; }
    // Measuring the luminance of each frame (off while a luminance is overridden).
    void SetDynamicLuminance(bool on) { m_dynamicLuminance = on; }
    // Applying a custom colour curve after the tone mapping.
    void SetCurveEnabled(bool on) { m_curve = on; }

    [[nodiscard]] int GetToneMapping() const { return m_toneMapping; }
    [[nodiscard]] double GetExposure() const { return m_exposure; }
    [[nodiscard]] double GetGamma() const { return m_gamma; }
    [[nodiscard]] float GetWhiteLuminance() const { return m_maximum; }
    [[nodiscard]] float GetAverageLuminance() const { return m_average; }
    [[nodiscard]] bool IsDynamicLuminance() const { return m_dynamicLuminance; }
    [[nodiscard]] bool IsCurveEnabled() const { return m_curve; }

    // Maps a linear colour channel as the renderer does (for tests and the ray tracer).
    void Apply(float rgb[3]) const;

private:
    int m_toneMapping = TMO_NONE;
    double m_exposure = 1.0;
    double m_gamma = 1.0;
    float m_average = 1.0f;
    float m_logAverage = 1.0f;
    int m_sampleCount = 0;
    float m_minimum = 0.0f;
    float m_maximum = 15.0f;
    bool m_dynamicLuminance = false;
    bool m_curve = false;
};

} // namespace RED
