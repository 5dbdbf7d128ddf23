// Feeds arbitrary bytes to the registry snapshot loader of a document's registry, with the
// registry's completion handler connected as in the program. Every input must either load or be
// refused with SnapshotError, after which the registry is emptied as a failed load empties it;
// then a good snapshot must load into the same registry, as the next open of a good project
// does. Anything else (a crash, another exception, a sanitizer report, a hang, a good snapshot
// refused or loaded wrong after the input) is a finding.

#include "asset/AssetLibrary.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/SelectionManagerImpl.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"
#include "io/RegistrySnapshot.h"
#include "system/System.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace quorin::dawn {
namespace {

class NoAssetLibrary final : public AssetLibrary {
public:
    void incrementAssetUse(const Uri&) override {}
    void decrementAssetUse(const Uri&) override {}
};

class FuzzDocument final : public Document {
public:
    FuzzDocument() : m_system("."), m_registry(m_system) { m_system.attachDocument(*this); }
    ~FuzzDocument() override { m_system.detachDocument(); }

    AssetLibrary& assetLibrary() override { return m_assets; }
    void setPartState(std::uint32_t, std::uint32_t) override {}
    Registry& registry() override { return m_registry; }
    const Registry& registry() const override { return m_registry; }
    foundation::CommandStack& commandStack() override { return m_commands; }
    SelectionManager& selectionManager() override { return m_selection; }

private:
    System m_system;
    Registry m_registry;
    NoAssetLibrary m_assets;
    SelectionManagerImpl m_selection{m_system};
    foundation::CommandStack m_commands{20};
};

// A good snapshot: one named archetype.
const foundation::DataBuffer& goodSnapshot(entt::entity& named) {
    static entt::entity entity = entt::null;
    static const foundation::DataBuffer bytes = [] {
        entt::registry registry;
        entity = registry.create();
        registry.emplace<NameComponent>(entity).name = "good";
        registry.emplace<ArchetypeComponent>(entity);
        return writeRegistrySnapshot(registry);
    }();
    named = entity;
    return bytes;
}

} // namespace
} // namespace quorin::dawn

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin;
    dawn::FuzzDocument document;
    const foundation::DataBuffer bytes(data, data + size);
    try {
        dawn::readRegistrySnapshot(document.registry(), bytes);
    } catch (const dawn::SnapshotError&) {
    }
    document.registry().clear();

    // The next open of a good project: whatever the input left behind, a good snapshot loads.
    entt::entity named = entt::null;
    const foundation::DataBuffer& good = dawn::goodSnapshot(named);
    try {
        dawn::readRegistrySnapshot(document.registry(), good);
    } catch (const dawn::SnapshotError&) {
        std::abort();
    }
    if (!document.registry().valid(named) ||
        document.registry().get<dawn::NameComponent>(named).name != "good") {
        std::abort();
    }
    document.registry().clear();
    return 0;
}
