#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace quorin::dawn {
class Archetype;
}

namespace quorin::dusk {

class SectionWidget;

// The name edit of an entity page: Escape puts back the name it showed before the typing, and
// Return or the focus leaving commit (the page's editingFinished).
[[nodiscard]] QLineEdit* createNameEdit(QWidget* parent);

// The "Name" section that heads every entity page, around the page's name edit.
[[nodiscard]] SectionWidget* createNameSection(QLineEdit* edit, QWidget* parent);

// Shows the entity's name in a page's name edit: from its first character, with the whole name as
// the tool tip, and while the entity is locked read only, greyed and out of the focus chain.
void showEntityName(QLineEdit* edit, const dawn::Archetype& entity);

// Gives the entity the name typed in the edit. A refused name (blank, or the entity locked) leaves
// the entity as it was and the edit shows its name again.
void commitEntityName(QLineEdit* edit, const dawn::Archetype& entity);

} // namespace quorin::dusk
