#pragma once

#include "api/Archetype.h"
#include "api/Ground.h"
#include "heliodon/GeoCoords.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quorin::dawn {

// The handle of the project settings: the project's name, where it stands (place, time zone,
// north angle), its atlas and its ground. Its operations are the document's (a document has one
// project settings entity), whatever entity the handle names. Every setter compares first and
// then makes one undoable edit, at any level; it returns true when the value changed. A handle
// without a document reads the values of a new project and changes nothing.
class ProjectSettings : public Archetype {
public:
    using Archetype::Archetype;

    [[nodiscard]] const std::string& name() const;
    bool setName(const std::string& name);

    [[nodiscard]] const GeoCoords& geoCoords() const;
    // Both coordinates change together; a place within GeoCoords' tolerance is no change.
    bool setGeoCoords(const GeoCoords& coords);

    // Hours east of Greenwich.
    [[nodiscard]] double timezone() const;
    bool setTimezone(double hours);

    // Degrees.
    [[nodiscard]] double northAngle() const;
    bool setNorthAngle(double degrees);

    [[nodiscard]] const std::filesystem::path& atlas() const;
    bool setAtlas(const std::filesystem::path& atlas);

    // The document's ground, made (directly, not as an edit) when the document has none yet.
    // Empty without a document.
    [[nodiscard]] std::optional<Ground> ground() const;
};

} // namespace quorin::dawn
