#pragma once

// The undoable edits of the project-wide values. Each pushes one SingletonEditCommand on the
// document's command stack, whatever the entity's level and without comparing first: the
// setter refuses an unchanged value (or a locked project), and the stack then drops the
// command. Each returns whether the value was applied.

#include "heliodon/GeoCoords.h"

#include <filesystem>
#include <string>

namespace quorin::dawn {

class Document;

bool editProjectAtlas(Document& document, const std::filesystem::path& atlas);
bool editProjectGeoCoords(Document& document, const GeoCoords& coords);
bool editProjectName(Document& document, const std::string& name);
// Degrees.
bool editNorthAngle(Document& document, double degrees);
// Hours east of Greenwich.
bool editTimezone(Document& document, double hours);

} // namespace quorin::dawn
