/*
 * Carries an object definition between three forms: the addresses held here, linked entities in a
 * document, and bytes in an archive. populate turns addresses into entities and updateFrom turns
 * entities back into addresses, while save and load use one fixed field order. Slot names and
 * materials are parallel lists matched by index, so a change to one has to respect the length of
 * the other.
 */
#include "asset/asset/ObjectDefinitionAsset.h"

#include "asset/AssetEncodings.h"
#include "asset/AssetEntities.h"
#include "document/Archetypes.h"
#include "document/CreateDestroy.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/ObjectDefinition.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <string>
#include <unordered_map>
#include <utility>

namespace quorin::dawn {
namespace {

// The address an asset entity carries; empty for the null entity or an entity without one.
Uri uriOf(const Document& document, entt::entity entity) {
    const Registry& registry = document.registry();
    // Validity is tested before the component queries, because a stale handle may no longer name
    // an entity.
    if (entity == entt::null || !registry.valid(entity) || !registry.all_of<Uri>(entity)) {
        return Uri();
    }
    return registry.get<Uri>(entity);
}

// Whether `entity` is a live material entity carrying `uri`.
bool isMaterialOf(const Document& document, entt::entity entity, const Uri& uri) {
    const Registry& registry = document.registry();
    // A soft-deleted material does not count as a match, so populate asks the library for the
    // address instead of keeping the old link.
    return entity != entt::null && registry.valid(entity) && registry.all_of<MaterialComponent>(entity) &&
           !registry.all_of<UndeadComponent>(entity) && uriOf(document, entity) == uri;
}

// An address absent from the map becomes the empty one rather than staying as it was, so a map
// given to remap has to cover the mesh and the materials that are to survive.
Uri imageOf(const UriMap& images, const Uri& uri) {
    const auto found = images.find(uri);
    return found == images.end() ? Uri() : found->second;
}

// The name a slot gets from its index: "Slot 1" for the first.
std::string slotName(std::size_t index) {
    return "Slot " + std::to_string(index + 1);
}

} // namespace

entt::entity ObjectDefinitionAsset::createEntity(Document& document, ArchetypeLevel level) {
    const entt::entity entity = addObjectDefinition(document, level);
    // When no definition could be added there is nothing to populate, and the caller receives the
    // null entity.
    if (entity != entt::null) {
        populate(document, entity);
    }
    return entity;
}

void ObjectDefinitionAsset::populate(Document& document, entt::entity entity) {
    // The level comes from the entity itself, so a mesh or material made here lands at the level
    // of the definition that uses it.
    const ArchetypeLevel level = archetypeLevel(document, entity);
    if (!m_mesh.isValid()) {
        static_cast<void>(editObjectDefinitionMesh(document, entity, entt::null));
    } else if (uriOf(document, objectDefinitionMesh(document, entity)) != m_mesh) {
        static_cast<void>(editObjectDefinitionMesh(document, entity, ensureAssetEntity(document, m_mesh, level)));
    }
    static_cast<void>(editObjectDefinitionMaterialSlots(document, entity, m_slotNames));

    // Links are compared slot by slot with this snapshot. With current materials {A} and wanted
    // {A, B, B}, slot 0 keeps its entity, slot 1 resolves B through ensureAssetEntity, and slot 2
    // finds B in the map.
    const std::vector<entt::entity> current = objectDefinitionMaterials(document, entity);
    std::unordered_map<Uri, entt::entity> resolved;
    std::vector<entt::entity> materials;
    materials.reserve(m_materials.size());
    for (std::size_t slot = 0; slot < m_materials.size(); ++slot) {
        const Uri& uri = m_materials[slot];
        if (slot < current.size() && isMaterialOf(document, current[slot], uri)) {
            materials.push_back(current[slot]);
            continue;
        }
        auto found = resolved.find(uri);
        if (found == resolved.end()) {
            found = resolved.emplace(uri, ensureAssetEntity(document, uri, level)).first;
        }
        // One entity is pushed per slot, kept or resolved, so the list stays aligned with the slot
        // names.
        materials.push_back(found->second);
    }
    static_cast<void>(editObjectDefinitionMaterials(document, entity, materials));
}

void ObjectDefinitionAsset::updateFrom(Document& document, entt::entity entity) {
    m_mesh = uriOf(document, objectDefinitionMesh(document, entity));
    m_slotNames = objectDefinitionMaterialSlots(document, entity);
    std::vector<Uri> materials;
    for (const entt::entity material : objectDefinitionMaterials(document, entity)) {
        materials.push_back(uriOf(document, material));
    }
    // Padding below only lengthens the name list: one name with three materials gains "Slot 2" and
    // "Slot 3", while surplus names stay.
    m_materials = std::move(materials);
    // Every slot keeps a name, also when the entity's slots carry none.
    for (std::size_t slot = m_slotNames.size(); slot < m_materials.size(); ++slot) {
        m_slotNames.push_back(slotName(slot));
    }
}

AssetInfo ObjectDefinitionAsset::info() const {
    return {{"nb_materiaux", std::to_string(m_materials.size())}};
}

std::vector<Uri> ObjectDefinitionAsset::dependencies() const {
    std::vector<Uri> uris = m_materials;
    uris.push_back(m_mesh);
    return uris;
}

void ObjectDefinitionAsset::remap(const UriMap& images) {
    m_mesh = imageOf(images, m_mesh);
    std::vector<Uri> materials;
    materials.reserve(m_materials.size());
    for (const Uri& material : m_materials) {
        materials.push_back(imageOf(images, material));
    }
    // The remapped list has the old length, so setMaterials leaves the slot names alone.
    setMaterials(materials);
}

void ObjectDefinitionAsset::save(OutputArchive& out, std::uint32_t version) const {
    if (version != 1) {
        return;
    }
    writeUriText(out, m_mesh);
    writeStringList(out, m_slotNames);
    out.write(static_cast<std::uint64_t>(m_materials.size()));
    for (const Uri& material : m_materials) {
        writeUriText(out, material);
    }
}

// With a version other than 1 the members keep their values and nothing is read from the archive.
void ObjectDefinitionAsset::load(InputArchive& in, std::uint32_t version) {
    if (version != 1) {
        return;
    }
    readUriText(in, m_mesh);
    readStringList(in, m_slotNames);
    // Each address takes at least its length word.
    m_materials.assign(static_cast<std::size_t>(readCount(in, 8)), Uri());
    for (Uri& material : m_materials) {
        readUriText(in, material);
    }
}

void ObjectDefinitionAsset::setMesh(const Uri& mesh) {
    m_mesh = mesh;
}

void ObjectDefinitionAsset::setMaterials(const std::vector<Uri>& materials) {
    // The old count is needed here, so m_materials is replaced only at the end. Going from two
    // materials to three renames all three slots, custom names included.
    if (materials.size() != m_materials.size()) {
        m_slotNames.clear();
        for (std::size_t slot = 0; slot < materials.size(); ++slot) {
            m_slotNames.push_back(slotName(slot));
        }
    }
    m_materials = materials;
}

// Takes the names as given, without comparing their number with the materials; populate passes
// them on unchanged.
void ObjectDefinitionAsset::setSlotNames(const std::vector<std::string>& names) {
    m_slotNames = names;
}

} // namespace quorin::dawn
