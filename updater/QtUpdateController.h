#pragma once

#include "updater/QtUpdater.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace vintra {

// What the user interface talks to instead of the updater: it condenses the updater's many
// signals into one wizard state, keeps the last download percentage, re-announces the update's
// version, date and changelog, and offers the actions of the wizard's buttons. It must not
// outlive the updater it is given.
class QtUpdateController : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY currentVersionChanged)
    Q_PROPERTY(QDateTime currentVersionDate READ currentVersionDate NOTIFY currentVersionDateChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY latestVersionChanged)
    Q_PROPERTY(QDateTime latestVersionDate READ latestVersionDate NOTIFY latestVersionDateChanged)
    Q_PROPERTY(int downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)
    Q_PROPERTY(
        QString latestVersionChangelog READ latestVersionChangelog NOTIFY latestVersionChangelogChanged)
    Q_PROPERTY(QString installerPath READ installerPath NOTIFY linuxDownloadUpdateRequested)

public:
    enum State {
        None = 0,
        Checking = 1,
        CheckingFail = 2,
        CheckingSuccess = 3,
        CheckingUpToDate = 4,
        Downloading = 5,
        DownloadingFail = 6,
        DownloadingSuccess = 7,
        Installing = 8,
        InstallingFail = 9,
        InstallingSuccess = 10,
    };
    Q_ENUM(State)

    explicit QtUpdateController(QtUpdater& updater, QObject* parent = nullptr);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] QString currentVersion() const;
    [[nodiscard]] QDateTime currentVersionDate() const;
    [[nodiscard]] QString latestVersion() const;
    [[nodiscard]] QDateTime latestVersionDate() const;
    [[nodiscard]] int downloadProgress() const { return m_downloadProgress; }
    [[nodiscard]] QString latestVersionChangelog() const;
    // The verified installer offered to the user where the program does not start it (empty
    // until linuxDownloadUpdateRequested).
    [[nodiscard]] QString installerPath() const { return m_installerPath; }

public slots:
    void cancel();
    void checkForUpdate();
    void forceCheckForUpdate();
    void downloadUpdate();
    // On Windows starts the installer and quits; elsewhere offers the verified installer's path
    // through linuxDownloadUpdateRequested and runs nothing.
    void installUpdate();

signals:
    void stateChanged();
    void currentVersionChanged();
    void currentVersionDateChanged();
    void latestVersionChanged();
    void latestVersionDateChanged();
    void latestVersionChangelogChanged();
    void downloadProgressChanged(int progress);
    void manualCheckingRequested();
    void closeDialogRequested();
    void checkForUpdateErrorChanged(vintra::QtUpdater::ErrorCode code);
    void changelogDownloadErrorChanged(vintra::QtUpdater::ErrorCode code);
    void updateDownloadErrorChanged(vintra::QtUpdater::ErrorCode code);
    void updateInstallationErrorChanged(vintra::QtUpdater::ErrorCode code);
    void linuxDownloadUpdateRequested();

private:
    void setState(State state);
    void setDownloadProgress(int progress);
    void connectUpdater();
    void onCheckFinished();

    QtUpdater& m_updater;
    State m_state = None;
    int m_downloadProgress = 0;
    QString m_installerPath;
};

} // namespace vintra
