#pragma once

#include "api/MaterialChannelFilter.h"
#include "document/MaterialChannels.h"

namespace quorin::dawn {

// The channels of a realistic material: 0 diffuse colour, 1 transmission, 2 reflectance, 3 IOR,
// 4 glossiness (numbers), each with a texture, and 5 the bump texture.
class RealisticMaterial : public MaterialChannelFilter<RealisticMaterial> {
public:
    using Channel = RealisticMaterialChannel;
    static constexpr MaterialModel kModel = MaterialModel::Realistic;

    using MaterialChannelFilter::MaterialChannelFilter;

    [[nodiscard]] glm::vec3 diffuse() const { return channelColor(kModel, 0); }
    // The number of channels 1 to 4; 0.0 for any other channel.
    [[nodiscard]] double value(std::uint32_t channel) const { return channelValue(kModel, channel); }
    // Channels 0 to 5.
    [[nodiscard]] std::optional<Texture> texture(std::uint32_t channel) const {
        return channelTexture(kModel, channel);
    }
    [[nodiscard]] MaterialVisibility visibility(std::uint32_t channel) const {
        return channelVisibility(kModel, channel);
    }

    // The channel number is taken and ignored: the diffuse colour is the only colour.
    bool setDiffuse(std::uint32_t /*channel*/, const glm::vec3& color) { return setChannelColor(kModel, 0, color); }
    bool setValue(std::uint32_t channel, double value) { return setChannelValue(kModel, channel, value); }
    bool setTexture(std::uint32_t channel, entt::entity texture) {
        return setChannelTexture(kModel, channel, texture);
    }
    bool setVisibility(std::uint32_t channel, MaterialVisibility flags) {
        return setChannelVisibility(kModel, channel, flags);
    }
};

} // namespace quorin::dawn
