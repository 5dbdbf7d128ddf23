#pragma once

#include "api/MaterialChannelFilter.h"
#include "document/MaterialChannels.h"

namespace quorin::dawn {

// The channels of a PBR metallic material: 0 albedo colour, 1 roughness, 2 metalness, 3 ambient
// occlusion (numbers), each with a texture, and 4 the bump texture.
class PbrMetallicMaterial : public MaterialChannelFilter<PbrMetallicMaterial> {
public:
    using Channel = PbrMetallicMaterialChannel;
    static constexpr MaterialModel kModel = MaterialModel::PbrMetallic;

    using MaterialChannelFilter::MaterialChannelFilter;

    [[nodiscard]] glm::vec3 albedo() const { return channelColor(kModel, 0); }
    // The number of channels 1 to 3; 0.0 for any other channel.
    [[nodiscard]] double value(std::uint32_t channel) const { return channelValue(kModel, channel); }
    // Channels 0 to 4.
    [[nodiscard]] std::optional<Texture> texture(std::uint32_t channel) const {
        return channelTexture(kModel, channel);
    }
    [[nodiscard]] MaterialVisibility visibility(std::uint32_t channel) const {
        return channelVisibility(kModel, channel);
    }

    // The channel number is taken and ignored: the albedo is the only colour.
    bool setAlbedo(std::uint32_t /*channel*/, const glm::vec3& color) { return setChannelColor(kModel, 0, color); }
    bool setValue(std::uint32_t channel, double value) { return setChannelValue(kModel, channel, value); }
    bool setTexture(std::uint32_t channel, entt::entity texture) {
        return setChannelTexture(kModel, channel, texture);
    }
    bool setVisibility(std::uint32_t channel, MaterialVisibility flags) {
        return setChannelVisibility(kModel, channel, flags);
    }
};

} // namespace quorin::dawn
