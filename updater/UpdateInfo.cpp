#include "updater/UpdateInfo.h"

#include <QFile>

namespace vintra {

const QString& UpdateInfo::changelogText() const {
    const QString path = changelogFile.filePath().isEmpty() ? QString() : changelogFile.absoluteFilePath();
    if (path != changelogPath) {
        changelogPath = path;
        cachedChangelogText.reset();
    }
    if (!cachedChangelogText) {
        QString text;
        if (!path.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                text = QString::fromUtf8(file.readAll());
            }
        }
        cachedChangelogText = text;
    }
    return *cachedChangelogText;
}

bool UpdateInfo::hasInstaller() const {
    if (!isValid() || checksumType == QtDownloader::NoChecksum) {
        return false;
    }
    const QFileInfo file(installerFile.absoluteFilePath());
    if (installerFile.filePath().isEmpty() || !file.exists() || !file.isFile()) {
        return false;
    }
#ifdef Q_OS_WIN
    return file.isExecutable();
#else
    // Outside Windows the installer is a package handed to the user, never executed here, so
    // its permission bits say nothing.
    return true;
#endif
}

} // namespace vintra
