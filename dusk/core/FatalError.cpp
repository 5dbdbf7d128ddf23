#include "dusk/core/FatalError.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(fatalCategory, "ui.application")

bool hasDisplay() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void reportFatalError(const QString& reason) {
    qCCritical(fatalCategory).noquote() << reason;
    if (hasDisplay()) {
        QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(), reason);
    }
}

} // namespace quorin::dusk
