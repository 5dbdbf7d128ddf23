#pragma once

#include "assets/support/AssetDocument.h"
#include "support/TempDir.h"

#include "asset/AssetLibrary.h"
#include "document/ArchetypeType.h"
#include "document/Document.h"
#include "document/Material.h"
#include "document/Registry.h"
#include "document/SelectionManagerImpl.h"
#include "document/components/KindMarkers.h"
#include "document/components/StateMarkers.h"
#include "foundation/command/CommandStack.h"
#include "system/System.h"

#include <filesystem>
#include <optional>

namespace quorin::test {

// A bare document over a HeldAssetLibrary that answers the kind questions of a full document
// (which kind an entity is, whether it can be exported) and has a project file path of the
// test's choosing.
class PackageDocument final : public dawn::Document {
public:
    PackageDocument() : m_system(testRoot()), m_registry(m_system) { m_system.attachDocument(*this); }
    ~PackageDocument() override { m_system.detachDocument(); }

    dawn::AssetLibrary& assetLibrary() override { return m_library; }
    void setPartState(std::uint32_t /*partMask*/, std::uint32_t /*state*/) override {}
    dawn::Registry& registry() override { return m_registry; }
    const dawn::Registry& registry() const override { return m_registry; }
    foundation::CommandStack& commandStack() override { return m_commands; }
    dawn::SelectionManager& selectionManager() override { return m_selection; }

    const std::filesystem::path& path() const override { return m_path; }
    void setPath(const std::filesystem::path& path) { m_path = path; }

    std::optional<dawn::Archetype::Type> typeOf(entt::entity entity) const override {
        if (!isLive(entity)) {
            return std::nullopt;
        }
        return dawn::archetypeType(m_registry, entity);
    }
    bool isOfType(dawn::Archetype::Type type, entt::entity entity) const override {
        if (type == dawn::Archetype::Type::Asset) {
            return isLive(entity) && m_registry.all_of<dawn::AssetComponent>(entity);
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

    [[nodiscard]] HeldAssetLibrary& library() { return m_library; }

private:
    bool isLive(entt::entity entity) const {
        return m_registry.valid(entity) && !m_registry.all_of<dawn::UndeadComponent>(entity);
    }

    dawn::System m_system;
    dawn::Registry m_registry;
    HeldAssetLibrary m_library;
    foundation::CommandStack m_commands{20};
    dawn::SelectionManagerImpl m_selection{m_system};
    std::filesystem::path m_path;
};

} // namespace quorin::test
