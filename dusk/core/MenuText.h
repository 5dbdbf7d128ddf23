#pragma once

#include <QString>

namespace quorin::dusk {

// The translated label of a menu text id (0 to 72, context "MenuBar"). Menu titles, command
// labels and tool tips all over the interface ask for their text by id; an id without a row gives
// an empty text.
[[nodiscard]] QString menuText(int id);

} // namespace quorin::dusk
