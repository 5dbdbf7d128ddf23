#pragma once

#include "asset/AssetLibrary.h"
#include "document/ArchetypeLevel.h"
#include "document/ArchetypeRouter.h"
#include "document/BroadcastObserver.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/SelectionManagerImpl.h"
#include "document/Uri.h"
#include "system/System.h"

#include "foundation/command/CommandStack.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorin::test {

// An asset library that only keeps the use counts the document gives it, by Uri text, and the
// order of the calls.
class RecordingAssetLibrary final : public dawn::AssetLibrary {
public:
    void incrementAssetUse(const dawn::Uri& uri) override;
    void decrementAssetUse(const dawn::Uri& uri) override;

    [[nodiscard]] int uses(const std::string& uri) const;
    // "+text" and "-text", in call order.
    [[nodiscard]] const std::vector<std::string>& calls() const { return m_calls; }

private:
    std::map<std::string, int> m_uses;
    std::vector<std::string> m_calls;
};

// A document with a real registry, its System, the routing of entity notifications (it is the
// first ArchetypeObserver of its own list, as the document is) and the BroadcastObserver, over a
// recording asset library. It keeps the readiness table of the document's parts.
class TestDocument final : public dawn::Document, public dawn::ArchetypeRouter {
public:
    TestDocument();
    ~TestDocument() override;

    dawn::AssetLibrary& assetLibrary() override { return m_assets; }
    void setPartState(std::uint32_t partMask, std::uint32_t state) override;
    dawn::Registry& registry() override { return m_registry; }
    const dawn::Registry& registry() const override { return m_registry; }
    foundation::CommandStack& commandStack() override { return m_commands; }
    dawn::SelectionManager& selectionManager() override { return m_selection; }

    [[nodiscard]] RecordingAssetLibrary& assets() { return m_assets; }
    [[nodiscard]] dawn::System& system() { return m_system; }
    // The states of the parts 1, 2, 4 and 8, and how often setPartState was called.
    [[nodiscard]] std::uint32_t partState(std::uint32_t part) const { return m_partStates.at(part); }
    [[nodiscard]] int partStateCalls() const { return m_partStateCalls; }

    // A new entity carrying the kind markers `Kinds`, made an asset entity with
    // emplaceArchetypeBase.
    template <typename... Kinds>
    entt::entity makeAsset(const std::string& name,
                           dawn::ArchetypeLevel level = dawn::ArchetypeLevel::Public) {
        const entt::entity entity = m_registry.create();
        (m_registry.emplace<Kinds>(entity), ...);
        emplaceBase(entity, name, level);
        return entity;
    }

    // New scene items, made the way their creation functions make them; `parent` (when set) is
    // set before completion, so that the activation attaches the item.
    entt::entity makeGroup(const std::string& name, entt::entity parent = entt::null);
    entt::entity makeObjectInstance(const std::string& name, entt::entity parent = entt::null);
    entt::entity makeLightInstance(const std::string& name, entt::entity parent = entt::null);
    entt::entity makeGround();

private:
    void emplaceBase(entt::entity entity, const std::string& name, dawn::ArchetypeLevel level);
    entt::entity makeSceneItem(entt::entity entity, const std::string& name, entt::entity parent);

    dawn::System m_system;
    dawn::Registry m_registry;
    RecordingAssetLibrary m_assets;
    dawn::BroadcastObserver m_broadcast;
    dawn::SelectionManagerImpl m_selection{m_system};
    // Declared last: destroyed first, while the registry its commands point into still lives.
    foundation::CommandStack m_commands{20};
    std::map<std::uint32_t, std::uint32_t> m_partStates{{1, 0}, {2, 0}, {4, 0}, {8, 0}};
    int m_partStateCalls = 0;
};

} // namespace quorin::test
