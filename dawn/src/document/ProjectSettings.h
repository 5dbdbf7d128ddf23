#pragma once

// The project settings: the project's name, its atlas and HDRI files and where it stands (its
// place, time zone and north angle). A document has one project settings entity, made on the
// first request by any of these functions; none of them takes an entity.
//
// The setters are guarded writes on that entity: they refuse an unchanged value, or an entity
// that is soft-deleted or locked, and then change nothing. Their ProjectSettingsObservers hear
// the new value alone.

#include "heliodon/GeoCoords.h"

#include "entt/entt.hpp"

#include <filesystem>
#include <string>

namespace quorin::dawn {

class Document;

// The project settings entity, made when the document has none: the last entity in the storage
// of ProjectSettingsComponent.
entt::entity projectSettingsEntity(Document& document);

[[nodiscard]] const std::string& projectName(Document& document);
[[nodiscard]] const std::filesystem::path& projectAtlas(Document& document);
[[nodiscard]] const std::filesystem::path& projectHdri(Document& document);
[[nodiscard]] const GeoCoords& projectGeoCoords(Document& document);
// Hours east of Greenwich.
[[nodiscard]] double projectTimezone(Document& document);
// Degrees.
[[nodiscard]] double projectNorthAngle(Document& document);

// The project's name and the document's name are one name: a new project name renames the
// document too (the window title follows), and followDocumentName brings the document's own
// renames (an open, a save under a new name, the first import) into the project settings.
bool setProjectName(Document& document, const std::string& name);
// Writes the document's name into the project settings, when the document has them, without an
// edit of its own and without marking the document modified; their observers hear it.
void followDocumentName(Document& document, const std::string& name);
// Also marks the atlas changed for the render engine.
bool setProjectAtlas(Document& document, const std::filesystem::path& atlas);
// A place within GeoCoords' tolerance of the stored one changes nothing.
bool setProjectGeoCoords(Document& document, const GeoCoords& coords);
bool setProjectTimezone(Document& document, double hours);
bool setProjectNorthAngle(Document& document, double degrees);

} // namespace quorin::dawn
