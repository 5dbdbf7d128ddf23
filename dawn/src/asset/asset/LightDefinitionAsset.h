#pragma once

#include "asset/BaseAsset.h"
#include "document/LightType.h"

#include <glm/vec3.hpp>

namespace quorin::dawn {

// A light as a light definition entity holds it: switched on or off, its colour and strength,
// and its cone. A cone wider than 350 degrees makes a point light.
class LightDefinitionAsset final : public BaseAsset {
public:
    // Enabled, no type, black, intensity 1, angle 50, no fall-off.
    explicit LightDefinitionAsset(const AssetDescriptor& descriptor);
    LightDefinitionAsset(const LightDefinitionAsset& other) = default;

    // A new light definition with the asset's values, each set through its undoable edit.
    [[nodiscard]] entt::entity createEntity(Document& document, ArchetypeLevel level) override;
    void populate(Document& document, entt::entity entity) override;

    [[nodiscard]] AssetInfo info() const override { return {}; }
    [[nodiscard]] std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    // 25 bytes: enabled, colour, intensity, angle, fall-off. The type is not stored: reading sets
    // it from the angle.
    void save(OutputArchive& out, std::uint32_t version) const override;
    void load(InputArchive& in, std::uint32_t version) override;
    [[nodiscard]] std::uint32_t version() const override { return 1; }

    bool enabled = true;
    LightType type = static_cast<LightType>(0);
    glm::vec3 color{0.0f};
    float intensity = 1.0f;
    // The cone's angle in degrees.
    float angle = 50.0f;
    float falloff = 0.0f;
};

} // namespace quorin::dawn
