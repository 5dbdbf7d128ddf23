#pragma once

#include <QString>

namespace quorin::dusk {

// Reports a reason the program cannot go on: on the log (category "ui.application", which
// reaches stderr) and, when the program has a display, in a message box.
void reportFatalError(const QString& reason);

// Whether the application's platform shows windows to a person (not offscreen or minimal).
[[nodiscard]] bool hasDisplay();

} // namespace quorin::dusk
