#pragma once

#include "api/MaterialChannelFilter.h"
#include "document/MaterialChannels.h"

namespace quorin::dawn {

// The channels of a water material: 0 the colour, 1 the transmittance, 2 the IOR, none with a
// texture, and 3 the bump texture.
class WaterMaterial : public MaterialChannelFilter<WaterMaterial> {
public:
    using Channel = WaterMaterialChannel;
    static constexpr MaterialModel kModel = MaterialModel::Water;

    using MaterialChannelFilter::MaterialChannelFilter;

    [[nodiscard]] glm::vec3 color() const { return channelColor(kModel, 0); }
    // The number of channels 1 and 2; 0.0 for any other channel.
    [[nodiscard]] double value(std::uint32_t channel) const { return channelValue(kModel, channel); }
    // The bump texture.
    [[nodiscard]] std::optional<Texture> texture() const { return channelTexture(kModel, 3); }
    [[nodiscard]] MaterialVisibility visibility(std::uint32_t channel) const {
        return channelVisibility(kModel, channel);
    }

    bool setColor(std::uint32_t /*channel*/, const glm::vec3& color) { return setChannelColor(kModel, 0, color); }
    bool setValue(std::uint32_t channel, double value) { return setChannelValue(kModel, channel, value); }
    // The bump texture, whatever the channel.
    bool setTexture(std::uint32_t /*channel*/, entt::entity texture) { return setChannelTexture(kModel, 3, texture); }
    bool setVisibility(std::uint32_t channel, MaterialVisibility flags) {
        return setChannelVisibility(kModel, channel, flags);
    }
};

} // namespace quorin::dawn
