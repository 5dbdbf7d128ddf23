/*
 * Turns each project-wide change into a command on the document's stack, pairing the value's
 * getter, read once for undo, with its setter, used for both redo and undo.
 */
#include "api/ProjectSettingsEdits.h"

#include "api/SingletonEditCommand.h"
#include "document/Document.h"
#include "document/ProjectSettings.h"
#include "foundation/command/CommandStack.h"

#include <memory>

namespace quorin::dawn {
namespace {

template <typename T, typename Getter, typename Setter>
bool pushSingletonEdit(Document& document, const T& value, Getter getter, Setter setter) {
    // Copied before the push, since applying the command overwrites the value the getter reads.
    // The setter also identifies the edit when commands merge, so north angle and timezone stay
    // separate steps although both carry a double.
    T current(getter(document));
    return document.commandStack().push(
        std::make_unique<SingletonEditCommand<T, Setter>>(document, value, std::move(current), setter));
}

} // namespace

bool editProjectAtlas(Document& document, const std::filesystem::path& atlas) {
    return pushSingletonEdit<std::filesystem::path>(document, atlas, &projectAtlas, &setProjectAtlas);
}

bool editProjectGeoCoords(Document& document, const GeoCoords& coords) {
    return pushSingletonEdit<GeoCoords>(document, coords, &projectGeoCoords, &setProjectGeoCoords);
}

bool editProjectName(Document& document, const std::string& name) {
    return pushSingletonEdit<std::string>(document, name, &projectName, &setProjectName);
}

bool editNorthAngle(Document& document, double degrees) {
    return pushSingletonEdit<double>(document, degrees, &projectNorthAngle, &setProjectNorthAngle);
}

bool editTimezone(Document& document, double hours) {
    return pushSingletonEdit<double>(document, hours, &projectTimezone, &setProjectTimezone);
}

} // namespace quorin::dawn
