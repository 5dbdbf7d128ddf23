#pragma once

#include "api/Archetype.h"

class QStandardItem;
class QString;

namespace quorin::dusk {

// The one rule for names the user types, shared by the rows renamed in place and the name boxes of
// the entity pages: a blank text names nothing, and a locked entity keeps its name.

// Whether a typed text may become a name: not when it is empty or white space only.
[[nodiscard]] bool isAcceptableName(const QString& text);

// Whether the user may give the entity a new name: it is alive and not locked.
[[nodiscard]] bool canRename(const dawn::Archetype& entity);

// Gives the entity the typed name as one undoable edit. A blank text, a locked entity and the
// same name change nothing; returns whether the entity took the name.
bool renameEntity(dawn::Archetype entity, const QString& text);

// A row renamed in place: the entity takes the row's text, or, refused (a blank text, a locked
// entity), the row shows the entity's name again.
void renameFromRow(QStandardItem& row, dawn::Archetype entity);

// How names are shown. A name may hold line breaks (a script or an imported file gave it) and may
// run to hundreds of characters without a space.

// The name on one line, as a row shows it: every line break and tab becomes a space.
[[nodiscard]] QString singleLineName(const QString& name);

// The text as the rich text of a tool tip that wraps at any character, so that a long name without
// spaces breaks into lines instead of running off the screen. Markup in the text is shown as typed.
[[nodiscard]] QString wrappingToolTip(const QString& text);

} // namespace quorin::dusk
