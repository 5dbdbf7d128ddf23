#pragma once

#include <QString>

#include <functional>

namespace quorin::dusk {

// Shows a person the reason the program cannot go on (the shell's is a message box).
using FatalErrorPresenter = std::function<void(const QString& reason)>;

// Reports a reason the program cannot go on: on the log (category "ui.application", which
// reaches stderr) and, when the program has a display, through the presenter, if one is set.
void reportFatalError(const QString& reason);

// Sets the presenter reportFatalError calls; an empty one leaves the report to the log.
void setFatalErrorPresenter(FatalErrorPresenter presenter);

// Whether the application's platform shows windows to a person (not offscreen or minimal).
[[nodiscard]] bool hasDisplay();

} // namespace quorin::dusk
