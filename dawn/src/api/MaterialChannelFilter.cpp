/*
 * Gives the model handles one guarded way to a channel's value, colour, texture and visibility.
 * Each call first checks through isOfModel that the document, entity and model fit, and answers a
 * default or false when they do not. Setters then compare or look the channel up in the model's
 * list for that kind of channel before calling the document's edit. Overlay colours take a reader
 * and a setter of their own.
 */
#include "api/MaterialChannelFilter.h"

#include "document/ArchetypeType.h"
#include "document/Document.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/Registry.h"

#include <algorithm>
#include <vector>

namespace quorin::dawn {
namespace {

bool hasChannel(const std::vector<std::uint32_t>& channels, std::uint32_t channel) {
    return std::find(channels.begin(), channels.end(), channel) != channels.end();
}

} // namespace

// The order matters: the document is dereferenced only after the null test, and the model is asked
// only of a live entity, so a default-constructed handle answers false.
bool BaseMaterialChannelFilter::isOfModel(MaterialModel model) const {
    return m_document != nullptr && registryOf(*m_document).valid(m_entity) &&
           materialModel(*m_document, m_entity) == model;
}

double BaseMaterialChannelFilter::channelValue(MaterialModel model, std::uint32_t channel) const {
    return isOfModel(model) ? materialChannelValue(*m_document, m_entity, model, channel) : 0.0;
}

// The channel lookup comes before the comparison, so an unlisted channel is refused without being
// read.
bool BaseMaterialChannelFilter::setChannelValue(MaterialModel model, std::uint32_t channel, double value) {
    if (!isOfModel(model) || !hasChannel(materialValueChannels(model), channel) ||
        channelValue(model, channel) == value) {
        return false;
    }
    return editMaterialChannelValue(*m_document, m_entity, model, channel, value);
}

glm::vec3 BaseMaterialChannelFilter::channelColor(MaterialModel model, std::uint32_t channel) const {
    if (!isOfModel(model)) {
        return glm::vec3(0.0f);
    }
    if (model == MaterialModel::Overlay) {
        return overlayMaterialColor(*m_document, m_entity, channel);
    }
    return materialChannelColor(*m_document, m_entity, model, channel);
}

bool BaseMaterialChannelFilter::setChannelColor(MaterialModel model, std::uint32_t channel,
                                                const glm::vec3& color) {
    if (!isOfModel(model) || channelColor(model, channel) == color) {
        return false;
    }
    // Overlay branches off before the lookup, so its channel number goes on without being matched
    // against materialColorChannels.
    if (model == MaterialModel::Overlay) {
        return setOverlayMaterialColor(*m_document, m_entity, channel, color);
    }
    if (!hasChannel(materialColorChannels(model), channel)) {
        return false;
    }
    return editMaterialChannelColor(*m_document, m_entity, model, channel, color);
}

std::optional<Texture> BaseMaterialChannelFilter::channelTexture(MaterialModel model, std::uint32_t channel) const {
    if (!isOfModel(model)) {
        return std::nullopt;
    }
    const entt::entity texture = materialChannelTexture(*m_document, m_entity, model, channel);
    const Registry& registry = registryOf(*m_document);
    // The slot can name an entity that is gone or of another archetype; valid() runs first so that
    // archetypeType is asked only about live entities.
    if (!registry.valid(texture) || archetypeType(registry, texture) != Archetype::Type::Texture) {
        return std::nullopt;
    }
    return Texture{texture, m_document};
}

bool BaseMaterialChannelFilter::setChannelTexture(MaterialModel model, std::uint32_t channel, entt::entity texture) {
    if (!isOfModel(model) || !hasChannel(materialTextureChannels(model), channel)) {
        return false;
    }
    // Only a live texture counts as current. Setting null on an empty slot therefore matches
    // nothing here and goes on to the edit function.
    const std::optional<Texture> current = channelTexture(model, channel);
    if (current.has_value() && current->entity() == texture) {
        return false;
    }
    return editMaterialChannelTexture(*m_document, m_entity, model, channel, texture);
}

MaterialVisibility BaseMaterialChannelFilter::channelVisibility(MaterialModel model, std::uint32_t channel) const {
    if (!isOfModel(model) || !hasChannel(materialVisibilityChannels(model), channel)) {
        return MaterialVisibility::Private;
    }
    return materialChannelVisibility(*m_document, m_entity, model, channel);
}

bool BaseMaterialChannelFilter::setChannelVisibility(MaterialModel model, std::uint32_t channel,
                                                     MaterialVisibility flags) {
    if (!isOfModel(model) || !hasChannel(materialVisibilityChannels(model), channel)) {
        return false;
    }
    return editMaterialChannelVisibility(*m_document, m_entity, model, channel, flags);
}

} // namespace quorin::dawn
