/*
 * Writes a fatal reason to the log first, then hands it to the presenter, a process-wide slot that
 * starts empty.
 */
#include "dusk/core/FatalError.h"

#include <QGuiApplication>
#include <QLoggingCategory>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(fatalCategory, "ui.application")

namespace {

FatalErrorPresenter& presenter() {
    static FatalErrorPresenter installed;
    return installed;
}

} // namespace

bool hasDisplay() {
    // Covers the time before the application object exists too: the instance is null then, so the
    // cast gives null and the platform name is not asked for.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void setFatalErrorPresenter(FatalErrorPresenter shown) {
    presenter() = std::move(shown);
}

void reportFatalError(const QString& reason) {
    qCCritical(fatalCategory).noquote() << reason;
    if (presenter() && hasDisplay()) {
        presenter()(reason);
    }
}

} // namespace quorin::dusk
