/*
 * Puts the render managers of one document into a single owned bundle and serves the rest of the
 * impl through calls that name no manager type. Calls that take a DefinitionKind go to the light
 * manager for Light and to the object definition manager otherwise. Shapes come from the managers
 * themselves, while the geometries made from them sit in a second cache per definition manager,
 * filled on demand and dropped when a shape is rebuilt. createManagers has to run first, because
 * the forwarding methods dereference the bundle unchecked.
 */
#include "render/ZavoviManagerImpl.h"
#include "render/manager/BaseRenderGeometryManager.h"
#include "render/manager/RenderDefinitionManager.h"
#include "render/manager/RenderLightManager.h"
#include "render/manager/RenderMaterialManager.h"
#include "render/manager/RenderMeshManager.h"
#include "render/manager/RenderTextureManager.h"
#include "render/manager/RenderWireframeDefinitionManager.h"
#include "render/manager/RenderWireframeMaterialManager.h"
#include "render/zavovi/World.h"

namespace quorin::dawn {

namespace {

// A manager that also finds the entity whose cached kit object is a given one: the pick
// translation needs the way back from a kit shape or material to the document.
template <class M> class Searchable : public M {
public:
    using M::M;

    // Compares addresses in a walk over the whole cache, so the cost grows with the number of
    // cached entries. Empty entries are skipped, which means a null object matches nothing and
    // gives nullopt.
    [[nodiscard]] std::optional<entt::entity> entityOf(const RED::Object* object) const {
        std::optional<entt::entity> found;
        this->forEachCached([&](entt::entity entity, const auto& pointer) {
            // The callback returns nothing and cannot end the walk, so `!found` keeps the first
            // match.
            if (!found && pointer && static_cast<const RED::Object*>(pointer.get()) == object) {
                found = entity;
            }
        });
        return found;
    }
};

} // namespace

struct ZavoviManager::Impl::Managers {
    explicit Managers(Document& document)
        : textures(document), materials(document, textures), meshes(document),
          definitions(document, meshes, materials), wireframeMaterials(document),
          wireframeDefinitions(document, meshes, wireframeMaterials), lights(document) {}

    // Torn down in the reverse order of the managers' dependencies: the shapes before the meshes
    // and materials they hold, the materials before their textures.
    ~Managers() {
        lights.clear();
        wireframeDefinitions.clear();
        wireframeMaterials.clear();
        definitions.clear();
        meshes.clear();
        materials.clear();
        textures.clear();
    }

