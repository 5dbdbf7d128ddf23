#pragma once

#include "api/Asset.h"

#include <cstdint>

namespace quorin::dawn {

// The handle of a baking entity: the settings of the global-illumination cache that the render
// engine bakes, shown by the baking inspector. Every setter is one undoable edit (a direct write
// for a system-level baking) and returns true when the baking changed; a value equal to the
// stored one, an entity that is gone or is not a baking, or a locked baking change nothing. The
// handle does not clamp: the ranges are the editor's. Such a handle reads a new baking's values.
class Baking : public Asset {
public:
    using Asset::Asset;

    [[nodiscard]] double filteringPositionsSpacing() const;
    bool setFilteringPositionsSpacing(double value);
    [[nodiscard]] std::uint32_t cacheSamplesCount() const;
    bool setCacheSamplesCount(std::uint32_t value);
    [[nodiscard]] std::uint32_t cacheLightsSamplingRate() const;
    bool setCacheLightsSamplingRate(std::uint32_t value);
    [[nodiscard]] std::uint32_t cacheHemiSamplingRate() const;
    bool setCacheHemiSamplingRate(std::uint32_t value);
    [[nodiscard]] std::uint32_t cacheInterpSamplesCount() const;
    bool setCacheInterpSamplesCount(std::uint32_t value);
    [[nodiscard]] std::uint32_t estimatorSamplingRate() const;
    bool setEstimatorSamplingRate(std::uint32_t value);
    [[nodiscard]] std::uint32_t estimatorInterpSamplesCount() const;
    bool setEstimatorInterpSamplesCount(std::uint32_t value);
    [[nodiscard]] double cacheMergeBorderShrink() const;
    bool setCacheMergeBorderShrink(double value);
};

} // namespace quorin::dawn
