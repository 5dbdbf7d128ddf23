#pragma once

#include "dusk/core/ItemRoles.h"

#include "document/observers/DocumentObserver.h"

#include <QString>

#include <filesystem>

class QWidget;

namespace quorin::dawn {
class Document;
}

// The entity operations that several browser pages offer alike from their menus and keys.
namespace quorin::dusk::BrowserOperations {

// Deletes the entity as one undo step. A used object definition goes with every object instance
// that places it; when one of them, or the definition, may not be destroyed, nothing is (the
// whole step is undone). False when nothing was deleted.
bool deleteEntity(dawn::Document& document, dawn::Id entity);
// Whether deleteEntity may be offered for the entity.
[[nodiscard]] bool canOfferDelete(const dawn::Document& document, dawn::Id entity);

// The next object instance of the definition that "Focus" frames: the instances in document
// order, one after the other, starting again with the first after the last. The cycle is shared
// by the whole process; a different definition restarts it and clearing the document forgets it.
// Null when the definition has no instance.
[[nodiscard]] dawn::Id nextFocusInstance(dawn::Document& document, dawn::Id definition);
// Frames the next instance of the definition with the current camera; false without a current
// camera or an instance.
bool focusNextInstance(dawn::Document& document, dawn::Id definition);
// Frames one item with the current camera; false without one.
bool focusItem(dawn::Document& document, dawn::Id item);
// Forgets the focus cycle.
void forgetFocusCycle();

// Forgets the focus cycle when the document is cleared: every page that offers "Focus" owns one,
// so that ids of the previous content are never taken for entities of the next.
class FocusCycleReset final : public dawn::DocumentObserver {
public:
    explicit FocusCycleReset(dawn::Document& document) : dawn::DocumentObserver(document) {}
    ~FocusCycleReset() = default;
    void clearing() override { forgetFocusCycle(); }
};

// Writes the entity as a media package; an error (the open project's own file, a folder that
// cannot be written) is told to the user in a message box under `parent` and logged. False on
// failure.
bool exportPackage(dawn::Document& document, dawn::Id entity, const std::filesystem::path& path,
                   QWidget* parent);
// Asks for a path ("*.medx", starting on the desktop) and exports to it; false when cancelled or
// on failure.
bool exportPackageAs(dawn::Document& document, dawn::Id entity, QWidget* parent);

} // namespace quorin::dusk::BrowserOperations
