#pragma once

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vintra {

// The update engine: downloads the update feed from the configured address on the configured
// frequency, decides whether a newer version exists, downloads the changelog and the installer
// into its folder, verifies the installer's checksum and hands the installer on. It remembers
// the last check, the frequency and the local copy of the last valid feed in the user settings,
// so a known update stays usable while the server cannot be reached. It has no user interface.
class QtUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString temporaryDirectoryPath READ temporaryDirectoryPath WRITE setTemporaryDirectoryPath
                   NOTIFY temporaryDirectoryPathChanged)
    Q_PROPERTY(UpdateAvailability updateAvailability READ updateAvailability NOTIFY updateAvailabilityChanged)
    Q_PROPERTY(bool installerAvailable READ installerAvailable NOTIFY installerAvailableChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QDateTime currentVersionDate READ currentVersionDate CONSTANT)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY latestVersionChanged)
    Q_PROPERTY(QDateTime latestVersionDate READ latestVersionDate NOTIFY latestVersionDateChanged)
    Q_PROPERTY(QString latestChangelog READ latestChangelog NOTIFY latestChangelogChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString serverUrl READ serverUrl WRITE setServerUrl NOTIFY serverUrlChanged)
    Q_PROPERTY(Frequency frequency READ frequency WRITE setFrequency NOTIFY frequencyChanged)
    Q_PROPERTY(QDateTime lastCheckTime READ lastCheckTime NOTIFY lastCheckTimeChanged)

public:
    enum State {
        Idle = 0,
        CheckingForUpdate = 1,
        DownloadingChangelog = 2,
        DownloadingInstaller = 3,
        InstallingUpdate = 4
    };
    Q_ENUM(State)
    enum UpdateAvailability { Unknown = 0, UpToDate = 1, Available = 2 };
    Q_ENUM(UpdateAvailability)
    enum Frequency {
        Never = 0,
        EveryStart = 1,
        EveryHour = 2,
        EveryDay = 3,
        EveryWeek = 4,
        EveryTwoWeeks = 5,
        EveryMonth = 6
    };
    Q_ENUM(Frequency)
    enum InstallMode { ExecuteFile = 0, MoveFileToDir = 1 };
    Q_ENUM(InstallMode)
    enum ErrorCode {
        NoError = 0,
        UrlError = 1,
        NetworkError = 2,
        DiskError = 3,
        ChecksumError = 4,
        InstallerExecutionError = 5,
        UnknownError = 6,
    };
    Q_ENUM(ErrorCode)

    // Identity of the settings store the updater's keys live in.
    struct SettingsParameters {
        QSettings::Format format = QSettings::NativeFormat;
        QSettings::Scope scope = QSettings::UserScope;
        QString organization;
        QString application;
    };

    // The source of the current local time; the system clock unless replaced.
    using Clock = std::function<QDateTime()>;

    QtUpdater(const QString& serverUrl, const SettingsParameters& settings, QObject* parent = nullptr);
    ~QtUpdater() override;

    [[nodiscard]] QString temporaryDirectoryPath() const;
    [[nodiscard]] UpdateAvailability updateAvailability() const;
    [[nodiscard]] bool installerAvailable() const;
    [[nodiscard]] bool changelogAvailable() const;
    [[nodiscard]] QString currentVersion() const;
    [[nodiscard]] QDateTime currentVersionDate() const;
    [[nodiscard]] QString latestVersion() const;
    [[nodiscard]] QDateTime latestVersionDate() const;
    [[nodiscard]] QString latestChangelog() const;
    [[nodiscard]] State state() const;
    [[nodiscard]] QString serverUrl() const;
    [[nodiscard]] Frequency frequency() const;
    [[nodiscard]] QDateTime lastCheckTime() const;
    [[nodiscard]] int checkTimeout() const;

    // The absolute path of the ready installer after checking its digest once more; empty (and
    // the file deleted on a mismatch) when there is no installer that passes. This is how an
    // installer is handed to the user where it is not started by the program.
    [[nodiscard]] QString verifiedInstallerPath();

    // Replaces the clock by which checkForUpdate decides whether a check is due.
    void setClock(Clock clock);
    // Largest bodies accepted for the feed, the changelog (read whole to be shown) and the
    // installer; a larger one fails as a network error.
    void setDownloadSizeLimits(qint64 feedBytes, qint64 changelogBytes, qint64 installerBytes);

    // Empties a folder: every entry without filters, else the files whose names match.
    static void cleanTemporaryDirectory(const QString& directoryPath, const QStringList& nameFilters = {});

public slots:
    void setTemporaryDirectoryPath(const QString& path);
    void setServerUrl(const QString& serverUrl);
    void setFrequency(vintra::QtUpdater::Frequency frequency);
    void checkForUpdate();
    void forceCheckForUpdate();
    void downloadChangelog();
    void downloadInstaller();
    void installUpdate(vintra::QtUpdater::InstallMode mode, const QString& moveDestinationDir = QString(),
                       bool quitAfter = true, bool dry = false);
    void setCheckTimeout(int timeout);
    void cancel();

signals:
    void temporaryDirectoryPathChanged();
    void latestVersionChanged();
    void latestVersionDateChanged();
    void latestChangelogChanged();
    void stateChanged();
    void serverUrlChanged();
    void frequencyChanged();
    void lastCheckTimeChanged();
    void checkTimeoutChanged();
    void checkForUpdateForced();
    void checkForUpdateStarted();
    void checkForUpdateProgressChanged(int percentage);
    void checkForUpdateFinished();
    void checkForUpdateOnlineFailed();
    void checkForUpdateFailed(vintra::QtUpdater::ErrorCode error);
    void checkForUpdateCancelled();
    void updateAvailabilityChanged();
    void changelogDownloadStarted();
    void changelogDownloadProgressChanged(int percentage);
    void changelogDownloadFinished();
    void changelogDownloadFailed(vintra::QtUpdater::ErrorCode error);
    void changelogDownloadCancelled();
    void changelogAvailableChanged();
    void installerDownloadStarted();
    void installerDownloadProgressChanged(int percentage);
    void installerDownloadFinished();
    void installerDownloadFailed(vintra::QtUpdater::ErrorCode error);
    void installerDownloadCancelled();
    void installerAvailableChanged();
    void installationStarted();
    void installationFailed(vintra::QtUpdater::ErrorCode error);
    void installationFinished();

public:
    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace vintra
