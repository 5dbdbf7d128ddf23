/*
 * Collects engine messages and bake failures as level and text pairs and shows them later as modal
 * boxes. message() and bakeFailed() build the text at once, queue it and start a zero timer, so
 * they return to the engine without blocking. When the event loop runs again, showPending()
 * empties the queue through showMessage(). The flag m_showing keeps a single loop at work, however
 * many timers fire.
 */
#include "dusk/windows/RenderMessageWindow.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/EngineController.h"
#include "dusk/core/Translate.h"

#include "render/RenderEngine.h"

#include <QLocale>
#include <QMessageBox>
#include <QTimer>

namespace quorin::dusk {

RenderMessageWindow::RenderMessageWindow(AppServices* controller)
    : RenderEngineObserver(controller->engineController().renderEngine()) {}

RenderMessageWindow::~RenderMessageWindow() = default;

QString RenderMessageWindow::messageText(std::uint32_t code, const QString& argument) {
    switch (code) {
    case 0:
        return translate("Common", "TXT_PathNotExists-%1", "The path %1 doesn't exist.").arg(argument);
    case 1:
        return translate("Common", "TXT_FileExtensionNotFound", "The file extension is not well-formed.");
    case 2:
        return translate("Common", "TXT_SaveFileFailed-%1", "The file %1 could not be saved.").arg(argument);
    case 3:
        return translate("Common", "TXT_WritePermissionDenied-%1",
                         "Permission denied: no write access to %1.")
            .arg(argument);
    default:
        return {};
    }
}

namespace {

// A length in metres as the user reads it: kilometres from a kilometre on.
QString lengthText(double metres) {
    const QLocale locale;
    if (metres >= 1000.0) {
        return translate("Common", "TXT_Kilometres-%1", "%1 km")
            .arg(locale.toString(metres / 1000.0, 'f', 1));
    }
    return translate("Common", "TXT_Metres-%1", "%1 m")
        .arg(locale.toString(metres, 'f', metres < 10.0 ? 2 : 0));
}

} // namespace

QString RenderMessageWindow::bakeFailureText(const dawn::BakeFailure& failure) {
    switch (failure.reason) {
    case dawn::BakeFailure::Reason::NoSettings:
        return translate("Common", "TXT_BakeWithoutSettings",
                         "The global illumination was not baked: the project has no baking settings.");
    case dawn::BakeFailure::Reason::SceneTooWide:
        // Passing both lengths to one arg() call fills the two places in a single pass, so the
        // first text cannot disturb the second marker.
        return translate("Common", "TXT_BakeSceneTooWide-%1-%2",
                         "The global illumination was not baked: the scene is %1 wide. Raise the filtering "
                         "positions spacing of the baking settings to %2 or more.")
            .arg(lengthText(failure.sceneWidth), lengthText(failure.leastSpacing));
    // Leaves the switch for the general text below, which also serves a reason outside the listed
    // ones.
    case dawn::BakeFailure::Reason::KitRefused:
        break;
    }
    return translate("Common", "TXT_BakeRefused",
                     "The global illumination was not baked: the rendering kit refused the bake. The "
                     "program's log says why.");
}

void RenderMessageWindow::message(std::uint32_t code, const std::string& text) {
    const QString shown = messageText(code, QString::fromStdString(text));
    // A code without a text is dropped here, so no empty box appears.
    if (shown.isEmpty()) {
        return;
    }
    m_pending.emplace_back(Critical, shown);
    // Two messages in one tick start two timers; the first showing takes both, and the second
    // finds the queue empty or a showing in progress.
    QTimer::singleShot(0, &m_context, [this] { showPending(); });
}

void RenderMessageWindow::bakeFailed(const dawn::BakeFailure& failure) {
    m_pending.emplace_back(Warning, bakeFailureText(failure));
    QTimer::singleShot(0, &m_context, [this] { showPending(); });
}

void RenderMessageWindow::showPending() {
    // A box already open shows the next ones after it is closed.
    if (m_showing) {
        return;
    }
    m_showing = true;
    while (!m_pending.empty()) {
        // The entry is copied and removed before its box opens, because the box's own event loop
        // can bring new messages into the queue. The loop picks those up afterwards, and
        // pendingCount() leaves out the one on screen.
        const auto [level, text] = m_pending.front();
        m_pending.pop_front();
        showMessage(level, text);
    }
    m_showing = false;
}

void RenderMessageWindow::showMessage(int level, const QString& text) {
    QMessageBox box;
    box.setWindowTitle(level == Critical ? translate("Common", "TXT_CriticalDialogTitle", "Fatal Error")
                                         : translate("Common", "TXT_WarningDialogTitle", "Warning"));
    // The cast works because the Level values 2 and 3 equal QMessageBox::Warning and
    // QMessageBox::Critical; keep them so.
    box.setIcon(static_cast<QMessageBox::Icon>(level));
    box.setText(text);
    box.exec();
}

} // namespace quorin::dusk
