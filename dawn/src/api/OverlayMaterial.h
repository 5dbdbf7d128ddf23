#pragma once

#include "api/MaterialChannelFilter.h"
#include "document/MaterialChannels.h"

namespace quorin::dawn {

// The colours of an overlay material, the render engine's own material for gizmos: 0 the colour
// and 1 the transparency. The overlay is never saved, so its colours are written at once,
// without an undo step.
class OverlayMaterial : public MaterialChannelFilter<OverlayMaterial> {
public:
    using Channel = OverlayMaterialChannel;
    static constexpr MaterialModel kModel = MaterialModel::Overlay;

    using MaterialChannelFilter::MaterialChannelFilter;

    // 1 the transparency; any other channel the colour.
    [[nodiscard]] glm::vec3 value(std::uint32_t channel) const { return channelColor(kModel, channel == 1 ? 1 : 0); }
    [[nodiscard]] MaterialVisibility visibility(std::uint32_t channel) const {
        return channelVisibility(kModel, channel);
    }

    // Channel 0 the colour, 1 the transparency; false for any other channel.
    bool setColor(std::uint32_t channel, const glm::vec3& color) { return setChannelColor(kModel, channel, color); }
    bool setVisibility(std::uint32_t channel, MaterialVisibility flags) {
        return setChannelVisibility(kModel, channel, flags);
    }
};

} // namespace quorin::dawn
