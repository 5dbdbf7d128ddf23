#pragma once

#include <cstdint>

namespace quorin::dawn {

// The tone mapping handed to the kit's post-processing: a fixed scene luminance, the kit's
// operator number, the exposure and the display gamma. The defaults are those every view uses.
struct ToneMapping {
    float average = 4.0f;
    float logAverage = 4.0f;
    std::int32_t sampleCount = 1;
    float min = 0.0f;
    float max = 15.0f;
    std::int32_t tmo = 4;
    float exposure = 1.0f;
    float gamma = 2.2f;
};

} // namespace quorin::dawn
