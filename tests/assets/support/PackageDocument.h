#pragma once

#include "assets/support/AssetDocument.h"
#include "dawn/support/LibraryDocument.h"

#include "document/ArchetypeType.h"
#include "document/Material.h"
#include "document/Registry.h"
#include "document/components/KindMarkers.h"
#include "document/components/StateMarkers.h"

#include <filesystem>
#include <optional>

namespace quorin::test {

// A bare document over a HeldAssetLibrary that answers the kind questions of a full document
// (which kind an entity is, whether it can be exported) and has a project file path of the
// test's choosing.
class PackageDocument final : public LibraryDocument<HeldAssetLibrary> {
public:
    const std::filesystem::path& path() const override { return m_path; }
    void setPath(const std::filesystem::path& path) { m_path = path; }

    std::optional<dawn::Archetype::Type> typeOf(entt::entity entity) const override {
        if (!isLive(entity)) {
            return std::nullopt;
        }
        return dawn::archetypeType(registry(), entity);
    }
    bool isOfType(dawn::Archetype::Type type, entt::entity entity) const override {
        if (type == dawn::Archetype::Type::Asset) {
            return isLive(entity) && registry().all_of<dawn::AssetComponent>(entity);
        }
        return typeOf(entity) == type;
    }
    bool isExportable(entt::entity entity) const override {
        if (isOfType(dawn::Archetype::Type::Material, entity)) {
            return dawn::materialModel(*this, entity) != dawn::MaterialModel::Overlay;
        }
        return isOfType(dawn::Archetype::Type::Texture, entity) ||
               isOfType(dawn::Archetype::Type::ObjectDefinition, entity);
    }

private:
    bool isLive(entt::entity entity) const {
        const dawn::Registry& entities = registry();
        return entities.valid(entity) && !entities.all_of<dawn::UndeadComponent>(entity);
    }

    std::filesystem::path m_path;
};

} // namespace quorin::test
