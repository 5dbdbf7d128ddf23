// Placing an imported file in the document: the scene graph's instances under one root group,
// and the environments, cameras and renders that the file's configuration describes.

#include "api/Transform.h"
#include "asset/AssetEntities.h"
#include "asset/AssetLibrary.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "document/Archetypes.h"
#include "document/CreateDestroy.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/Instantiate.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include "api/ProjectSettingsEdits.h"

#include <utility>

namespace quorin::dawn {
namespace {

// The entities whose node names one parent, in placing order; parents in the order first met.
using Children = std::vector<std::pair<foundation::Uid, std::vector<entt::entity>>>;

// Finds the parent by a linear search, so each parent has one entry and the entries keep the order
// first met. Children given for parents A, B, A end up as A with two children, then B with one.
// SceneGraphAsset::place makes its groups in that order.
void addChild(Children& children, const foundation::Uid& parent, entt::entity child) {
    for (auto& [id, list] : children) {
        if (id == parent) {
            list.push_back(child);
            return;
        }
    }
    children.emplace_back(parent, std::vector<entt::entity>{child});
}

// The order of the tests matters: the registry may be asked for components only once the entity is
// known to be valid. An entity that still has its marker but also carries UndeadComponent does not
// count.
template <typename Marker> bool isAlive(const Document& document, entt::entity entity) {
    const Registry& registry = document.registry();
    return entity != entt::null && registry.valid(entity) && registry.all_of<Marker>(entity) &&
           !registry.all_of<UndeadComponent>(entity);
}

// A new group instance named `name`, under `parent`.
entt::entity addGroup(Document& document, ArchetypeLevel level, const std::string& name, entt::entity parent) {
    const entt::entity group = addGroupInstance(document, level, entt::null);
    editName(document, group, name);
    if (parent != entt::null) {
        editParent(document, group, parent);
    }
    return group;
}

// The instance of a definition of the library, named after its node; null when the library has
// no usable definition for the address.
entt::entity placeNodeInstance(Document& document, ArchetypeLevel level, entt::entity definition,
                               const std::string& name) {
    // The instance starts at the origin with no parent; the caller sets its transform and, in a
    // later pass, its parent.
    const entt::entity instance = instantiateDefinition(document, definition, level, glm::vec3(0.0f), entt::null);
    if (instance != entt::null) {
        editName(document, instance, name);
    }
    return instance;
}

// The pointer leads into `groups` and holds only while that vector is unchanged. Null when no
// group has the id.
const SceneGraphAsset::Group* findGroup(const std::vector<SceneGraphAsset::Group>& groups,
                                        const foundation::Uid& id) {
    for (const SceneGraphAsset::Group& group : groups) {
        if (group.id == id) {
            return &group;
        }
    }
    return nullptr;
}

// The name of the last file configuration that the import of `importer` made; empty for none.
std::string fileConfigName(Document& document, const foundation::Uid& importer) {
    std::string name;
    AssetLibrary& library = document.assetLibrary();
    // The loop does not stop at a match, so a later file configuration replaces the name of an
    // earlier one.
    for (const Uri& uri : library.importerAssets(importer)) {
        const auto asset = library.findAsset(uri);
        if (asset && asset->descriptor().type == AssetType::FileConfig) {
            name = asset->descriptor().name;
        }
    }
    return name;
}

// Marks the environments made from heliodon records, the cameras and the renders. Visibility
// configurations and the stand-alone environment keep the plain name.
const std::string kImportedSuffix = " [imported]";

} // namespace

// Equal ids must give equal hashes for a hash table to find them, so the bytes of the id are the
// only input.
std::size_t SceneGraphAsset::UidHash::operator()(const foundation::Uid& id) const noexcept {
    std::size_t hash = 0;
    for (const std::uint8_t byte : id.bytes()) {
        // The shifted running hash makes a byte's position count, not just its value. From 0, a
        // first byte of 1 gives 0x9e3779ba, and a first byte of 0 still moves the hash away from
        // 0.
        hash ^= byte + 0x9e3779b9U + (hash << 6) + (hash >> 2);
    }
    return hash;
}

// Only a placing without a parent looks up the file configuration's name; otherwise the name stays
// empty and the longer form falls back to this asset's own. The instance map and the hidden list
// are dropped here; FileConfigAsset::place needs both and calls the longer form itself.
entt::entity SceneGraphAsset::place(Document& document, ArchetypeLevel level, const glm::vec3& position,
                                    entt::entity parent) {
    std::string rootName;
    if (parent == entt::null) {
        rootName = fileConfigName(document, descriptor().importer);
    }
    InstanceMap instances;
    std::vector<entt::entity> hidden;
    return place(document, level, position, parent, rootName, instances, hidden);
}

// Works in two passes, because a node may name a parent that is placed after it: first every
// instance is made and its parent id noted, then the children are attached. `instances` and
// `hidden` are added to, not cleared, so the caller passes them in empty.
entt::entity SceneGraphAsset::place(Document& document, ArchetypeLevel level, const glm::vec3& position,
                                    entt::entity parent, const std::string& rootName, InstanceMap& instances,
                                    std::vector<entt::entity>& hidden) {
    Children children;
    for (const auto& [uri, list] : nodes) {
        const entt::entity definition = ensureAssetEntity(document, uri, level);
        for (const Node& node : list) {
            const entt::entity instance = placeNodeInstance(document, level, definition, node.name);
            if (instance == entt::null) {
                // A skipped node gets no entry in `instances`. Its children are still placed, and
                // join the root unless a group carries the same id.
                continue;
            }
            // With a repeated id the later instance takes the entry, and children naming that id
            // attach to it.
            instances[node.instance] = instance;
            addChild(children, node.parent, instance);
            if (!node.visible) {
                hidden.push_back(instance);
            }
            editPosition(document, instance, node.transform.position());
            editRotation(document, instance, node.transform.rotation());
            editScale(document, instance, node.transform.scale());
        }
    }
    for (const auto& [uri, list] : targetedNodes) {
        const entt::entity definition = ensureAssetEntity(document, uri, level);
        for (const TargetedNode& node : list) {
            const entt::entity instance = placeNodeInstance(document, level, definition, node.name);
            if (instance == entt::null) {
                continue;
            }
            instances[node.instance] = instance;
            addChild(children, node.parent, instance);
            // These nodes store a point to look at instead of a rotation, so the rotation is
            // worked out here. The position goes in before the target, since the direction depends
            // on both. Neither a scale nor a hidden flag is taken from such a node.
            TargetedTransform aim;
            aim.setPosition(node.position);
            aim.updateMatrix();
            aim.setTarget(node.target);
            editPosition(document, instance, node.position);
            editRotation(document, instance, aim.rotation());
        }
    }

    // The root joins its parent last, once placed: it stands at the point whatever the parent.
    const entt::entity root =
        addGroup(document, level, rootName.empty() ? descriptor().name : rootName, entt::null);
    for (const auto& [parentId, list] : children) {
        entt::entity target = root;
        // An invalid parent id means the top of the import. A valid id that is neither a placed
        // instance nor a group also leaves the root as target.
        if (parentId.isValid()) {
            const auto found = instances.find(parentId);
            if (found != instances.end()) {
                target = found->second;
            } else if (const Group* group = findGroup(groups, parentId)) {
                // Groups are made on demand, so one that no placed node names as its parent never
                // appears. It goes directly under the root. Its entry in `instances` lets a view's
                // hidden list name the group as well.
                target = addGroup(document, level, group->name, root);
                instances[parentId] = target;
            }
        }
        // Only the first child is tested, so a longer list that starts with a light moves as a
        // whole. An object with two lights gets a group between itself and them; a single light is
        // attached to the object directly.
        const bool lightsUnderObject = list.size() >= 2 && isAlive<LightInstanceComponent>(document, list.front()) &&
                                       isAlive<ObjectInstanceComponent>(document, target);
        if (lightsUnderObject) {
            // `instances` is left alone, so the object's id still leads to the object and not to
            // this extra group.
            target = addGroup(document, level, archetypeName(document, target), target);
        }
        for (const entt::entity child : list) {
            editParent(document, child, target);
        }
    }
    placeAtWorldPoint(document, root, position, parent);
    return root;
}

void FileConfigAsset::place(Document& document, ArchetypeLevel level) {
    // The cast gives null both for a missing asset and for one of another type, so either way
    // nothing is placed.
    const auto graph = std::dynamic_pointer_cast<SceneGraphAsset>(document.assetLibrary().findAsset(sceneGraph));
    if (!graph) {
        return;
    }
    SceneGraphAsset::InstanceMap instances;
    std::vector<entt::entity> hidden;
    static_cast<void>(
        graph->place(document, level, glm::vec3(0.0f), entt::null, descriptor().name, instances, hidden));
    // Leaving here skips the north angle and the views too, not just the environments.
    if (!useHeliodons) {
        return;
    }

    // Filled in the order of the records, so that a view's heliodon index works on this list as
    // well.
    std::vector<entt::entity> environments;
    for (const HeliodonRecord& record : heliodons) {
        const entt::entity environment = addEnvironment(document, level);
        editName(document, environment, record.name + kImportedSuffix);
        editHeliodonMode(document, environment, record.mode);
        editHeliodonDate(document, environment, record.date);
        editHeliodonTime(document, environment, record.time);
        editSunPosition(document, environment, record.sun);
        environments.push_back(environment);
    }
    editNorthAngle(document, northAngle);
    // Guarantees at least one environment, which the views below rely on when they fall back to
    // index 0.
    if (heliodons.empty()) {
        const entt::entity environment = addEnvironment(document, level);
        editName(document, environment, descriptor().name);
        environments.push_back(environment);
    }

    for (const ViewRecord& view : views) {
        const entt::entity configuration = addVisibilityConfig(document, level);
        editName(document, configuration, view.name);
        // Each view starts from a fresh copy of the import's hidden instances, so what one view
        // hides does not carry over to the next. Listed ids that were not placed are passed over.
        std::vector<entt::entity> hiddenByView = hidden;
        for (const foundation::Uid& id : view.hidden) {
            const auto found = instances.find(id);
            if (found != instances.end()) {
                hiddenByView.push_back(found->second);
            }
        }
        editVisibilityConfigHiddenEntities(document, configuration, hiddenByView);

        const entt::entity camera = addCamera(document, level);
        editName(document, camera, view.name + kImportedSuffix);
        editCameraPosition(document, camera, view.position);
        editCameraTarget(document, camera, view.target);
        editFov(document, camera, view.fieldOfView);
        editCameraFlag(document, camera, view.lock);

        // An index beyond the environments made falls back to the first, like the first's marker.
        const std::size_t index = view.heliodon < environments.size() ? view.heliodon : 0;
        const entt::entity render = addRender(document, level);
        editName(document, render, view.name + kImportedSuffix);
        editRenderVisibilityConfig(document, render, configuration);
        editRenderCamera(document, render, camera);
        // With three environments, heliodon 2 picks the third, while 3 or kFirstHeliodon picks the
        // first.
        editRenderEnvironment(document, render, environments[index]);
        editRenderType(document, render, view.type);
        editRenderPath(document, render, view.output);
    }
}

} // namespace quorin::dawn