    // Declaration order is construction order: textures come before the materials that take them,
    // and meshes and materials before the definitions that take both. Moving a member up past one
    // it depends on would hand its constructor a reference to an unbuilt manager.
    RenderTextureManager textures;
    Searchable<RenderMaterialManager> materials;
    RenderMeshManager meshes;
    Searchable<BaseRenderGeometryManager<RenderDefinitionManager>> definitions;
    RenderWireframeMaterialManager wireframeMaterials;
    RenderWireframeDefinitionManager wireframeDefinitions;
    BaseRenderGeometryManager<RenderLightManager> lights;
};

// Managers is complete only in this file, so the delete has to stand here for its destructor to
// run.
void ZavoviManager::Impl::ManagersDeleter::operator()(Managers* managers) const {
    delete managers;
}

void ZavoviManager::Impl::createManagers() {
    m_managers.reset(new Managers(*m_document));
}

void ZavoviManager::Impl::destroyManagers() {
    m_managers.reset();
}

// Goes from the users to what they use: definitions before meshes and materials, materials before
// textures.
void ZavoviManager::Impl::pruneManagers() {
    Managers& managers = *m_managers;
    managers.definitions.prune();
    managers.wireframeDefinitions.prune();
    managers.meshes.prune();
    managers.materials.prune();
    managers.wireframeMaterials.prune();
    managers.textures.prune();
    managers.lights.prune();
}

void ZavoviManager::Impl::clearManagers() {
    Managers& managers = *m_managers;
    managers.definitions.clear();
    managers.wireframeDefinitions.clear();
    managers.meshes.clear();
    managers.materials.clear();
    managers.wireframeMaterials.clear();
    managers.textures.clear();
    managers.lights.clear();
}

// Empties the geometry caches only, not the managers, so the next cachedDefinitionGeometry call
// makes a geometry again from definitionShape.
void ZavoviManager::Impl::clearDefinitionGeometries() {
    m_managers->lights.geometries().clear();
    m_managers->definitions.geometries().clear();
}

void ZavoviManager::Impl::setShadowMaps(bool enable) {
    m_managers->lights.setShadowMaps(enable);
}

std::shared_ptr<RED::Object> ZavoviManager::Impl::definitionShape(entt::entity definition, DefinitionKind kind) {
    if (definition == entt::null) {
        return {};
    }
    if (kind == DefinitionKind::Light) {
        return m_managers->lights.get(definition);
    }
    return m_managers->definitions.get(definition);
}

// Passes the id on unchecked, unlike definitionShape; updateLinks asks only for a definition that
// is not null.
std::shared_ptr<RED::Object> ZavoviManager::Impl::wireframeShape(entt::entity definition) {
    return m_managers->wireframeDefinitions.get(definition);
}

// A hit is returned as it is, without dressing it again. On a miss the shape is fetched, turned
// into a geometry, stored and then dressed once. A null definition or a missing shape gives an
// empty pointer and stores nothing, so a later call tries again.
std::shared_ptr<RED::Object> ZavoviManager::Impl::cachedDefinitionGeometry(entt::entity definition,
                                                                           DefinitionKind kind) {
    if (definition == entt::null) {
        return {};
    }
    zavovi::ARTGeometry& cache = kind == DefinitionKind::Light ? m_managers->lights.geometries()
                                                               : m_managers->definitions.geometries();
    if (zavovi::ARTGeometry::Pointer cached = cache.get(key(definition))) {
        return cached;
    }
    const std::shared_ptr<RED::Object> shape = definitionShape(definition, kind);
    if (!shape) {
        return {};
    }
    zavovi::ARTGeometry::Pointer geometry = cache.set(key(definition), zavovi::World::createGeometry(shape));
    if (geometry) {
        dressGeometry(definition, kind, geometry.get());
    }
    return geometry;
}

// Has to choose the cache by the same rule as cachedDefinitionGeometry, or the old geometry would
// go on being served.
void ZavoviManager::Impl::dropDefinitionGeometry(entt::entity definition, DefinitionKind kind) {
    zavovi::ARTGeometry& cache = kind == DefinitionKind::Light ? m_managers->lights.geometries()
                                                               : m_managers->definitions.geometries();
    cache.erase(key(definition));
}

void ZavoviManager::Impl::dressGeometry(entt::entity definition, DefinitionKind kind, RED::Object* geometry) {
    if (kind == DefinitionKind::Light) {
        m_managers->lights.updateArtLight(definition, geometry);
    } else {
        m_managers->definitions.refreshArtMaterials(definition, geometry);
    }
}

// True tells updateDefinitions to rebuild the geometries of the definition's instances; false
// leaves them alone.
bool ZavoviManager::Impl::updateDefinitionShape(entt::entity definition, DefinitionKind kind) {
    if (kind == DefinitionKind::Light) {
        return m_managers->lights.update(definition);
    }
    return m_managers->definitions.update(definition);
}

void ZavoviManager::Impl::updateWireframeDefinition(entt::entity definition) {
    m_managers->wireframeDefinitions.update(definition);
}

bool ZavoviManager::Impl::finishWireframeOutlines() {
    return m_managers->wireframeDefinitions.finishOutlines();
}

// On true, updateMeshes marks the definitions that draw this mesh as changed.
bool ZavoviManager::Impl::updateMeshShape(entt::entity mesh) {
    return m_managers->meshes.update(mesh);
}

bool ZavoviManager::Impl::updateKitMaterial(entt::entity material) {
    return m_managers->materials.update(material);
}

void ZavoviManager::Impl::updateWireframeMaterial(entt::entity material) {
    m_managers->wireframeMaterials.update(material);
}

// The result lists the material indices that updateMaterialsOf then passes to
// World::refreshMaterial one by one, as int. An empty list means there is nothing to refresh on
// this geometry.
std::vector<int> ZavoviManager::Impl::updateArtMaterials(entt::entity material, RED::Object* geometry) {
    std::vector<int> indices;
    for (const std::uint32_t index : m_managers->materials.updateArtMaterials(material, geometry)) {
        indices.push_back(int(index));
    }
    return indices;
}

std::shared_ptr<RED::Object> ZavoviManager::Impl::kitMaterial(entt::entity material) {
    return m_managers->materials.get(material);
}

// Searches the object definitions only, so a light's shape or a wireframe shape is not found here.
std::optional<entt::entity> ZavoviManager::Impl::definitionOfShape(const RED::Object* shape) const {
    return m_managers->definitions.entityOf(shape);
}

std::optional<entt::entity> ZavoviManager::Impl::materialOfKit(const RED::Object* material) const {
    return m_managers->materials.entityOf(material);
}

std::shared_ptr<RED::Object> ZavoviManager::Impl::partShape(entt::entity highlightDefinition, entt::entity mesh,
                                                            entt::entity material, std::int32_t part) {
    return m_managers->definitions.buildPartShape(highlightDefinition, mesh, material, part);
}

} // namespace quorin::dawn
