#include "dusk/shell/GUIApplication.h"

#include "dusk/core/FatalError.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/KeyboardHandover.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <exception>

namespace quorin::dusk::app {

struct GUIApplication::Impl {
    // Before any window: every question, dialog and popup the program opens closes through it.
    KeyboardHandover keyboard;
    std::unique_ptr<AppController> controller;
    QString startupFailure;
};

GUIApplication::GUIApplication(int& argc, char** argv)
    : BaseApplication(argc, argv), m_impl(std::make_unique<Impl>()) {
    // A reason the program cannot go on is shown in a message box besides the log.
    setFatalErrorPresenter([](const QString& reason) {
        QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(), reason);
    });
    try {
        m_impl->controller = std::make_unique<AppController>(this, arguments());
    } catch (const std::exception& error) {
        m_impl->startupFailure =
            QStringLiteral("Solvane Nox could not start: %1").arg(QString::fromLocal8Bit(error.what()));
        return;
    }
    AppController* controller = m_impl->controller.get();
    connect(this, &BaseApplication::aboutToQuit, controller, &AppController::shutdown);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app_icon.ico")));
}

GUIApplication::~GUIApplication() {
    m_impl->controller.reset();
}

int GUIApplication::run() {
    if (!m_impl->controller) {
        reportFatalError(m_impl->startupFailure);
        return 1;
    }
    if (const std::optional<int> code = m_impl->controller->exitCode()) {
        return *code;
    }
    return QApplication::exec();
}

} // namespace quorin::dusk::app
