/*
 * Builds environment entities and works out where their sun stands. The position combines the
 * environment's own heliodon values with the place, time zone and north angle of the project
 * settings, so a change to either side shows up at the next call; nothing is cached here.
 */
#include "document/Environment.h"

#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Heliodon.h"
#include "document/ProjectSettings.h"
#include "document/Registry.h"
#include "heliodon/DateTime.h"

#include <optional>

namespace quorin::dawn {
namespace {

constexpr const char* kEnvironmentPrefix = "Environment-";

// Works on a copy, so the stored manual position keeps its unturned azimuth. The sum is not
// wrapped here: azimuth 350 with a north angle of 20 gives 370.
SunPosition turnedToNorth(SunPosition position, double northAngle) {
    position.azimuth += northAngle;
    return position;
}

} // namespace

entt::entity createEnvironment(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<EnvironmentComponent>(entity);
    emplaceHeliodonComponents(document, entity);
    registry.emplace<ScriptComponent>(entity);
    emplaceArchetypeBase(document, entity, makeArchetypeName(kEnvironmentPrefix), level);
    return entity;
}

SunPosition environmentSunPosition(Document& document, entt::entity environment) {
    // The project settings are read first: reading them may make them, which must not happen
    // while a reference into the environment's components is held.
    const GeoCoords place = projectGeoCoords(document);
    const double timezone = projectTimezone(document);
    const double northAngle = projectNorthAngle(document);
    switch (heliodonMode(document, environment)) {
    case HeliodonMode::DateTime: {
        const DateTime moment{heliodonDate(document, environment), heliodonTime(document, environment),
                              timezone};
        const std::optional<SunPosition> computed = SunPosition::compute(place, moment);
        // Only a computed position is turned; the default one is returned without the north angle.
        return computed.has_value() ? turnedToNorth(*computed, northAngle) : SunPosition{};
    }
    case HeliodonMode::Manual:
        return turnedToNorth(sunPosition(document, environment), northAngle);
    default:
        return SunPosition{};
    }
}

} // namespace quorin::dawn
