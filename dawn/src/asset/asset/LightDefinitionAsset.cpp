/*
 * Carries a light's values between an archive, the asset's fields and a light definition entity:
 * loading fills the fields, and creating an entity adds a definition and writes them to it.
 */
#include "asset/asset/LightDefinitionAsset.h"

#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "io/snapshot/BinaryArchives.h"

namespace quorin::dawn {

namespace {
constexpr float kPointLightAngle = 350.0f;
}

LightDefinitionAsset::LightDefinitionAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {}

entt::entity LightDefinitionAsset::createEntity(Document& document, ArchetypeLevel level) {
    const entt::entity entity = addLightDefinition(document, level);
    if (entity != entt::null) {
        populate(document, entity);
    }
    return entity;
}

// The type is not handed over; the entity gets the angle from which it is derived.
void LightDefinitionAsset::populate(Document& document, entt::entity entity) {
    static_cast<void>(editLightDefinitionEnabled(document, entity, enabled));
    static_cast<void>(editLightDefinitionColor(document, entity, color));
    static_cast<void>(editLightDefinitionIntensity(document, entity, intensity));
    static_cast<void>(editLightDefinitionAngle(document, entity, angle));
    static_cast<void>(editLightDefinitionFalloff(document, entity, falloff));
}

void LightDefinitionAsset::save(OutputArchive& out, std::uint32_t version) const {
    if (version != 1) {
        return;
    }
    // No field is labelled in the archive, so load must read in exactly this order.
    out.writeBool(enabled);
    out.write(color.r);
    out.write(color.g);
    out.write(color.b);
    out.write(intensity);
    out.write(angle);
    out.write(falloff);
}

void LightDefinitionAsset::load(InputArchive& in, std::uint32_t version) {
    if (version != 1) {
        return;
    }
    enabled = in.readBool();
    in.read(color.r);
    in.read(color.g);
    in.read(color.b);
    in.read(intensity);
    in.read(angle);
    in.read(falloff);
    // The comparison is strict: an angle of 350 gives a spot light, 351 a point light.
    type = angle > kPointLightAngle ? LightType::Point : LightType::Spot;
}

} // namespace quorin::dawn
