#pragma once

#include <QString>

namespace quorin::dusk {

// The translated label of a menu text id (0 to 72, context "MenuBar"). Menu titles, command
// labels and tool tips all over the interface ask for their text by id; an id without a row gives
// an empty text.
[[nodiscard]] QString menuText(int id);

// A name from data (an entity's name, a file's path) as the text of a menu entry: a menu takes a
// lone "&" for the mark of a shortcut letter and hides it, so every "&" is doubled to show as
// itself ("R&D top" reads "R&D top", not "RD top"). Every menu built from names goes through it.
[[nodiscard]] QString menuEntryText(const QString& name);

} // namespace quorin::dusk
