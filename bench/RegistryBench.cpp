// The document registry at scale: creating 100,000 entities with five components each, editing
// one component of every entity through the guarded setter, and iterating a two-component view.

#include "asset/AssetLibrary.h"
#include "document/ArchetypeRouter.h"
#include "document/Archetypes.h"
#include "document/BroadcastObserver.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/SelectionManagerImpl.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"
#include "system/System.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

// Measures the document registry with 100,000 entities per document in four benchmarks: creation,
// transform edits, name edits and a two-component view. A small concrete document supplies the
// registry, routing and broadcasting that the setters work through, and one fill routine gives the
// benchmarks the same starting content. Creation is timed on a fresh document per pass, while the
// other three fill one document before the loop and reuse it. Rates are reported per entity, not
// per component.
constexpr std::int64_t kEntityCount = 100000;

// Both use-count calls do nothing, so asset bookkeeping adds no work to the timings.
class NoAssetLibrary final : public AssetLibrary {
public:
    void incrementAssetUse(const Uri&) override {}
    void decrementAssetUse(const Uri&) override {}
};

// A document with what a guarded write goes through: the registry, the routing of entity
// notifications and the BroadcastObserver on the scene-item list.
class BenchDocument final : public Document, public ArchetypeRouter {
public:
    // Base classes are constructed before the members, so the router receives a Document that
    // already exists but whose registry does not yet. Attaching waits for the constructor body,
    // when all the members are built.
    BenchDocument()
        : ArchetypeRouter(static_cast<Document&>(*this)), m_system("."), m_registry(m_system),
          m_broadcast(*this) {
        m_system.attachDocument(*this);
    }
    // The body runs before any member is destroyed, so the system detaches from a document that is
    // still whole.
    ~BenchDocument() override { m_system.detachDocument(); }

    AssetLibrary& assetLibrary() override { return m_assets; }
    void setPartState(std::uint32_t, std::uint32_t) override {}
    Registry& registry() override { return m_registry; }
    const Registry& registry() const override { return m_registry; }
    foundation::CommandStack& commandStack() override { return m_commands; }
    SelectionManager& selectionManager() override { return m_selection; }

private:
    // Must stay declared ahead of the registry and the selection, which are both constructed from
    // it; reverse destruction order then also lets it outlive them.
    System m_system;
    Registry m_registry;
    NoAssetLibrary m_assets;
    BroadcastObserver m_broadcast;
    SelectionManagerImpl m_selection{m_system};
    foundation::CommandStack m_commands{20};
};

std::vector<entt::entity> populate(BenchDocument& document) {
    Registry& registry = document.registry();
    std::vector<entt::entity> entities;
    // One allocation up front keeps regrowth of the handle list out of the creation timing.
    entities.reserve(kEntityCount);
    for (std::int64_t i = 0; i < kEntityCount; ++i) {
        const entt::entity entity = registry.create();
        registry.emplace<NameComponent>(entity, NameComponent{"item"});
        registry.emplace<RelationshipComponent>(entity);
        registry.emplace<Transform>(entity);
        registry.emplace<SceneGraphComponent>(entity);
        registry.emplace<Counter>(entity);
        entities.push_back(entity);
    }
    return entities;
}

void createEntities(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A new document per pass means that creation starts from an empty registry; building and
        // destroying it happen while the clock is paused.
        auto document = std::make_unique<BenchDocument>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(populate(*document));
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntityCount);
}
BENCHMARK(createEntities)->Unit(benchmark::kMillisecond);

// The transform write: guarded write, world refresh, update signal, the four scene-item
// notifications (forwarded by the BroadcastObserver) and the change marker.
void editTransforms(benchmark::State& state) {
    BenchDocument document;
    const std::vector<entt::entity> entities = populate(document);
    float x = 0.0f;
    for (auto _ : state) {
        // The value moves on with each pass, 1 then 2 then 3, so a pass does not rewrite the
        // position left by the one before.
        x += 1.0f;
        for (const entt::entity entity : entities) {
            benchmark::DoNotOptimize(setInstancePositionDirect(document, entity, {x, 0.0f, 0.0f}));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntityCount);
}
BENCHMARK(editTransforms)->Unit(benchmark::kMillisecond);

// The name write: guarded write, update signal and the routed name notification.
void editNames(benchmark::State& state) {
    BenchDocument document;
    const std::vector<entt::entity> entities = populate(document);
    const std::string names[] = {"first", "second"};
    std::size_t turn = 0;
    for (auto _ : state) {
        // Passes alternate "first", "second", "first"; as the entities start out as "item", even
        // the first pass changes the name.
        const std::string& name = names[turn++ % 2];
        for (const entt::entity entity : entities) {
            benchmark::DoNotOptimize(setArchetypeName(document, entity, name));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntityCount);
}
BENCHMARK(editNames)->Unit(benchmark::kMillisecond);

void iterateTwoComponentView(benchmark::State& state) {
    BenchDocument document;
    populate(document);
    Registry& registry = document.registry();
    for (auto _ : state) {
        float sum = 0.0f;
        registry.view<const Transform, const NameComponent>().each(
            [&](const Transform& transform, const NameComponent& name) {
                // Reads both components, so neither access can be dropped; the name "item"
                // contributes 4 per entity.
                sum += transform.position().x + static_cast<float>(name.name.size());
            });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEntityCount);
}
BENCHMARK(iterateTwoComponentView)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorin::dawn
