/*
 * Builds the transform shapes that draw definitions, with one child per mesh part, and keeps the
 * mesh and materials each shape uses in m_definitions. A shape is rebuilt in place: its children
 * are deleted, its data is fetched anew from the mesh and material managers, and copies of the
 * mesh's parts are added, so the mesh itself is not taken apart. The base class's cache and
 * m_definitions share the entity as key and are emptied together. Material changes can also reach
 * existing world geometry without a rebuild.
 */
#include "render/manager/BaseRenderDefinitionManager.h"

#include "asset/AssetLibrary.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "document/Archetypes.h"
#include "document/Material.h"
#include "document/ObjectDefinition.h"
#include "document/components/KindMarkers.h"
#include "render/manager/BaseRenderMaterialManager.h"
#include "render/manager/RenderMaterialManager.h"
#include "render/manager/RenderMeshManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/World.h"

#include "foundation/diagnostics/Log.h"

namespace quorin::dawn {

namespace {

// Hands a part copy with its material to the definition's transform; a copy the transform
// refuses is deleted with its owning pointer.
void addPart(RED::ITransformShape& ptr, zavovi::KitPtr<RED::IShape> copy,
             const std::shared_ptr<RED::IMaterial>& material, const RED::State& state) {
    ZAVOVI_VERIFY(copy->As<RED::IShape>()->SetMaterial(material, state));
    if (ZAVOVI_VERIFY(ptr.AddChild(copy.get(), RED_SHP_DAG_UPDATE, state))) {
        static_cast<void>(copy.release());
    }
}

} // namespace

BaseRenderDefinitionManager::BaseRenderDefinitionManager(Document& document, RenderMeshManager& meshes,
                                                         BaseRenderMaterialManager& materials)
    : BaseRenderManager(document), m_meshes(&meshes), m_materials(&materials) {
    m_definitions.max_load_factor(1.0f);
    m_definitions.rehash(8);
}

BaseRenderDefinitionManager::~BaseRenderDefinitionManager() {
    // The shapes go before the meshes and materials they draw on.
    BaseRenderManager::clear();
    m_definitions.clear();
}

void BaseRenderDefinitionManager::remove(entt::entity entity) {
    QUORIN_LOG("Prune unused definition");
    BaseRenderManager::remove(entity);
    m_definitions.erase(entity);
}

void BaseRenderDefinitionManager::clear() {
    BaseRenderManager::clear();
    m_definitions.clear();
}

bool BaseRenderDefinitionManager::modify(Pointer& ptr, entt::entity entity) {
    // The old children go before any check, so a definition that is no longer live, or whose asset
    // is not found, ends as an empty shape and does not keep its former parts.
    deleteChildren(ptr.get());
    if (!isLiveEntity<ObjectDefinitionComponent>(document(), entity)) {
        return false;
    }
    const Uri& uri = archetypeUri(document(), entity);
    if (!uri.isValid() ||
        !std::dynamic_pointer_cast<ObjectDefinitionAsset>(document().assetLibrary().findAsset(uri))) {
        return false;
    }

    DefinitionData& data = m_definitions[entity];
    data._materials.clear();
    const std::vector<entt::entity> materialEntities = objectDefinitionMaterials(document(), entity);
    for (const entt::entity material : materialEntities) {
        data._materials.push_back(m_materials->get(material));
    }

    data.mesh.reset();
    const entt::entity mesh = objectDefinitionMesh(document(), entity);
    // Having no mesh is not a failure: the shape stays empty, the materials fetched above remain
    // in the data, and the result is true.
    if (mesh == entt::null) {
        return true;
    }
    data.mesh = m_meshes->get(mesh);
    const int n = data.mesh ? zavovi::childrenCount(data.mesh.get()) : 0;
    const int m = static_cast<int>(materialEntities.size());
    // Pads the list with the default material to n + 1 entries, so every part finds one at its own
    // index. Three parts and one material add 3 - 1 + 1 = 3 defaults, four entries in all; with
    // more materials than parts nothing is added.
    for (int extra = n - m + 1; extra > 0; --extra) {
        data._materials.push_back(m_materials->defaultMaterial());
    }

    const RED::State state = zavovi::ResourceManager::state();
    for (int k = 0; k < n; ++k) {
        zavovi::KitPtr<RED::IShape> copy = copyShape(zavovi::child(data.mesh.get(), k));
        // A part without a copy is skipped while k still advances, so the parts after it keep
        // their own materials.
        if (!copy) {
            continue;
        }
        addPart(*ptr, std::move(copy), data._materials[static_cast<std::size_t>(k)], state);
    }
    return true;
}

// A shape already cached for the entity is emptied and reused, so whoever holds the pointer sees
// the new part. Only a failed creation returns an empty pointer; a missing mesh, or a part outside
// 0 to the child count minus one, returns the transform without children.
BaseRenderDefinitionManager::Pointer BaseRenderDefinitionManager::buildPartShape(entt::entity entity,
                                                                                 entt::entity mesh,
                                                                                 entt::entity material,
                                                                                 int part) {
    Pointer ptr;
    if (Pointer* found = cached(entity)) {
        ptr = *found;
        deleteChildren(ptr.get());
    } else {
        zavovi::KitPtr<RED::ITransformShape> made =
            zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
        if (!made) {
            return {};
        }
        ptr = Pointer(made.release(), zavovi::REDFactory::DefaultDeleter{});
        store(entity, ptr);
    }

    DefinitionData& data = m_definitions[entity];
    data.mesh = m_meshes->get(mesh);
    data._materials = {m_materials->get(material)};
    if (!data.mesh || part < 0 || part >= zavovi::childrenCount(data.mesh.get())) {
        return ptr;
    }
    zavovi::KitPtr<RED::IShape> copy = copyShape(zavovi::child(data.mesh.get(), part));
    if (copy) {
        addPart(*ptr, std::move(copy), data._materials.front(), zavovi::ResourceManager::state());
    }
    return ptr;
}

// Only a RenderMaterialManager can update the materials on the geometry. With another kind of
// manager the cast gives null and that step is skipped, but the changed marks are still cleared
// and the geometry is still refreshed, once, after the last material.
void BaseRenderDefinitionManager::refreshArtMaterials(entt::entity entity, RED::ObjectRef geometry) {
    auto* worldMaterials = dynamic_cast<RenderMaterialManager*>(m_materials);
    for (const entt::entity material : objectDefinitionMaterials(document(), entity)) {
        if (worldMaterials != nullptr) {
            static_cast<void>(worldMaterials->updateArtMaterials(material, geometry));
        }
        clearMaterialChanged(document(), material);
    }
    zavovi::World::refreshMaterial(geometry, -1);
}

// Returns null for an entity without data. The pointer leads into m_definitions, so it must not be
// kept across a remove of that entity or a clear.
const DefinitionData* BaseRenderDefinitionManager::definitionData(entt::entity entity) const {
    const auto found = m_definitions.find(entity);
    return found == m_definitions.end() ? nullptr : &found->second;
}

} // namespace quorin::dawn
