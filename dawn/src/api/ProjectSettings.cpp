/*
 * Reads and edits the project-wide values through the handle's document, not its entity. Setters
 * rely on short-circuit order: the document test must come first because the later operands
 * dereference it, and an equal value stops before an edit is made. The ground getter is the
 * exception that may write to the document.
 */
#include "api/ProjectSettings.h"

#include "api/ProjectSettingsEdits.h"
#include "document/ArchetypeType.h"
#include "document/Document.h"
#include "document/Ground.h"
#include "document/ProjectSettings.h"
#include "document/Registry.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

// What a handle without a document reads.
const LocationComponent& defaultLocation() {
    // Static because the getters return references, which must outlive the call.
    static const LocationComponent location;
    return location;
}

const std::string& noName() {
    static const std::string name;
    return name;
}

const std::filesystem::path& noPath() {
    static const std::filesystem::path path;
    return path;
}

} // namespace

const std::string& ProjectSettings::name() const {
    return document() != nullptr ? projectName(*document()) : noName();
}

bool ProjectSettings::setName(const std::string& name) {
    return document() != nullptr && this->name() != name && editProjectName(*document(), name);
}

const GeoCoords& ProjectSettings::geoCoords() const {
    return document() != nullptr ? projectGeoCoords(*document()) : defaultLocation().coords;
}

bool ProjectSettings::setGeoCoords(const GeoCoords& coords) {
    // Uses the equality of GeoCoords, so a move within its tolerance stops here.
    return document() != nullptr && !(geoCoords() == coords) && editProjectGeoCoords(*document(), coords);
}

double ProjectSettings::timezone() const {
    return document() != nullptr ? projectTimezone(*document()) : defaultLocation().timezone;
}

bool ProjectSettings::setTimezone(double hours) {
    return document() != nullptr && timezone() != hours && editTimezone(*document(), hours);
}

double ProjectSettings::northAngle() const {
    return document() != nullptr ? projectNorthAngle(*document()) : defaultLocation().northAngle;
}

bool ProjectSettings::setNorthAngle(double degrees) {
    return document() != nullptr && northAngle() != degrees && editNorthAngle(*document(), degrees);
}

const std::filesystem::path& ProjectSettings::atlas() const {
    return document() != nullptr ? projectAtlas(*document()) : noPath();
}

bool ProjectSettings::setAtlas(const std::filesystem::path& atlas) {
    // Paths compare by their elements, not on disk: a/b and a/./b count as different.
    return document() != nullptr && this->atlas() != atlas && editProjectAtlas(*document(), atlas);
}

std::optional<Ground> ProjectSettings::ground() const {
    if (document() == nullptr) {
        return std::nullopt;
    }
    Registry& registry = registryOf(*document());
    // The front of an empty view is the null entity, which is how a document without ground is
    // recognised. The new entity then receives its object definition link before makeGround
    // completes it, and later calls find it through its GroundComponent.
    entt::entity found = registry.view<GroundComponent>().front();
    if (found == entt::null) {
        found = registry.create();
        registry.emplace<LinkComponent<ObjectDefinitionComponent>>(found);
        makeGround(*document(), found);
    }
    // Holding a GroundComponent is not enough: the entity must also classify as ground before a
    // handle is given out.
    if (archetypeType(registry, found) != Type::Ground) {
        return std::nullopt;
    }
    return Ground{found, document()};
}

} // namespace quorin::dawn
