#pragma once

#include <QString>

namespace quorin::dusk {

class AppController;

// The self-test run started by the command line's "gitlab-ci-launch" flag: a fixed chain of the
// menus' own actions, triggered as a user would click them, that creates entities, undoes and
// redoes them, saves the project into the test folder, starts a new one, reopens the saved one
// and quits. Each named step writes its name on a line of the standard output and gives it to the
// document, so the last step reached can be told from outside.
namespace selftest {

// The step names on the standard output, in order.
inline constexpr const char* stepNames[] = {
    "Import TEST", "Create Entities TEST", "Undo TEST",         "Redo TEST",
    "Save TEST",   "New project TEST",     "Open project TEST", "Crash Time TEST"};

// The delay from the start of the run to its first step.
inline constexpr int startDelayMs = 4000;

// The folder the run saves into and reopens from: the user's Desktop followed by "/Nox-TEST/".
// The run never creates it. Throws when the Desktop cannot be found.
[[nodiscard]] QString testFolder();

// The file of the saved project inside the test folder.
[[nodiscard]] QString testProjectPath(const QString& folder);

// Schedules the chain to begin `delayMs` from now. A step that is due waits while a New or an
// Open is still replacing the document's content: the steps act on that content, and a name
// given before the replacement ends would give way to the new content's.
// Every step's timer has the controller as its context object: once the controller is gone, no
// pending step runs.
void start(AppController& controller, const QString& folder, int delayMs = startDelayMs);

} // namespace selftest
} // namespace quorin::dusk
