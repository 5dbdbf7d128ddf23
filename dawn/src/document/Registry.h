#pragma once

#include "api/Transform.h"
#include "document/Uri.h"
#include "document/UriIndex.h"
#include "document/components/Components.h"
#include "io/Thumbnail.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quorin::dawn {

class Document;
class System;

// What the Uri setter stores: the new address, with the document whose asset library keeps the
// use counts of the assets that entities' addresses name.
struct UriValue {
    const Uri& uri;
    Document& document;
};

// The entity-component store of one document. It is an EnTT registry (entities, one storage per
// component type, construction, update and destruction signals, views) with what the document
// adds on top: the document's modified flag for entity edits, the guarded write through which
// every layer changes a component, the handler that brings a completed entity to life, and the
// setters of the components that every entity shares.
//
// The registry never holds its document: it reaches it through System::document whenever it
// tells observers something. Used from the GUI thread only.
class Registry : public entt::registry {
public:
    // Connects the completion handler to the construction of ArchetypeComponent.
    explicit Registry(System& system);
    // Destroys every entity and component without telling anyone.
    virtual ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    [[nodiscard]] System& system() const noexcept { return *m_system; }
    // The document of the System, whose observers the registry tells.
    [[nodiscard]] Document& document() const;

    // Sets the flag and tells the DocumentObservers `modifiedChanged` when the value differs.
    void setModified(bool value);
    // Clears the flag, telling the DocumentObservers when it was set.
    void clearModified();
    [[nodiscard]] bool isModified() const noexcept { return m_modified; }
    // The entities that carry each address, kept as the addresses change.
    [[nodiscard]] const UriIndex& uriIndex() const noexcept { return m_uriIndex; }
    // True when an edit of `entity` counts as a modification: the entity carries no
    // SkipSaveComponent and the edit is not silent.
    [[nodiscard]] bool isSaved(entt::entity entity, bool silent) const;

    // Empties the registry: the kind storages in a fixed order first (each from its last element
    // to its first, with destruction signals), then everything else, releasing every id. Clears
    // the modified flag and reports the registry part of the document cleared.
    void clear();
    using entt::registry::clear;

    // Writes the registry's snapshot into the project's working copy through a storage of the
    // System's storage manager, then clears the modified flag.
    void save();
    // Fills the registry, emptied by the document beforehand, from the project's snapshot through
    // a storage of the System's storage manager; reports the registry part loaded. A snapshot
    // that cannot be read leaves the registry empty and throws.
    void load();

    // Tell every ArchetypeObserver `added` or `removed` with the entity and its kind.
    void notifyArchetypeCreated(entt::entity entity);
    void notifyArchetypeDestroyed(entt::entity entity);

    // The listener of ArchetypeComponent construction: announces or activates the entity that
    // was just completed (made or loaded), by its kind.
    void onArchetypeConstructed(entt::registry& registry, entt::entity entity);

    // True when a guarded write of `Component` may change `entity`: it is valid, carries the
    // component, is not soft-deleted, and is not locked unless the write is forced.
    template <typename Component> [[nodiscard]] bool isWritable(entt::entity entity, bool force) const {
        return valid(entity) && all_of<Component>(entity) && !all_of<UndeadComponent>(entity) &&
               (force || !all_of<LockStateComponent>(entity));
    }

    // The guarded write that every component setter follows. Returns false, changing nothing,
    // when the entity is not writable or `unchanged(component)` holds. Otherwise calls
    // `assign(component)`, fires the component's update signal, calls `announce()` (which tells
    // the field's observers), marks the registry modified unless the entity is skip-save or the
    // write silent, and returns true.
    template <typename Component, typename Unchanged, typename Assign, typename Announce>
    bool guardedWrite(entt::entity entity, bool force, bool silent, Unchanged&& unchanged, Assign&& assign,
                      Announce&& announce) {
        if (!isWritable<Component>(entity, force)) {
            return false;
        }
        Component& component = get<Component>(entity);
        if (std::forward<Unchanged>(unchanged)(std::as_const(component))) {
            return false;
        }
        std::forward<Assign>(assign)(component);
        patch<Component>(entity);
        std::forward<Announce>(announce)();
        if (isSaved(entity, silent)) {
            setModified(true);
        }
        return true;
    }

    // The setters of the shared fields, in the shape every field setter has: `compare` is tested
    // against the current value, `store` written, `announce` given to the observers; `force`
    // passes a lock and `silent` keeps the write from marking the document modified.
    bool setName(entt::entity entity, const std::string& compare, const std::string& store,
                 const std::string& announce, bool force, bool silent);
    // Writes even an unchanged thumbnail.
    bool setThumbnail(entt::entity entity, const TimedThumbnailImpl& compare, const TimedThumbnailImpl& store,
                      const TimedThumbnailImpl& announce, bool force, bool silent);
    // Moves the asset use counts from the old address to the new one.
    bool setUri(entt::entity entity, const Uri& compare, const UriValue& store, const Uri& announce,
                bool force, bool silent);
    // Writes the local values of `store`, refreshes the world transforms of the entity's subtree
    // and tells the SceneGraphItemObservers the transform as now stored (with its world values),
    // then its position, rotation and scale.
    bool setTransform(entt::entity entity, const Transform& compare, const Transform& store,
                      const Transform& announce, bool force, bool silent);

