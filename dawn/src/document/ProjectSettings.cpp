/*
 * Keeps a document's project-wide settings on one entity that is created when first needed. Each
 * free function finds that entity and reads a component or calls the matching Registry setter,
 * which does a guarded write and tells the ProjectSettingsObservers. Name changes run both ways
 * between the settings and the document, and an atlas change also leaves a marker for the render
 * engine.
 */
#include "document/ProjectSettings.h"

#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/SharedNames.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {
namespace {

// Every component goes on before finishArchetype, because activation of the completed entity
// recognises its kind by the marker and looks for its HDRI and atlas paths.
entt::entity createProjectSettings(Document& document) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<AtlasComponent>(entity);
    registry.emplace<HdriComponent>(entity);
    registry.emplace<LocationComponent>(entity);
    registry.emplace<ProjectSettingsComponent>(entity);
    finishArchetype(document, entity, std::string(kDefaultProjectName), ArchetypeLevel::Public);
    return entity;
}

// Takes a mutable document because even a read can create the settings entity.
const LocationComponent& location(Document& document) {
    return registryOf(document).get<LocationComponent>(projectSettingsEntity(document));
}

} // namespace

entt::entity projectSettingsEntity(Document& document) {
    const auto& existing = registryOf(document).storage<ProjectSettingsComponent>();
    if (!existing.empty()) {
        // EnTT iterates a storage backwards, so rbegin is its front entry: of two settings
        // entities added in turn, with no removal between, the earlier one is used.
        // followDocumentName chooses in the same way, so both work on the same entity.
        return *existing.rbegin();
    }
    return createProjectSettings(document);
}

const std::string& projectName(Document& document) {
    return archetypeName(document, projectSettingsEntity(document));
}

// Returns a reference to the stored path, not a copy, so a later setProjectAtlas changes what the
// caller sees through it.
const std::filesystem::path& projectAtlas(Document& document) {
    return registryOf(document).get<AtlasComponent>(projectSettingsEntity(document)).path;
}

const std::filesystem::path& projectHdri(Document& document) {
    return registryOf(document).get<HdriComponent>(projectSettingsEntity(document)).path;
}

const GeoCoords& projectGeoCoords(Document& document) {
    return location(document).coords;
}

double projectTimezone(Document& document) {
    return location(document).timezone;
}

double projectNorthAngle(Document& document) {
    return location(document).northAngle;
}

// In these setters compare decides whether the value is unchanged, store is what gets written and
// announce is what the observers hear; the free functions pass one value for all three. The name
// lives in the ordinary NameComponent, but this setter tells the ProjectSettingsObservers, where
// Registry::setName tells the ArchetypeObservers.
bool Registry::setProjectName(entt::entity entity, const std::string& compare, const std::string& store,
                              const std::string& announce, bool force, bool silent) {
    return guardedWrite<NameComponent>(
        entity, force, silent, [&](const NameComponent& current) { return current.name == compare; },
        [&](NameComponent& current) { current.name = store; },
        [&] {
            document().notify<ProjectSettingsObserver>(&ProjectSettingsObserver::projectNameChanged,
                                                       announce);
        });
}

bool Registry::setProjectAtlas(entt::entity entity, const std::filesystem::path& compare,
                               const std::filesystem::path& store, const std::filesystem::path& announce,
                               bool force, bool silent) {
    return guardedWrite<AtlasComponent>(
        entity, force, silent,
        [&](const AtlasComponent& current) { return current.path.compare(compare) == 0; },
        [&](AtlasComponent& current) { current.path = store; },
        [&] {
            document().notify<ProjectSettingsObserver>(&ProjectSettingsObserver::atlasChanged, announce);
        });
}

bool Registry::setProjectGeoCoords(entt::entity entity, const GeoCoords& compare, const GeoCoords& store,
                                   const GeoCoords& announce, bool force, bool silent) {
    // Place, time zone and north angle share one component. Each of their setters compares and
    // writes its own field alone, so changing one leaves the other two as they are.
    return guardedWrite<LocationComponent>(
        entity, force, silent, [&](const LocationComponent& current) { return current.coords == compare; },
        [&](LocationComponent& current) { current.coords = store; },
        [&] {
            document().notify<ProjectSettingsObserver>(&ProjectSettingsObserver::geoCoordsChanged, announce);
        });
}

bool Registry::setProjectTimezone(entt::entity entity, double compare, double store, double announce,
                                  bool force, bool silent) {
    // An exact comparison, unlike the one for the place: however small the difference, it is a
    // change.
    return guardedWrite<LocationComponent>(
        entity, force, silent, [&](const LocationComponent& current) { return current.timezone == compare; },
        [&](LocationComponent& current) { current.timezone = store; },
        [&] {
            document().notify<ProjectSettingsObserver>(&ProjectSettingsObserver::timezoneChanged, announce);
        });
}

bool Registry::setProjectNorthAngle(entt::entity entity, double compare, double store, double announce,
                                    bool force, bool silent) {
    // Angles are not wrapped: 0 and 360 are different values here, and going from one to the other
    // is written and announced.
    return guardedWrite<LocationComponent>(
        entity, force, silent,
        [&](const LocationComponent& current) { return current.northAngle == compare; },
        [&](LocationComponent& current) { current.northAngle = store; },
        [&] {
            document().notify<ProjectSettingsObserver>(&ProjectSettingsObserver::northAngleChanged, announce);
        });
}

bool setProjectName(Document& document, const std::string& name) {
    // The settings are written first: if they refuse the name, the document keeps its own and the
    // two names stay equal.
    if (!registryOf(document).setProjectName(projectSettingsEntity(document), name, name, name, false, false)) {
        return false;
    }
    document.setName(name);
    return true;
}

void followDocumentName(Document& document, const std::string& name) {
    Registry& registry = registryOf(document);
    const auto& existing = registry.storage<ProjectSettingsComponent>();
    // Looks in the storage directly, because projectSettingsEntity would create the settings
    // merely to rename them.
    if (existing.empty()) {
        return;
    }
    // Silent here spares the modified flag and not the observers, who still hear the name. The
    // result is dropped because an unchanged name needs no further work.
    static_cast<void>(registry.setProjectName(*existing.rbegin(), name, name, name, true, true));
}

bool setProjectAtlas(Document& document, const std::filesystem::path& atlas) {
    const entt::entity entity = projectSettingsEntity(document);
    Registry& registry = registryOf(document);
    if (!registry.setProjectAtlas(entity, atlas, atlas, atlas, false, false)) {
        return false;
    }
    // Set only after a successful write. The marker of an earlier change may still be there, hence
    // emplace_or_replace.
    registry.emplace_or_replace<Changed<AtlasComponent>>(entity);
    return true;
}

bool setProjectGeoCoords(Document& document, const GeoCoords& coords) {
    // Unlike the atlas setter, this one and the two below add no Changed marker of their own.
    return registryOf(document).setProjectGeoCoords(projectSettingsEntity(document), coords, coords, coords,
                                                    false, false);
}

bool setProjectTimezone(Document& document, double hours) {
    return registryOf(document).setProjectTimezone(projectSettingsEntity(document), hours, hours, hours,
                                                   false, false);
}

bool setProjectNorthAngle(Document& document, double degrees) {
    return registryOf(document).setProjectNorthAngle(projectSettingsEntity(document), degrees, degrees,
                                                     degrees, false, false);
}

} // namespace quorin::dawn
