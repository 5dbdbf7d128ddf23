// The registry snapshot of a 10,000-entity scene: writing the chunk from the registry and
// loading it into an empty registry with the completion handler connected. The chunk's size is
// reported as the counter "chunk_bytes".
//
// The scene: 2,000 materials with textures, 1,000 textures, 500 meshes and 500 object
// definitions with two material slots each, 100 groups holding 4,900 object instances, 500 light
// definitions and 500 light instances.

#include "asset/AssetLibrary.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/SelectionManagerImpl.h"
#include "document/Uri.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"
#include "io/RegistrySnapshot.h"
#include "system/System.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

// The counts add up to the 10,000 entities: 1,000 textures, 2,000 materials, 500 meshes and 500
// object definitions (both from kDefinitions), 100 groups with 100 x 49 = 4,900 instances, and 500
// lights of two entities each. kMaterials must stay at least twice kDefinitions, because
// definition i indexes materials 2i and 2i + 1.
constexpr int kTextures = 1000;
constexpr int kMaterials = 2000;
constexpr int kDefinitions = 500;
constexpr int kGroups = 100;
constexpr int kInstancesPerGroup = 49;
constexpr int kLights = 500;

// Takes the asset use notices and drops them, so no use counting adds to the measured times.
class NoAssetLibrary final : public AssetLibrary {
public:
    void incrementAssetUse(const Uri&) override {}
    void decrementAssetUse(const Uri&) override {}
};

// The least document a registry can live in: real System, Registry, selection and command stack,
// with the asset library and part states stubbed out.
class BenchDocument final : public Document {
public:
    // Attaching waits for the constructor's body, when every member exists; the destructor
    // detaches in its own body, while they all still do.
    BenchDocument() : m_system("."), m_registry(m_system) { m_system.attachDocument(*this); }
    ~BenchDocument() override { m_system.detachDocument(); }

    AssetLibrary& assetLibrary() override { return m_assets; }
    void setPartState(std::uint32_t, std::uint32_t) override {}
    Registry& registry() override { return m_registry; }
    const Registry& registry() const override { return m_registry; }
    foundation::CommandStack& commandStack() override { return m_commands; }
    SelectionManager& selectionManager() override { return m_selection; }

private:
    // Must stay the first member: the registry and the selection manager are constructed from it,
    // and being declared first it is also destroyed after them.
    System m_system;
    Registry m_registry;
    NoAssetLibrary m_assets;
    SelectionManagerImpl m_selection{m_system};
    foundation::CommandStack m_commands{20};
};

// Makes an entity with the components that textures, materials, meshes and definitions have in
// common; the caller adds those of its kind. The number becomes the Uri's fragment, so numbers
// that restart for each kind give "Texture-5" and "Mesh-5" the same Uri.
entt::entity makeAsset(Registry& registry, const std::string& name, int number) {
    const entt::entity entity = registry.create();
    registry.emplace<NameComponent>(entity, NameComponent{name + std::to_string(number)});
    registry.emplace<Uri>(
        entity, *Uri::parse("importer://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0#" + std::to_string(number)));
    // The pixel count must match the size: 8 x 8 = 64.
    registry.emplace<TimedThumbnailImpl>(entity,
                                         ThumbnailImpl(8, 8, std::vector<Rgba>(64, Rgba{200, 100, 50, 255})));
    registry.emplace<Counter>(entity, Counter{1});
    registry.emplace<AssetComponent>(entity);
    return entity;
}

// Makes an entity of the scene tree, a root when the parent is null. Any other parent must already
// have its RelationshipComponent, so groups are made before their instances.
entt::entity makeSceneItem(Registry& registry, entt::entity parent, int number) {
    const entt::entity entity = registry.create();
    registry.emplace<NameComponent>(entity, NameComponent{"Item-" + std::to_string(number)});
    registry.emplace<RelationshipComponent>(entity, RelationshipComponent{parent, {}});
    Transform transform;
    transform.setPosition({static_cast<float>(number), 0.0f, 1.0f});
    registry.emplace<Transform>(entity, transform);
    registry.emplace<ScriptComponent>(entity);
    registry.emplace<SceneGraphComponent>(entity);
    // The link is kept on both sides: the child names its parent above, and here the parent lists
    // the child, in creation order.
    if (parent != entt::null) {
        registry.get<RelationshipComponent>(parent).children.push_back(entity);
    }
    return entity;
}

