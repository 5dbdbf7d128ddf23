#include "dusk/shell/SelfTest.h"

#include "dusk/core/FilePaths.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/EditMenuController.h"
#include "dusk/shell/FileMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/ToolsMenuController.h"

#include "api/Archetype.h"
#include "document/Document.h"
#include "foundation/system/KnownFolders.h"

#include "noon/widgets/Action.h"

#include <QLoggingCategory>
#include <QTimer>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quorin::dusk::selftest {

Q_LOGGING_CATEGORY(selfTestCategory, "ui.selftest")

namespace {

// One step of the chain: its name (none for the first and the last), what it does with the
// string the chain carries (the test folder, then the test project), the delay before the next
// step, and whether the steps after it carry the test project instead of the folder.
struct Step {
    const char* name;
    void (*act)(AppController& controller, const QString& carried);
    int nextAfterMs;
    bool carriesProjectOn = false;
};

MenuBarManager& menus(AppController& controller) {
    return *controller.menuBarManager();
}

// A disabled action does nothing, as a greyed-out menu entry would.
void click(noon::Action* action) {
    if (action == nullptr) {
        return;
    }
    action->updateState();
    action->trigger();
}

void clickTimes(noon::Action* action, int times) {
    for (int i = 0; i < times; ++i) {
        click(action);
    }
}

void fileNew(AppController& controller, const QString& /*carried*/) {
    click(menus(controller).fileMenuController()->newAction());
}

void nothing(AppController& /*controller*/, const QString& /*carried*/) {}

void createEntities(AppController& controller, const QString& /*carried*/) {
    using Type = dawn::Archetype::Type;
    constexpr std::array kinds = {Type::Environment, Type::GroupInstance, Type::LightDefinition,
                                  Type::Material, Type::VisibilityConfig};
    ToolsMenuController& tools = *menus(controller).toolsMenuController();
    for (const Type kind : kinds) {
        click(tools.createAction(static_cast<std::uint64_t>(kind)));
    }
}

constexpr int historyClicks = 10;

void undoMany(AppController& controller, const QString& /*carried*/) {
    clickTimes(menus(controller).editMenuController()->undoAction(), historyClicks);
}

void redoMany(AppController& controller, const QString& /*carried*/) {
    clickTimes(menus(controller).editMenuController()->redoAction(), historyClicks);
}

void save(AppController& controller, const QString& folder) {
    const QString project = testProjectPath(folder);
    dawn::Document& document = controller.document();
    if (!document.saveAs(toFilePath(project))) {
        qCWarning(selfTestCategory).noquote() << "The self-test could not save" << project;
    }
    document.setName("Save TEST");
}

void open(AppController& controller, const QString& project) {
    menus(controller).fileMenuController()->open(project);
    controller.document().setName("Open project TEST");
}

// Leaves nothing to save, so that the quit that follows asks nothing.
void crashTime(AppController& controller, const QString& /*carried*/) {
    MenuBarManager& bar = menus(controller);
    click(bar.editMenuController()->undoAction());
    click(bar.editMenuController()->redoAction());
    click(bar.toolsMenuController()->purgeUnusedAction());
    controller.document().discardChanges();
}

void quit(AppController& controller, const QString& /*carried*/) {
    click(menus(controller).fileMenuController()->quitAction());
}

constexpr std::array<Step, 10> steps = {{
    {nullptr, &fileNew, 2000},
    {stepNames[0], &nothing, 10000},
    {stepNames[1], &createEntities, 1000},
    {stepNames[2], &undoMany, 10000},
    {stepNames[3], &redoMany, 10000},
    {stepNames[4], &save, 10000, true},
    {stepNames[5], &fileNew, 4000},
    {stepNames[6], &open, 10000},
    {stepNames[7], &crashTime, 4000},
    {nullptr, &quit, 0},
}};

// The standard output of the run carries the step lines only. The program's developer
// diagnostics also write to the standard output; while the run lasts they are sent to the
// standard error (which has them already, so they appear there twice), and the step lines go to a
// duplicate of the original output. A child of the controller: it lasts as long as the steps can
// run and restores the standard output when the controller is destroyed, after its services.
class StepOutput final : public QObject {
public:
    explicit StepOutput(QObject* parent) : QObject(parent) {
        std::fflush(stdout);
        m_fd = dup(STDOUT_FILENO);
        if (m_fd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            qCWarning(selfTestCategory, "The standard output cannot be kept for the step lines.");
        }
    }
    ~StepOutput() override {
        if (m_fd >= 0) {
            std::fflush(stdout);
            dup2(m_fd, STDOUT_FILENO);
            close(m_fd);
        }
    }
    StepOutput(const StepOutput&) = delete;
    StepOutput& operator=(const StepOutput&) = delete;

    // The line goes out at once, so that a reader sees the step that runs even when the program
    // stops inside it.
    void announce(const char* name) const {
        const std::string line = std::string(name) + '\n';
        const int fd = m_fd >= 0 ? m_fd : STDOUT_FILENO;
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t result = write(fd, line.data() + written, line.size() - written);
            if (result < 0 && errno == EINTR) {
                continue;
            }
            if (result <= 0) {
                return;
            }
            written += static_cast<std::size_t>(result);
        }
    }

private:
    int m_fd = -1;
};

// How often a step that is due looks again whether the document's content is in place, on a
// slow machine.
constexpr int kContentRetryMs = 100;

void runStep(AppController* controller, const StepOutput* output, std::size_t index, const QString& carried) {
    // A step acts on the document's content and names it: it waits while a New or an Open is
    // still replacing the content, or the replacement would undo its work (the new content's
    // name would take the place of the step's).
    if (controller->document().isReplacing()) {
        QTimer::singleShot(kContentRetryMs, controller, [controller, output, index, carried] {
            runStep(controller, output, index, carried);
        });
        return;
    }
    const Step& step = steps[index];
    if (step.name != nullptr) {
        output->announce(step.name);
        controller->document().setName(step.name);
    }
    qCInfo(selfTestCategory, "Self-test step %zu of %zu", index + 1, steps.size());
    // The next step is scheduled before this one acts: an action that opens a modal box (File >
    // New over unsaved changes) does not return until the box closes, and the steps go on
    // meanwhile, up to the Quit that ends the run.
    if (index + 1 < steps.size()) {
        const QString next = step.carriesProjectOn ? testProjectPath(carried) : carried;
        QTimer::singleShot(step.nextAfterMs, controller, [controller, output, index, next] {
            runStep(controller, output, index + 1, next);
        });
    }
    step.act(*controller, carried);
}

} // namespace

QString testFolder() {
    return QString::fromStdString(foundation::desktopPath()) + QStringLiteral("/Nox-TEST/");
}

QString testProjectPath(const QString& folder) {
    return folder + QStringLiteral("TEST.db");
}

void start(AppController& controller, const QString& folder, int delayMs) {
    AppController* context = &controller;
    const StepOutput* output = new StepOutput(context);
    QTimer::singleShot(delayMs, context, [context, output, folder] { runStep(context, output, 0, folder); });
}

} // namespace quorin::dusk::selftest
