/*
 * Links an object definition to its mesh and materials, names its material slots, and answers
 * queries about them. An edit passes from a free function to the registry member that checks the
 * link targets, relinks inside a guarded write and tells the observers; slot names take the
 * guarded write directly. Only after a successful write does the free function mark the definition
 * as changed. The getters accept entities that are invalid or are not definitions and give back
 * null or empty results.
 */
#include "document/ObjectDefinition.h"

#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Links.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

namespace quorin::dawn {
namespace {

using DefinitionMarker = Changed<ObjectDefinitionDataComponent>;

// The definition's data; null when the entity is not valid or carries none.
const ObjectDefinitionDataComponent* dataOf(const Document& document, entt::entity entity) {
    // Validity is tested first because try_get expects a valid entity. The pointer leads into the
    // component storage, so use it at once and do not keep it across edits.
    const Registry& registry = registryOf(document);
    return registry.valid(entity) ? registry.try_get<ObjectDefinitionDataComponent>(entity) : nullptr;
}

// The slots are looked up again for every link: relinking tells observers, whose own edits may
// move the storage of the definitions.
void relinkMaterials(Registry& registry, entt::entity entity, const std::vector<entt::entity>& materials) {
    Document& document = registry.document();
    const auto slots = [&]() -> std::vector<entt::entity>& {
        return registry.get<ObjectDefinitionDataComponent>(entity).materials;
    };
    // The old links are cleared through relink before the resize, since shrinking the list
    // directly would drop slots without relink seeing them. Going from three materials to one
    // takes three relinks to null, a resize to one slot and one relink to the new material.
    for (std::size_t slot = 0; slot < slots().size(); ++slot) {
        relink(slots()[slot], document, entt::null);
    }
    // Added slots start as null, so the loop below relinks from a defined value.
    slots().resize(materials.size(), entt::entity{entt::null});
    for (std::size_t slot = 0; slot < materials.size(); ++slot) {
        relink(slots()[slot], document, materials[slot]);
    }
}

// The marks of a definition that changed: its marker, without slot or with `slot`, and a
// thumbnail to make again.
void markChanged(Registry& registry, entt::entity entity, std::optional<std::uint64_t> slot) {
    // Replaces a mark that is still there, so a mark for slot 1 followed by a change of slot 2
    // leaves only slot 2 recorded.
    registry.emplace_or_replace<DefinitionMarker>(entity, DefinitionMarker{slot});
    registry.invalidateThumbnail(entity);
}

} // namespace

bool Registry::setObjectDefinitionMesh(entt::entity entity, entt::entity compare, entt::entity store,
                                       entt::entity announce, bool force, bool silent) {
    // The target is checked before the guarded write, so a refused link changes nothing and tells
    // no observer.
    if (!isLinkTarget(*this, store)) {
        return false;
    }
    // `compare` is what the current mesh is tested against, `store` is what gets linked and
    // `announce` is what observers hear. The free function further down passes one mesh for all
    // three.
    return guardedWrite<ObjectDefinitionDataComponent>(
        entity, force, silent,
        [&](const ObjectDefinitionDataComponent& current) { return current.mesh == compare; },
        [&](ObjectDefinitionDataComponent& current) { relink(current.mesh, document(), store); },
        [&] {
            document().notify<ObjectDefinitionObserver>(&ObjectDefinitionObserver::meshChanged, entity,
                                                        announce);
        });
}

bool Registry::setObjectDefinitionMaterials(entt::entity entity, const std::vector<entt::entity>& compare,
                                            const std::vector<entt::entity>& store,
                                            const std::vector<entt::entity>& announce, bool force,
                                            bool silent) {
    const auto linkable = [this](entt::entity material) {
        return isLinkTarget(*this, material);
    };
    // One unsuitable entry refuses the whole list, so a list is never linked in part. An empty
    // list passes and removes all slots.
    if (!std::all_of(store.begin(), store.end(), linkable)) {
        return false;
    }
    // Copies: the lists given may be those of an observer that the write tells.
    const std::vector<entt::entity> wanted = store;
    const std::vector<entt::entity> told = announce;
    std::vector<entt::entity> previous;
    return guardedWrite<ObjectDefinitionDataComponent>(
        entity, force, silent,
        [&](const ObjectDefinitionDataComponent& current) { return current.materials == compare; },
        [&](const ObjectDefinitionDataComponent& current) {
            // The old list must be copied before relinking, which overwrites the slots in place;
            // the notification needs it afterwards. The new links are written through the registry
            // inside relinkMaterials, which is why `current` is only read here.
            previous = current.materials;
            relinkMaterials(*this, entity, wanted);
        },
        [&] {
            document().notify<ObjectDefinitionObserver>(&ObjectDefinitionObserver::materialsChanged, entity,
                                                        told, previous);
        });
}

bool Registry::setObjectDefinitionMaterial(entt::entity entity, std::size_t slot, entt::entity compare,
                                           entt::entity store, entt::entity announce, bool force,
                                           bool silent) {
    if (!isLinkTarget(*this, store)) {
        return false;
    }
    // Filled in by the write and read by the notification, so it has to outlive both lambdas.
    entt::entity previous = entt::null;
    // A slot that does not exist counts as unchanged: there is nothing to write.
    return guardedWrite<ObjectDefinitionDataComponent>(
        entity, force, silent,
        [&](const ObjectDefinitionDataComponent& current) {
            // The range test must come first, as it keeps the index from being read for a missing
            // slot. With two materials, slot 2 ends here as unchanged, so this setter cannot grow
            // the list.
            return slot >= current.materials.size() || current.materials[slot] == compare;
        },
        [&](ObjectDefinitionDataComponent& current) {
            previous = current.materials[slot];
            relink(current.materials[slot], document(), store);
        },
        [&] {
            document().notify<ObjectDefinitionObserver>(&ObjectDefinitionObserver::materialAssigned, entity,
                                                        announce, previous, slot);
        });
}

entt::entity createObjectDefinition(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<ObjectDefinitionDataComponent>(entity);
    registry.emplace<ObjectDefinitionComponent>(entity);
    emplaceArchetypeBase(document, entity, makeArchetypeName("ObjectDefinition-"), level);
    return entity;
}

// Null can mean that no mesh is linked or that the entity is no definition; callers cannot tell
// these apart.
entt::entity objectDefinitionMesh(const Document& document, entt::entity entity) {
    const ObjectDefinitionDataComponent* data = dataOf(document, entity);
    return data != nullptr ? data->mesh : entt::null;
}

std::vector<entt::entity> objectDefinitionMaterials(const Document& document, entt::entity entity) {
    const ObjectDefinitionDataComponent* data = dataOf(document, entity);
    // The list is returned by value, so callers may go on using it while they edit the definition.
    return data != nullptr ? data->materials : std::vector<entt::entity>{};
}

entt::entity objectDefinitionMaterial(const Document& document, entt::entity entity, std::size_t slot) {
    const ObjectDefinitionDataComponent* data = dataOf(document, entity);
    if (data == nullptr || slot >= data->materials.size()) {
        return entt::null;
    }
    return data->materials[slot];
}

const std::vector<std::string>& objectDefinitionMaterialSlots(const Document& document, entt::entity entity) {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call. For a definition the reference leads to the stored names themselves and shows later
    // changes to them.
    static const std::vector<std::string> kNoSlots;
    const ObjectDefinitionDataComponent* data = dataOf(document, entity);
    return data != nullptr ? data->slotNames : kNoSlots;
}

std::vector<entt::entity> objectDefinitionAssets(const Document& document, entt::entity entity) {
    std::vector<entt::entity> assets;
    const ObjectDefinitionDataComponent* data = dataOf(document, entity);
    if (data == nullptr) {
        return assets;
    }
    if (data->mesh != entt::null) {
        assets.push_back(data->mesh);
    }
    // Empty slots are skipped and repeats are kept, so positions here do not match slot numbers. A
    // mesh M with materials A, null, A gives M, A, A.
    std::copy_if(data->materials.begin(), data->materials.end(), std::back_inserter(assets),
                 [](entt::entity material) { return material != entt::null; });
    return assets;
}

// A link to something that is not a mesh (nothing checks what a link names) has no box either.
BoundingBox3 objectDefinitionBoundingBox(const Document& document, entt::entity entity) {
    const entt::entity mesh = objectDefinitionMesh(document, entity);
    const Registry& registry = registryOf(document);
    // A link that is not null may still name an entity that no longer exists, and try_get must not
    // be called on one.
    if (mesh == entt::null || !registry.valid(mesh)) {
        return {};
    }
    const auto* meshData = registry.try_get<MeshDataComponent>(mesh);
    return meshData != nullptr ? meshData->boundingBox : BoundingBox3{};
}

bool setObjectDefinitionMesh(Document& document, entt::entity entity, entt::entity mesh) {
    Registry& registry = registryOf(document);
    if (!registry.setObjectDefinitionMesh(entity, mesh, mesh, mesh, false, false)) {
        return false;
    }
    // The marks come after the guarded write, so observers told during the write run before this
    // mark is set. No slot is given because the mesh concerns the whole definition.
    markChanged(registry, entity, std::nullopt);
    return true;
}

bool setObjectDefinitionMaterials(Document& document, entt::entity entity,
                                  const std::vector<entt::entity>& materials) {
    Registry& registry = registryOf(document);
    if (!registry.setObjectDefinitionMaterials(entity, materials, materials, materials, false, false)) {
        return false;
    }
    // The whole list may have changed, so the mark names no single slot.
    markChanged(registry, entity, std::nullopt);
    return true;
}

bool setObjectDefinitionMaterial(Document& document, entt::entity entity, entt::entity material,
                                 std::size_t slot) {
    Registry& registry = registryOf(document);
    if (!registry.setObjectDefinitionMaterial(entity, slot, material, material, material, false, false)) {
        return false;
    }
    // The mark carries the slot, so whoever reads it can limit its work to that one material.
    markChanged(registry, entity, slot);
    return true;
}

bool setObjectDefinitionMaterialSlots(Document& document, entt::entity entity,
                                      const std::vector<std::string>& names) {
    Registry& registry = registryOf(document);
    // `names` may be the stored list itself, as objectDefinitionMaterialSlots hands out a
    // reference to it. The copy keeps the text told to observers unchanged even if one of them
    // sets the names again.
    const std::vector<std::string> written = names;
    // The comparison answers false for every list, so names equal to the stored ones are not
    // filtered out: they are written and announced again.
    const bool changed = registry.guardedWrite<ObjectDefinitionDataComponent>(
        entity, false, false, [](const ObjectDefinitionDataComponent&) { return false; },
        [&](ObjectDefinitionDataComponent& current) { current.slotNames = written; },
        [&] {
            document.notify<ObjectDefinitionObserver>(&ObjectDefinitionObserver::materialSlotsChanged, entity,
                                                      written);
        });
    if (!changed) {
        return false;
    }
    // Only the marker is set here, not the thumbnail's invalidation that a change of mesh or
    // material brings.
    registry.emplace_or_replace<DefinitionMarker>(entity);
    return true;
}

bool markObjectDefinitionChanged(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    // Checked first because emplacing the marker on an invalid entity is not allowed, and an
    // entity without definition data should not carry it. Observers are not told and the thumbnail
    // is left as it is.
    if (dataOf(document, entity) == nullptr) {
        return false;
    }
    registry.emplace_or_replace<DefinitionMarker>(entity);
    return true;
}

} // namespace quorin::dawn
