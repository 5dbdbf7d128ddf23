/*
 * Turns the updater's signals into one state, a progress number and error signals for a view, and
 * passes the view's actions on to the updater. A check runs from Checking through onCheckFinished
 * into a changelog download, whose end gives CheckingSuccess; downloading and installing the
 * installer are separate actions after that. The updater makes the decisions about versions and
 * files, and the state here only follows them.
 */
#include "updater/QtUpdateController.h"

namespace vintra {
namespace {

// The controller may be created while the updater is already busy, and then starts in the matching
// state. A running changelog download gives None, but its changelogDownloadFinished can still lead
// to CheckingSuccess.
QtUpdateController::State initialState(QtUpdater::State state) {
    switch (state) {
    case QtUpdater::CheckingForUpdate:
        return QtUpdateController::Checking;
    case QtUpdater::DownloadingInstaller:
        return QtUpdateController::Downloading;
    case QtUpdater::InstallingUpdate:
        return QtUpdateController::Installing;
    case QtUpdater::Idle:
    case QtUpdater::DownloadingChangelog:
        break;
    }
    return QtUpdateController::None;
}

} // namespace

QtUpdateController::QtUpdateController(QtUpdater& updater, QObject* parent)
    : QObject(parent), m_updater(updater), m_state(initialState(updater.state())) {
    connectUpdater();
}

// The controller is the context object of each connection, so Qt drops them, lambdas included,
// when it is destroyed. The failure lambdas set the state before emitting the error, so a slot for
// the error already reads the failed state.
void QtUpdateController::connectUpdater() {
    QtUpdater* u = &m_updater;
    connect(u, &QtUpdater::checkForUpdateForced, this, &QtUpdateController::manualCheckingRequested);
    connect(u, &QtUpdater::checkForUpdateStarted, this, [this] { setState(Checking); });
    connect(u, &QtUpdater::checkForUpdateProgressChanged, this, &QtUpdateController::setDownloadProgress);
    connect(u, &QtUpdater::checkForUpdateFailed, this, [this](QtUpdater::ErrorCode code) {
        setState(CheckingFail);
        emit checkForUpdateErrorChanged(code);
    });
    // Emitted after a failed check too, so onCheckFinished runs after the handler above and has
    // the last word on the state.
    connect(u, &QtUpdater::checkForUpdateFinished, this, &QtUpdateController::onCheckFinished);
    connect(u, &QtUpdater::changelogDownloadFinished, this, [this] {
        if (m_updater.changelogAvailable()) {
            setState(CheckingSuccess);
        }
    });
    connect(u, &QtUpdater::changelogDownloadFailed, this, &QtUpdateController::changelogDownloadErrorChanged);
    connect(u, &QtUpdater::installerDownloadStarted, this, [this] { setState(Downloading); });
    connect(u, &QtUpdater::installerDownloadProgressChanged, this, &QtUpdateController::setDownloadProgress);
    connect(u, &QtUpdater::installerDownloadFailed, this, [this](QtUpdater::ErrorCode code) {
        setState(DownloadingFail);
        emit updateDownloadErrorChanged(code);
    });
    connect(u, &QtUpdater::installerDownloadFinished, this,
            [this] { setState(m_updater.installerAvailable() ? DownloadingSuccess : DownloadingFail); });
    connect(u, &QtUpdater::installationStarted, this, [this] { setState(Installing); });
    connect(u, &QtUpdater::installationFailed, this, [this](QtUpdater::ErrorCode code) {
        setState(InstallingFail);
        emit updateInstallationErrorChanged(code);
    });
    connect(u, &QtUpdater::installationFinished, this, [this] { setState(InstallingSuccess); });
    connect(u, &QtUpdater::latestVersionChanged, this, &QtUpdateController::latestVersionChanged);
    connect(u, &QtUpdater::latestVersionDateChanged, this, &QtUpdateController::latestVersionDateChanged);
    connect(u, &QtUpdater::latestChangelogChanged, this, &QtUpdateController::latestVersionChangelogChanged);
}

// An available update sets no state here, because CheckingSuccess waits for the changelog.
// downloadChangelog needs an idle updater, which holds because the updater goes Idle before it
// emits checkForUpdateFinished.
void QtUpdateController::onCheckFinished() {
    switch (m_updater.updateAvailability()) {
    case QtUpdater::UpToDate:
        setState(CheckingUpToDate);
        break;
    case QtUpdater::Available:
        m_updater.downloadChangelog();
        break;
    case QtUpdater::Unknown:
        setState(CheckingFail);
        break;
    }
}

QString QtUpdateController::currentVersion() const {
    return m_updater.currentVersion();
}

QDateTime QtUpdateController::currentVersionDate() const {
    return m_updater.currentVersionDate();
}

QString QtUpdateController::latestVersion() const {
    return m_updater.latestVersion();
}

QDateTime QtUpdateController::latestVersionDate() const {
    return m_updater.latestVersionDate();
}

QString QtUpdateController::latestVersionChangelog() const {
    return m_updater.latestChangelog();
}

// The state is reset after the updater's cancel, so signals emitted during that call cannot leave
// another state behind. A running installation is not stopped by it, yet the dialog is still asked
// to close.
void QtUpdateController::cancel() {
    m_updater.cancel();
    setState(None);
    emit closeDialogRequested();
}

void QtUpdateController::checkForUpdate() {
    m_updater.checkForUpdate();
}

void QtUpdateController::forceCheckForUpdate() {
    m_updater.forceCheckForUpdate();
}

void QtUpdateController::downloadUpdate() {
    if (m_updater.updateAvailability() == QtUpdater::Available) {
        m_updater.downloadInstaller();
    }
}

void QtUpdateController::installUpdate() {
    if (!m_updater.installerAvailable()) {
        return;
    }
#ifdef Q_OS_WIN
    m_updater.installUpdate(QtUpdater::ExecuteFile, QString(), true, false);
#else
    // Nothing downloaded is run here: the user gets the package, checked once more.
    const QString path = m_updater.verifiedInstallerPath();
    // An installer was available just above, so an empty path means its digest no longer matches.
    // The result is DownloadingFail because the download, not the installation, has to be
    // repeated.
    if (path.isEmpty()) {
        setState(DownloadingFail);
        emit updateDownloadErrorChanged(QtUpdater::ChecksumError);
        return;
    }
    // Stored before the signal, which carries no path: receivers read installerPath in answer to
    // it.
    m_installerPath = path;
    emit linuxDownloadUpdateRequested();
#endif
}

void QtUpdateController::setState(State state) {
    if (state == m_state) {
        return;
    }
    m_state = state;
    emit stateChanged();
}

void QtUpdateController::setDownloadProgress(int progress) {
    if (progress == m_downloadProgress) {
        return;
    }
    m_downloadProgress = progress;
    emit downloadProgressChanged(progress);
}

} // namespace vintra