// Builds the scene; every entity is completed at the end, in the order it was made.
void populate(Registry& registry) {
    // Kinds are built in the order of their references: materials store texture entities,
    // definitions store material entities and instances store definition entities, so each list is
    // filled before it is indexed.
    std::vector<entt::entity> textures;
    for (int i = 0; i < kTextures; ++i) {
        const entt::entity texture = makeAsset(registry, "Texture-", i);
        registry.emplace<TextureSettingsComponent>(texture);
        registry.emplace<TextureComponent>(texture);
        textures.push_back(texture);
    }
    std::vector<entt::entity> materials;
    for (int i = 0; i < kMaterials; ++i) {
        const entt::entity material = makeAsset(registry, "Material-", i);
        RealisticMaterialComponent<Reference> model;
        // The modulo spreads 2,000 materials over 1,000 textures, two to each: materials 5 and
        // 1005 share texture 5.
        model.diffuse.texture = Reference{textures[static_cast<std::size_t>(i % kTextures)]};
        registry.emplace<RealisticMaterialComponent<Reference>>(material, model);
        registry.emplace<RealisticMaterialVisibilityComponent>(material);
        registry.emplace<MaterialVisibilityComponent>(material);
        registry.emplace<TextureSettingsComponent>(material);
        registry.emplace<ScriptComponent>(material);
        registry.emplace<MaterialComponent>(material);
        materials.push_back(material);
    }
    std::vector<entt::entity> definitions;
    for (int i = 0; i < kDefinitions; ++i) {
        const entt::entity mesh = makeAsset(registry, "Mesh-", i);
        MeshDataComponent data;
        data.boundingBox = {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
        registry.emplace<MeshDataComponent>(mesh, std::move(data));
        registry.emplace<MeshComponent>(mesh);
        const entt::entity definition = makeAsset(registry, "Object-", i);
        // Definitions take neighbouring pairs of materials, so none is shared: definition 3 gets 6
        // and 7, and the last, 499, gets 998 and 999. Materials from 1000 on belong to no
        // definition.
        registry.emplace<ObjectDefinitionDataComponent>(
            definition, ObjectDefinitionDataComponent{mesh,
                                                      {materials[static_cast<std::size_t>(2 * i)],
                                                       materials[static_cast<std::size_t>(2 * i + 1)]},
                                                      {"front", "back"}});
        registry.emplace<ObjectDefinitionComponent>(definition);
        definitions.push_back(definition);
    }
    for (int g = 0; g < kGroups; ++g) {
        const entt::entity group = makeSceneItem(registry, entt::null, g);
        registry.emplace<GroupInstanceComponent>(group);
        for (int i = 0; i < kInstancesPerGroup; ++i) {
            const entt::entity instance = makeSceneItem(registry, group, i);
            // With i below 49 the modulo changes nothing: each group links definitions 0 to 48
            // once, which gives each of them 100 instances.
            registry.emplace<LinkComponent<ObjectDefinitionComponent>>(
                instance, LinkComponent<ObjectDefinitionComponent>{
                              definitions[static_cast<std::size_t>(i % kDefinitions)]});
            registry.emplace<InstanceComponent>(instance);
            registry.emplace<ObjectInstanceComponent>(instance);
        }
    }
    for (int i = 0; i < kLights; ++i) {
        const entt::entity definition = makeAsset(registry, "Light-", i);
        registry.emplace<LightDefinitionDataComponent>(definition);
        registry.emplace<LightDefinitionComponent>(definition);
        // Lights stand at the root, each instance linked to the definition made just before it.
        const entt::entity instance = makeSceneItem(registry, entt::null, i);
        registry.emplace<LightInstanceDataComponent>(instance);
        registry.emplace<LinkComponent<LightDefinitionComponent>>(
            instance, LinkComponent<LightDefinitionComponent>{definition});
        registry.emplace<InstanceComponent>(instance);
        registry.emplace<LightInstanceComponent>(instance);
    }
    // The entities are collected first, so that nothing set off by adding a component can disturb
    // the walk over them.
    std::vector<entt::entity> all;
    registry.entities().each([&](entt::entity entity) { all.push_back(entity); });
    for (const entt::entity entity : all) {
        // Added last, when the entity already has all its other components.
        registry.emplace<ArchetypeComponent>(entity);
    }
}

void saveSnapshot(benchmark::State& state) {
    BenchDocument document;
    populate(document.registry());
    std::size_t size = 0;
    for (auto _ : state) {
        // Each pass writes the whole chunk anew; freeing the buffer at the end of the pass is
        // timed too.
        const foundation::DataBuffer chunk = writeRegistrySnapshot(document.registry());
        size = chunk.size();
        benchmark::DoNotOptimize(chunk.data());
    }
    state.counters["entities"] = static_cast<double>(document.registry().entities().alive());
    state.counters["chunk_bytes"] = static_cast<double>(size);
}

void loadSnapshot(benchmark::State& state) {
    BenchDocument source;
    populate(source.registry());
    // Written once, outside the timed loop; every pass loads this same chunk.
    const foundation::DataBuffer chunk = writeRegistrySnapshot(source.registry());
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh document for each pass keeps the registry empty before the load. It lives on the
        // heap so that it can be destroyed while the clock is paused; a plain local would be
        // destroyed after the last ResumeTiming and counted.
        auto document = std::make_unique<BenchDocument>();
        state.ResumeTiming();
        readRegistrySnapshot(document->registry(), chunk);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["chunk_bytes"] = static_cast<double>(chunk.size());
}

// The library chooses the iteration count and may call the function more than once to find it,
// building the scene again each time, untimed.
BENCHMARK(saveSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(loadSnapshot)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorin::dawn
