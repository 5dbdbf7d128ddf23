#pragma once

// The channels of a material's model, read and changed undoably: each channel's value (a number
// or a colour), its texture and its visibility, and the three visibility fields of the material
// itself. A channel is addressed by its model and its number (RealisticMaterialChannel and its
// siblings in "document/MaterialChannels.h").
//
// The getters answer the defaults (0, black, the null entity, Public) for a channel that the
// material does not have, such as a channel of another model. Every edit goes through applyEdit:
// an EditCommand outside the system level. Its direct setter refuses a material of another
// model, a locked or soft-deleted material and an unchanged value (numbers and colour components
// within 0.001 of the stored ones count as unchanged); after a write it marks the model's
// component changed for the render engine, asks for a new thumbnail and tells the model's
// observers. A visibility other than Public must share a flag with what its field offers: Private
// for every field, HideTexture where there is a texture, OnlyPresets where there is a number.

#include "document/EntityEnums.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace quorin::dawn {

class Document;

// The channels of `model` that hold a texture, a number, a colour, and every channel (each has a
// visibility), in channel order.
[[nodiscard]] std::vector<std::uint32_t> materialTextureChannels(MaterialModel model);
[[nodiscard]] std::vector<std::uint32_t> materialValueChannels(MaterialModel model);
[[nodiscard]] std::vector<std::uint32_t> materialColorChannels(MaterialModel model);
[[nodiscard]] std::vector<std::uint32_t> materialVisibilityChannels(MaterialModel model);

[[nodiscard]] entt::entity materialChannelTexture(const Document& document, entt::entity material,
                                                  MaterialModel model, std::uint32_t channel);
// The texture link is counted: the previous texture loses a use, the new one gains one. An id
// that is neither null nor valid is refused.
bool editMaterialChannelTexture(Document& document, entt::entity material, MaterialModel model,
                                std::uint32_t channel, entt::entity texture);

[[nodiscard]] double materialChannelValue(const Document& document, entt::entity material,
                                          MaterialModel model, std::uint32_t channel);
bool editMaterialChannelValue(Document& document, entt::entity material, MaterialModel model,
                              std::uint32_t channel, double value);

[[nodiscard]] glm::vec3 materialChannelColor(const Document& document, entt::entity material,
                                             MaterialModel model, std::uint32_t channel);
bool editMaterialChannelColor(Document& document, entt::entity material, MaterialModel model,
                              std::uint32_t channel, const glm::vec3& color);

// The direct writes of a number or a colour channel, without an undo command (the writes of the
// materials' script tasks): the direct setter described above. False for a channel the model
// does not have.
bool setMaterialChannelValueDirect(Document& document, entt::entity material, MaterialModel model,
                                   std::uint32_t channel, double value);
bool setMaterialChannelColorDirect(Document& document, entt::entity material, MaterialModel model,
                                   std::uint32_t channel, const glm::vec3& color);

[[nodiscard]] MaterialVisibility materialChannelVisibility(const Document& document, entt::entity material,
                                                           MaterialModel model, std::uint32_t channel);
bool editMaterialChannelVisibility(Document& document, entt::entity material, MaterialModel model,
                                   std::uint32_t channel, MaterialVisibility visibility);

// The two colours of an overlay material (0 the colour, 1 the transparency). The overlay is the
// render engine's own material, never saved: its colours are written directly, without undo,
// with the checks of every channel setter. False for any other channel.
[[nodiscard]] glm::vec3 overlayMaterialColor(const Document& document, entt::entity material,
                                             std::uint32_t channel);
bool setOverlayMaterialColor(Document& document, entt::entity material, std::uint32_t channel,
                             const glm::vec3& color);

// The material's own visibility fields: 0 the model section, 1 the texture settings, 2 the third
// section. The setter tells the MaterialObservers.
inline constexpr int kMaterialVisibilityFields = 3;
[[nodiscard]] MaterialVisibility materialVisibility(const Document& document, entt::entity material,
                                                    int field);
bool editMaterialVisibility(Document& document, entt::entity material, int field,
                            MaterialVisibility visibility);

} // namespace quorin::dawn