    // The setters of the cameras' fields and of the visibility configurations' hidden lists
    // (defined in Camera.cpp, CameraTransform.cpp and VisibilityConfig.cpp). The targeted
    // transform writes its local values and target distance, recomputes its matrix and tells the
    // whole transform, then its position, then its target point.
    bool setFov(entt::entity entity, double compare, double store, double announce, bool force, bool silent);
    bool setExposureCorrection(entt::entity entity, double compare, double store, double announce, bool force,
                               bool silent);
    bool setTargetedTransform(entt::entity entity, const TargetedTransform& compare,
                              const TargetedTransform& store, const TargetedTransform& announce, bool force,
                              bool silent);
    bool setVisibilityConfigHiddenEntities(entt::entity entity, const std::vector<entt::entity>& compare,
                                           const std::vector<entt::entity>& store,
                                           const std::vector<entt::entity>& announce, bool force,
                                           bool silent);

    // The setters of an environment's heliodon (defined in Heliodon.cpp). The sun position
    // compares within SunPosition's tolerance.
    bool setHeliodonMode(entt::entity entity, HeliodonMode compare, HeliodonMode store, HeliodonMode announce,
                         bool force, bool silent);
    bool setHeliodonDate(entt::entity entity, const Date& compare, const Date& store, const Date& announce,
                         bool force, bool silent);
    bool setHeliodonTime(entt::entity entity, const Time& compare, const Time& store, const Time& announce,
                         bool force, bool silent);
    bool setSunPosition(entt::entity entity, const SunPosition& compare, const SunPosition& store,
                        const SunPosition& announce, bool force, bool silent);

    // The setters of the project settings (defined in ProjectSettings.cpp). Their observers hear
    // the new value alone: a document has one project settings entity. The place compares
    // within GeoCoords' tolerance.
    bool setProjectName(entt::entity entity, const std::string& compare, const std::string& store,
                        const std::string& announce, bool force, bool silent);
    bool setProjectAtlas(entt::entity entity, const std::filesystem::path& compare,
                         const std::filesystem::path& store, const std::filesystem::path& announce,
                         bool force, bool silent);
    bool setProjectGeoCoords(entt::entity entity, const GeoCoords& compare, const GeoCoords& store,
                             const GeoCoords& announce, bool force, bool silent);
    bool setProjectTimezone(entt::entity entity, double compare, double store, double announce, bool force,
                            bool silent);
    bool setProjectNorthAngle(entt::entity entity, double compare, double store, double announce, bool force,
                              bool silent);

    // Asks for the entity's thumbnail to be made again: marks it Changed<TimedThumbnailImpl>,
    // which the render engine's thumbnail update consumes, and keeps the current picture until
    // the new one is stored. False, marking nothing, when the entity has no thumbnail.
    bool invalidateThumbnail(entt::entity entity);

    // The setters of the texture settings of materials, one field each (TextureSettings.cpp).
    bool setTextureOffset(entt::entity entity, const glm::vec2& compare, const glm::vec2& store,
                          const glm::vec2& announce, bool force, bool silent);
    bool setTextureRotation(entt::entity entity, const glm::vec3& compare, const glm::vec3& store,
                            const glm::vec3& announce, bool force, bool silent);
    bool setTextureScale(entt::entity entity, const glm::vec2& compare, const glm::vec2& store,
                         const glm::vec2& announce, bool force, bool silent);
    bool setTextureWrap(entt::entity entity, const glm::bvec2& compare, const glm::bvec2& store,
                        const glm::bvec2& announce, bool force, bool silent);

    // The setters of object definitions (ObjectDefinition.cpp). Their links are counted: a value
    // that is neither null nor a valid entity is refused.
    bool setObjectDefinitionMesh(entt::entity entity, entt::entity compare, entt::entity store,
                                 entt::entity announce, bool force, bool silent);
    // Releases every slot's material, then links the new ones slot by slot.
    bool setObjectDefinitionMaterials(entt::entity entity, const std::vector<entt::entity>& compare,
                                      const std::vector<entt::entity>& store,
                                      const std::vector<entt::entity>& announce, bool force, bool silent);
    // Refuses a slot that is not below the number of slots.
    bool setObjectDefinitionMaterial(entt::entity entity, std::size_t slot, entt::entity compare,
                                     entt::entity store, entt::entity announce, bool force, bool silent);

    // The definition link of object instances and the ground (ObjectInstance.cpp).
    bool setObjectInstanceDefinition(entt::entity entity, entt::entity compare, entt::entity store,
                                     entt::entity announce, bool force, bool silent);

    // The setters of light definitions (LightDefinition.cpp).
    bool setLightDefinitionEnabled(entt::entity entity, bool compare, bool store, bool announce, bool force,
                                   bool silent);
    bool setLightDefinitionColor(entt::entity entity, const glm::vec3& compare, const glm::vec3& store,
                                 const glm::vec3& announce, bool force, bool silent);
    bool setLightDefinitionIntensity(entt::entity entity, float compare, float store, float announce,
                                     bool force, bool silent);
    bool setLightDefinitionAngle(entt::entity entity, float compare, float store, float announce, bool force,
                                 bool silent);
    bool setLightDefinitionFalloff(entt::entity entity, float compare, float store, float announce,
                                   bool force, bool silent);

    // The setters of light instances (LightInstance.cpp).
    bool setLightInstanceDefinition(entt::entity entity, entt::entity compare, entt::entity store,
                                    entt::entity announce, bool force, bool silent);
    bool setLightInstanceTargetDistance(entt::entity entity, float compare, float store, float announce,
                                        bool force, bool silent);

private:
    System* m_system;
    bool m_modified = false;
    UriIndex m_uriIndex;
};

// The registry of a document.
[[nodiscard]] Registry& registryOf(Document& document);
[[nodiscard]] const Registry& registryOf(const Document& document);

// Stores `value.uri` into `target`, lowering the use count of the asset that `target` named and
// raising that of the asset it names now, in the document's asset library.
void assignUriTracked(const UriValue& value, Uri& target);

} // namespace quorin::dawn
