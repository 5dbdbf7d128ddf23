#pragma once

// The updater's private part; only the updater and its tests include it.
#include "updater/QtDownloader.h"
#include "updater/QtUpdater.h"
#include "updater/UpdateInfo.h"

#include <QTimer>

#include <memory>
#include <optional>

namespace vintra {

struct QtUpdater::Impl {
    static constexpr int kCheckInterval = 3600 * 1000;
    // A changelog is a page of Markdown, read whole when shown.
    static constexpr qint64 kDefaultChangelogLimit = 4 * 1024 * 1024;
    static constexpr const char* kLastCheckTimeKey = "update/lastCheckTime";
    static constexpr const char* kFrequencyKey = "update/checkFrequency";
    static constexpr const char* kLastUpdateJsonKey = "update/lastUpdateJSON";

    Impl(QtUpdater* owner, const SettingsParameters& parameters);

    // The settings store named by `settings`, opened for one read or write.
    [[nodiscard]] std::unique_ptr<QSettings> openSettings() const;
    void writeSetting(const char* key, const QVariant& value) const;

    // onlineUpdate when valid, else localUpdate when valid, else none.
    [[nodiscard]] const UpdateInfo* currentUpdate() const;
    [[nodiscard]] QtUpdater::UpdateAvailability availability() const;
    void setState(QtUpdater::State value);
    [[nodiscard]] QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
    // Creates the updater's folder when missing and keeps it readable by its owner alone.
    [[nodiscard]] bool preparePrivateDirectory() const;
    // Why a download of the onlineUpdate's `url` into the folder cannot start (an address that
    // is not valid, an installer without a digest type, a folder that cannot be made); none
    // when it can.
    [[nodiscard]] std::optional<QtUpdater::ErrorCode> refuseFileDownload(const QUrl& url,
                                                                         bool needsDigest) const;

    // The user's own folder for the updater's files: the system's temporary folder on Windows
    // (which is per user there), the user's cache folder elsewhere, followed by the
    // organization, the application and "Update".
    [[nodiscard]] static QString defaultTemporaryDirectoryPath();
    // Writes the record as "<installer base name>.json" into the folder; the path written.
    [[nodiscard]] static std::optional<QString> saveLocalUpdate(const UpdateInfo& update,
                                                                const QString& directory);
    // The local copy named by the settings with its downloaded changelog and installer; empty
    // (and the folder emptied) when any of them is missing.
    [[nodiscard]] UpdateInfo readLocalUpdate() const;

    void evaluateFeed(QtDownloader::ErrorCode code, const QByteArray& data);
    void finishCheck(std::optional<QtUpdater::ErrorCode> failure);
    void onChangelogDownloaded(QtDownloader::ErrorCode code, const QString& path);
    void onInstallerDownloaded(QtDownloader::ErrorCode code, const QString& path);
    void executeInstaller(const QString& path, bool quitAfter);
    void moveInstaller(const QString& path, const QString& destination);

    QtUpdater* q;
    SettingsParameters settings;
    QString serverUrl;
    bool serverUrlSetOnce = false;
    QtUpdater::State state = QtUpdater::Idle;
    QtDownloader downloader;
    UpdateInfo localUpdate;
    UpdateInfo onlineUpdate;
    QtUpdater::Frequency frequency = QtUpdater::EveryStart;
    QDateTime lastCheckTime;
    int checkTimeout = 30000;
    QTimer checkTimer;
    QString temporaryDirectoryPath;
    QString currentVersion;
    QDateTime currentVersionDate;
    Clock clock;
    qint64 feedLimit = QtDownloader::kDefaultMemoryLimit;
    qint64 changelogLimit = kDefaultChangelogLimit;
    qint64 installerLimit = QtDownloader::kDefaultFileLimit;
};

// Maps a downloader code to the updater's codes.
[[nodiscard]] QtUpdater::ErrorCode toUpdaterErrorCode(QtDownloader::ErrorCode code);

} // namespace vintra
