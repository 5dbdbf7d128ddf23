#pragma once

#include "api/MaterialChannelFilter.h"
#include "document/MaterialChannels.h"

namespace quorin::dawn {

// The channels of an emissive material: 0 the colour with its texture, 1 the intensity. The
// single-channel operations take a channel number and ignore it.
class EmissiveMaterial : public MaterialChannelFilter<EmissiveMaterial> {
public:
    using Channel = EmissiveMaterialChannel;
    static constexpr MaterialModel kModel = MaterialModel::Emissive;

    using MaterialChannelFilter::MaterialChannelFilter;

    [[nodiscard]] glm::vec3 color() const { return channelColor(kModel, 0); }
    [[nodiscard]] double intensity(std::uint32_t /*channel*/) const { return channelValue(kModel, 1); }
    // The colour's texture.
    [[nodiscard]] std::optional<Texture> texture() const { return channelTexture(kModel, 0); }
    [[nodiscard]] MaterialVisibility visibility(std::uint32_t channel) const {
        return channelVisibility(kModel, channel);
    }

    bool setColor(std::uint32_t /*channel*/, const glm::vec3& color) { return setChannelColor(kModel, 0, color); }
    bool setIntensity(std::uint32_t /*channel*/, double intensity) { return setChannelValue(kModel, 1, intensity); }
    bool setTexture(std::uint32_t /*channel*/, entt::entity texture) { return setChannelTexture(kModel, 0, texture); }
    bool setVisibility(std::uint32_t channel, MaterialVisibility flags) {
        return setChannelVisibility(kModel, channel, flags);
    }
};

} // namespace quorin::dawn
