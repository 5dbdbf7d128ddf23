#pragma once

#include "api/Texture.h"
#include "document/EntityEnums.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>

namespace quorin::dawn {

class Document;

// Base of the handles that read and edit the channels of one material model, addressed by
// channel number (the material editor's generic channel widgets call them so). Like every
// handle it is the pair (material, document) and owns nothing. A handle is only meaningful for a
// material of its own model: for any other entity it reads the defaults (0, black, no texture,
// Private) and changes nothing.
//
// Every setter compares with its getter first (exactly) and returns false when they are equal;
// otherwise it makes one undoable edit, which the document's setter may still refuse (a locked
// material, a value within 0.001 of the stored one), and returns whether it was applied.
class BaseMaterialChannelFilter {
public:
    BaseMaterialChannelFilter() noexcept = default;
    BaseMaterialChannelFilter(entt::entity material, Document* document) noexcept
        : m_document(document), m_entity(material) {}
    virtual ~BaseMaterialChannelFilter() = default;
    BaseMaterialChannelFilter(const BaseMaterialChannelFilter&) noexcept = default;
    BaseMaterialChannelFilter& operator=(const BaseMaterialChannelFilter&) noexcept = default;

    [[nodiscard]] entt::entity entity() const noexcept { return m_entity; }
    [[nodiscard]] Document* document() const noexcept { return m_document; }

protected:
    // Whether the handle names a live material of `model`.
    [[nodiscard]] bool isOfModel(MaterialModel model) const;

    [[nodiscard]] double channelValue(MaterialModel model, std::uint32_t channel) const;
    bool setChannelValue(MaterialModel model, std::uint32_t channel, double value);
    [[nodiscard]] glm::vec3 channelColor(MaterialModel model, std::uint32_t channel) const;
    bool setChannelColor(MaterialModel model, std::uint32_t channel, const glm::vec3& color);
    // The channel's texture when its slot names a live texture.
    [[nodiscard]] std::optional<Texture> channelTexture(MaterialModel model, std::uint32_t channel) const;
    // Null removes the texture. Refused when the slot already holds that very texture.
    bool setChannelTexture(MaterialModel model, std::uint32_t channel, entt::entity texture);
    // Private for a channel that the model does not have.
    [[nodiscard]] MaterialVisibility channelVisibility(MaterialModel model, std::uint32_t channel) const;
    // Not compared with the stored flags; false for a channel that the model does not have.
    bool setChannelVisibility(MaterialModel model, std::uint32_t channel, MaterialVisibility flags);

private:
    Document* m_document = nullptr;
    entt::entity m_entity = entt::null;
};

// The step between the base and each model's handle, one per model.
template <typename ModelHandle> class MaterialChannelFilter : public BaseMaterialChannelFilter {
public:
    using BaseMaterialChannelFilter::BaseMaterialChannelFilter;
};

} // namespace quorin::dawn
