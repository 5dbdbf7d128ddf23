/*
 * Runs the update cycle: fetch the feed, compare versions, fetch the changelog and the installer,
 * check the digest, then launch or move the installer. One state variable guards the cycle, since
 * each download or installation starts only from Idle, and the downloader's callbacks bring it
 * back there. Results live in two records, one from the server and one from the saved copy on
 * disk, and currentUpdate picks the one the getters report. Both are cleared when a check starts,
 * so availability is Unknown until the feed has been evaluated.
 */
#include "updater/QtUpdater.h"

#include "updater/QtUpdaterImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QStandardPaths>
#include <QVersionNumber>

namespace vintra {

// Groups the downloader's detailed codes into the few the updater reports; the local file and
// folder problems all become DiskError. Cancelled falls through to UnknownError, but the download
// handlers treat it separately and do not report that value.
QtUpdater::ErrorCode toUpdaterErrorCode(QtDownloader::ErrorCode code) {
    switch (code) {
    case QtDownloader::NoError:
        return QtUpdater::NoError;
    case QtDownloader::UrlIsInvalid:
        return QtUpdater::UrlError;
    case QtDownloader::NetworkError:
        return QtUpdater::NetworkError;
    case QtDownloader::LocalDirIsInvalid:
    case QtDownloader::CannotCreateLocalDir:
    case QtDownloader::CannotRemoveFile:
    case QtDownloader::NotAllowedToWriteFile:
    case QtDownloader::FileDoesNotExistOrIsCorrupted:
    case QtDownloader::FileDoesNotEndWithSuffix:
    case QtDownloader::CannotRenameFile:
        return QtUpdater::DiskError;
    case QtDownloader::AlreadyDownloading:
    case QtDownloader::Cancelled:
        break;
    }
    return QtUpdater::UnknownError;
}

// ---- private part ----

QtUpdater::Impl::Impl(QtUpdater* owner, const SettingsParameters& parameters)
    : q(owner), settings(parameters), checkTimer(owner),
      temporaryDirectoryPath(defaultTemporaryDirectoryPath()),
      currentVersion(QCoreApplication::applicationVersion()) {
    checkTimer.setObjectName(QStringLiteral("checkTimer"));
    const auto stored = openSettings();
    const QVariant lastCheck = stored->value(QLatin1String(kLastCheckTimeKey));
    // Without a stored string lastCheckTime keeps its default, and checkForUpdate skips the due
    // date test for as long as the time is invalid.
    if (lastCheck.type() == QVariant::String) {
        lastCheckTime = QDateTime::fromString(lastCheck.toString(), Qt::ISODate);
    }
    // The frequency is stored by its enumerator name, such as EveryDay, so renaming an enumerator
    // makes existing settings unreadable. A missing or unknown name is replaced in the store by
    // EveryStart.
    const QByteArray frequencyName = stored->value(QLatin1String(kFrequencyKey)).toString().toLatin1();
    bool found = false;
    const int value =
        QMetaEnum::fromType<QtUpdater::Frequency>().keyToValue(frequencyName.constData(), &found);
    if (found && !frequencyName.isEmpty()) {
        frequency = static_cast<QtUpdater::Frequency>(value);
    } else {
        stored->setValue(QLatin1String(kFrequencyKey), QStringLiteral("EveryStart"));
        stored->sync();
    }
    checkTimer.setInterval(kCheckInterval);
    checkTimer.setTimerType(Qt::VeryCoarseTimer);
    // A private part without its updater (the tests of its file functions) has nothing to check.
    if (q) {
        QObject::connect(&checkTimer, &QTimer::timeout, q, &QtUpdater::checkForUpdate);
    }
    if (frequency == QtUpdater::EveryHour) {
        checkTimer.start();
    }
}

std::unique_ptr<QSettings> QtUpdater::Impl::openSettings() const {
    return std::make_unique<QSettings>(settings.format, settings.scope, settings.organization,
                                       settings.application);
}

// Opens the store anew for each write and syncs at once, so the value does not depend on a later
// orderly exit of the program.
void QtUpdater::Impl::writeSetting(const char* key, const QVariant& value) const {
    const auto stored = openSettings();
    stored->setValue(QLatin1String(key), value);
    stored->sync();
}

// The server's record wins over the saved one whenever it is valid. The pointer refers to a member
// of Impl, so its content changes when a check or a new server address resets the records;
// evaluateFeed also compares the address to learn which record was chosen.
const UpdateInfo* QtUpdater::Impl::currentUpdate() const {
    if (onlineUpdate.isValid()) {
        return &onlineUpdate;
    }
    if (localUpdate.isValid()) {
        return &localUpdate;
    }
    return nullptr;
}

// Versions are compared number by number, not as text: a running 1.9.0 against 1.10.0 gives a
// negative order and Available, although "1.10.0" sorts first as a string. An equal or older
// offered version gives UpToDate, and no valid record gives Unknown.
QtUpdater::UpdateAvailability QtUpdater::Impl::availability() const {
    const UpdateInfo* current = currentUpdate();
    if (!current) {
        return QtUpdater::Unknown;
    }
    const int order = QVersionNumber::compare(QVersionNumber::fromString(currentVersion), current->version);
    return order < 0 ? QtUpdater::Available : QtUpdater::UpToDate;
}

void QtUpdater::Impl::setState(QtUpdater::State value) {
    if (state == value) {
        return;
    }
    state = value;
    emit q->stateChanged();
}

// An empty path is refused because QDir would take it for the working directory. The permissions
// are set on each call, so a folder that already existed is also narrowed to its owner.
bool QtUpdater::Impl::preparePrivateDirectory() const {
    if (temporaryDirectoryPath.isEmpty()) {
        return false;
    }
    const QString path = QDir(temporaryDirectoryPath).absolutePath();
    if (!QDir().mkpath(path)) {
        return false;
    }
    return QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// An empty result means the download may start. The folder is prepared last, so a bad address or a
// missing digest leaves the disk untouched. The changelog passes false for needsDigest, as only
// the installer must have one.
std::optional<QtUpdater::ErrorCode> QtUpdater::Impl::refuseFileDownload(const QUrl& url,
                                                                        bool needsDigest) const {
    if (url.isEmpty() || !url.isValid()) {
        return QtUpdater::UrlError;
    }
    // An installer that cannot be checked is never fetched, let alone handed on.
    if (needsDigest && onlineUpdate.checksumType == QtDownloader::NoChecksum) {
        return QtUpdater::ChecksumError;
    }
    if (!preparePrivateDirectory()) {
        return QtUpdater::DiskError;
    }
    return std::nullopt;
}

// With the cache folder /home/u/.cache, organization Org and application App, the result is
// /home/u/.cache/Org/App/Update. Empty names are left out rather than producing double slashes,
// and no location at all gives an empty path, which the callers have to handle.
QString QtUpdater::Impl::defaultTemporaryDirectoryPath() {
#ifdef Q_OS_WIN
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::TempLocation);
#else
    // The shared /tmp would let another user plant or swap the installer: the updater keeps its
    // files in the user's own cache folder instead.
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericCacheLocation);
#endif
    if (locations.isEmpty()) {
        return {};
    }
    QStringList parts{locations.first()};
    for (const QString& name : {QCoreApplication::organizationName(), QCoreApplication::applicationName()}) {
        if (!name.isEmpty()) {
            parts.append(name);
        }
    }
    parts.append(QStringLiteral("Update"));
    return parts.join(QLatin1Char('/'));
}

std::optional<QString> QtUpdater::Impl::saveLocalUpdate(const UpdateInfo& update, const QString& directory) {
    if (!update.isValid()) {
        return std::nullopt;
    }
    // completeBaseName cuts only the last suffix, so the dots of a version survive: a local name
    // app-2.1.0.exe gives app-2.1.0.json.
    const QString baseName = QFileInfo(QtDownloader::localFileName(update.installerUrl)).completeBaseName();
    const QString path = directory + QLatin1Char('/') + baseName + QStringLiteral(".json");
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        return std::nullopt;
    }
    if (!QDir(directory).exists() && !QDir().mkpath(directory)) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = update.toJson();
    // A short write counts as a failure, so the path of a truncated file is not returned and
    // evaluateFeed does not store it in the settings.
    if (bytes.isEmpty() || file.write(bytes) != bytes.size()) {
        return std::nullopt;
    }
    file.close();
    return path;
}

// Rebuilds the last known update from the JSON file named in the settings. It is accepted only if
// both the changelog and the installer are still in the folder; anything less gives an empty
// record.
UpdateInfo QtUpdater::Impl::readLocalUpdate() const {
    // Without a folder of its own the updater has no downloads to find.
    if (temporaryDirectoryPath.isEmpty()) {
        return {};
    }
    const QVariant stored = openSettings()->value(QLatin1String(kLastUpdateJsonKey));
    if (stored.type() != QVariant::String || stored.toString().isEmpty()) {
        return {};
    }
    QFile file(stored.toString());
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    UpdateInfo update(UpdateJson::fromJson(file.readAll()));
    file.close();
    if (!update.isValid()) {
        return {};
    }
    // The file locations are derived from the addresses and the current folder, not taken from the
    // JSON. The empty name tests below matter because an empty name would leave just the folder's
    // own path.
    const QString changelogName = QtDownloader::localFileName(update.changelogUrl);
    const QString installerName = QtDownloader::localFileName(update.installerUrl);
    update.changelogFile = QFileInfo(temporaryDirectoryPath + QLatin1Char('/') + changelogName);
    update.installerFile = QFileInfo(temporaryDirectoryPath + QLatin1Char('/') + installerName);
    const bool complete = !changelogName.isEmpty() && !installerName.isEmpty() &&
                          update.changelogFile.isFile() && update.installerFile.isFile();
    if (!complete) {
        // One missing file discards the whole folder, including the saved JSON, so the next call
        // stops early at the missing file.
        QtUpdater::cleanTemporaryDirectory(temporaryDirectoryPath);
        return {};
    }
    return update;
}

// Idle is set before checkForUpdateFinished so that a slot may start a download at once, as the
// controller does with the changelog. After this call the state may therefore no longer be Idle. A
// failure is announced first, and the finished signal follows in either case.
void QtUpdater::Impl::finishCheck(std::optional<QtUpdater::ErrorCode> failure) {
    if (failure) {
        emit q->checkForUpdateFailed(*failure);
    }
    setState(QtUpdater::Idle);
    emit q->checkForUpdateFinished();
}

// Decides the outcome of a check. A valid feed replaces the contents of the folder and is saved
// for later; otherwise the saved update is used if it is complete, and only when neither exists is
// the download's error reported.
void QtUpdater::Impl::evaluateFeed(QtDownloader::ErrorCode code, const QByteArray& data) {
    if (code != QtDownloader::NoError) {
        emit q->checkForUpdateOnlineFailed();
    }
    const QtUpdater::ErrorCode mapped = toUpdaterErrorCode(code);
    // Both records are emptied, so a cancelled check ends with availability Unknown and does not
    // fall back to the saved update.
    if (code == QtDownloader::Cancelled) {
        onlineUpdate = UpdateInfo();
        localUpdate = UpdateInfo();
        emit q->checkForUpdateCancelled();
        setState(QtUpdater::Idle);
        emit q->checkForUpdateFinished();
        emit q->updateAvailabilityChanged();
        return;
    }
    onlineUpdate = UpdateInfo(UpdateJson::fromJson(data));
    localUpdate = readLocalUpdate();
    const UpdateInfo* current = currentUpdate();
    if (!current) {
        finishCheck(mapped);
        emit q->updateAvailabilityChanged();
        return;
    }
    if (current == &onlineUpdate) {
        // Must come before saveLocalUpdate, as it would otherwise delete the new JSON as well. It
        // also removes an installer or changelog fetched earlier, so after a valid feed both have
        // to be downloaded again.
        QtUpdater::cleanTemporaryDirectory(temporaryDirectoryPath);
        const std::optional<QString> saved =
            preparePrivateDirectory() ? saveLocalUpdate(onlineUpdate, temporaryDirectoryPath) : std::nullopt;
        if (!saved) {
            finishCheck(QtUpdater::DiskError);
            emit q->updateAvailabilityChanged();
            return;
        }
        // Written only once the file is complete, so the setting does not point to a failed save.
        writeSetting(kLastUpdateJsonKey, *saved);
    }
    // Read before finishCheck, whose slots may start new work or reset the records and so change
    // the answer.
    const bool newer = availability() == QtUpdater::Available;
    finishCheck(std::nullopt);
    if (newer) {
        emit q->latestVersionChanged();
        emit q->latestVersionDateChanged();
    }
    emit q->updateAvailabilityChanged();
}

void QtUpdater::Impl::onChangelogDownloaded(QtDownloader::ErrorCode code, const QString& path) {
    // Set before the signals, so a slot that reacts to them can start the next download.
    setState(QtUpdater::Idle);
    if (code == QtDownloader::NoError) {
        // changelogAvailable and latestChangelog read this record, so it is filled before the
        // signals that make listeners ask for them.
        onlineUpdate.changelogFile = QFileInfo(path);
        emit q->changelogDownloadFinished();
        emit q->changelogAvailableChanged();
        emit q->latestChangelogChanged();
    } else if (code == QtDownloader::Cancelled) {
        emit q->changelogDownloadCancelled();
    } else {
        emit q->changelogDownloadFailed(toUpdaterErrorCode(code));
    }
}

void QtUpdater::Impl::onInstallerDownloaded(QtDownloader::ErrorCode code, const QString& path) {
    setState(QtUpdater::Idle);
    if (code == QtDownloader::Cancelled) {
        emit q->installerDownloadCancelled();
        return;
    }
    if (code != QtDownloader::NoError) {
        emit q->installerDownloadFailed(toUpdaterErrorCode(code));
        return;
    }
    onlineUpdate.installerFile = QFileInfo(path);
    // The finished signal is emitted only after the digest matches. On a mismatch the file is
    // removed and the entry cleared, so the record does not keep pointing to a deleted file.
    if (!QtDownloader::verifyChecksum(path, QString::fromUtf8(onlineUpdate.checksum),
                                      onlineUpdate.checksumType, QtDownloader::RemoveFile)) {
        onlineUpdate.installerFile = QFileInfo();
        emit q->installerDownloadFailed(QtUpdater::ChecksumError);
        return;
    }
    emit q->installerDownloadFinished();
    emit q->installerAvailableChanged();
}

void QtUpdater::Impl::executeInstaller(const QString& path, bool quitAfter) {
#ifdef Q_OS_WIN
    // Detached, so the installer keeps running after this program has quit. The result only says
    // that the process was started, and installationFinished below means no more than that.
    const bool started = QProcess::startDetached(path, {});
#else
    // Outside Windows the program never runs what it downloaded: the controller hands the
    // verified package to the user instead.
    Q_UNUSED(path)
    const bool started = false;
#endif
    if (!started) {
        emit q->installationFailed(QtUpdater::InstallerExecutionError);
        setState(QtUpdater::Idle);
        return;
    }
    if (quitAfter) {
        // quit only asks the event loop to end and then returns, so the state change and the
        // signal below are still delivered.
        QCoreApplication::quit();
    }
    setState(QtUpdater::Idle);
    emit q->installationFinished();
}

// The destination must already exist. QFile::copy does not overwrite, so a file of the same name
// there ends in DiskError and the installer stays where it was.
void QtUpdater::Impl::moveInstaller(const QString& path, const QString& destination) {
    const QString target = destination + QLatin1Char('/') + QFileInfo(path).fileName();
    if (!QFile::copy(path, target) || !QFile::remove(path)) {
        emit q->installationFailed(QtUpdater::DiskError);
        setState(QtUpdater::Idle);
        return;
    }
    setState(QtUpdater::Idle);
    emit q->installationFinished();
}

// ---- QtUpdater ----

QtUpdater::QtUpdater(const QString& serverUrl, const SettingsParameters& settings, QObject* parent)
    : QObject(parent), m_impl(std::make_unique<Impl>(this, settings)) {
    setServerUrl(serverUrl);
}

// Defined here because unique_ptr needs the complete Impl to delete it. Impl goes before the
// QObject base, so the check timer, a member with this object as parent, has left the list of
// children before QObject deletes them.
QtUpdater::~QtUpdater() = default;

QString QtUpdater::temporaryDirectoryPath() const {
    return m_impl->temporaryDirectoryPath;
}

QtUpdater::UpdateAvailability QtUpdater::updateAvailability() const {
    return m_impl->availability();
}

bool QtUpdater::installerAvailable() const {
    const UpdateInfo* current = m_impl->currentUpdate();
    return m_impl->availability() == Available && current && current->hasInstaller();
}

bool QtUpdater::changelogAvailable() const {
    const UpdateInfo* current = m_impl->currentUpdate();
    // QFileInfo caches what it has read, so the final test builds a new one from the path to ask
    // the disk again.
    return m_impl->availability() == Available && current && current->isValid() &&
           !current->changelogFile.filePath().isEmpty() && current->changelogFile.exists() &&
           QFileInfo(current->changelogFile.absoluteFilePath()).isFile();
}

QString QtUpdater::currentVersion() const {
    return m_impl->currentVersion;
}

QDateTime QtUpdater::currentVersionDate() const {
    return m_impl->currentVersionDate;
}

// Without a known update the running version is returned, so a view has something to show. With
// one, its version is returned even if it is not newer.
QString QtUpdater::latestVersion() const {
    const UpdateInfo* current = m_impl->currentUpdate();
    return current ? current->version.toString() : m_impl->currentVersion;
}

QDateTime QtUpdater::latestVersionDate() const {
    const UpdateInfo* current = m_impl->currentUpdate();
    return current ? current->date : m_impl->currentVersionDate;
}

QString QtUpdater::latestChangelog() const {
    const UpdateInfo* current = m_impl->currentUpdate();
    return current ? current->changelogText() : QString();
}

QtUpdater::State QtUpdater::state() const {
    return m_impl->state;
}

QString QtUpdater::serverUrl() const {
    return m_impl->serverUrl;
}

QtUpdater::Frequency QtUpdater::frequency() const {
    return m_impl->frequency;
}

QDateTime QtUpdater::lastCheckTime() const {
    return m_impl->lastCheckTime;
}

int QtUpdater::checkTimeout() const {
    return m_impl->checkTimeout;
}

QString QtUpdater::verifiedInstallerPath() {
    if (!installerAvailable()) {
        return {};
    }
    const UpdateInfo& current = *m_impl->currentUpdate();
    const QString path = current.installerFile.absoluteFilePath();
    // A mismatch deletes the file, so the signal tells listeners to ask again whether an installer
    // is available.
    if (!QtDownloader::verifyChecksum(path, QString::fromUtf8(current.checksum), current.checksumType,
                                      QtDownloader::RemoveFile)) {
        emit installerAvailableChanged();
        return {};
    }
    return path;
}

void QtUpdater::setClock(Clock clock) {
    m_impl->clock = std::move(clock);
}

void QtUpdater::setDownloadSizeLimits(qint64 feedBytes, qint64 changelogBytes, qint64 installerBytes) {
    m_impl->feedLimit = feedBytes;
    m_impl->changelogLimit = changelogBytes;
    m_impl->installerLimit = installerBytes;
}

// With filters only matching files directly in the folder go and subfolders stay; without them
// everything goes, hidden entries included. Single removals that fail are ignored, so the folder
// may not be empty afterwards.
void QtUpdater::cleanTemporaryDirectory(const QString& directoryPath, const QStringList& nameFilters) {
    // An empty path would name the working directory.
    QDir dir(directoryPath);
    if (directoryPath.isEmpty() || !dir.exists()) {
        return;
    }
    if (!nameFilters.isEmpty()) {
        for (const QFileInfo& entry : dir.entryInfoList(nameFilters, QDir::Files | QDir::Hidden)) {
            QFile::remove(entry.absoluteFilePath());
        }
        return;
    }
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // A link is removed itself: following it would empty a folder outside this one.
        if (entry.isDir() && !entry.isSymLink()) {
            QDir(entry.absoluteFilePath()).removeRecursively();
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

// Neither creates the new folder nor moves files there; the next download or valid feed prepares
// it. Give the updater a folder of its own, since checks erase everything inside.
void QtUpdater::setTemporaryDirectoryPath(const QString& path) {
    if (path == m_impl->temporaryDirectoryPath) {
        return;
    }
    m_impl->temporaryDirectoryPath = path;
    emit temporaryDirectoryPathChanged();
}

// What was learned from the old address is dropped. The timer is restarted whatever the frequency
// is, which relies on checkForUpdate to turn away ticks that are not due.
void QtUpdater::setServerUrl(const QString& serverUrl) {
    Impl& d = *m_impl;
    if (serverUrl == d.serverUrl) {
        return;
    }
    d.serverUrl = serverUrl;
    emit serverUrlChanged();
    d.localUpdate = UpdateInfo();
    d.onlineUpdate = UpdateInfo();
    d.checkTimer.stop();
    d.checkTimer.start();
    // The first address keeps the last check time loaded from the settings, so a restart does not
    // make a daily check due early. A later change clears the time in memory only, and the next
    // check is then due at once.
    if (d.serverUrlSetOnce) {
        d.lastCheckTime = QDateTime();
        emit updateAvailabilityChanged();
        emit installerAvailableChanged();
    } else {
        d.serverUrlSetOnce = true;
    }
}

void QtUpdater::setFrequency(Frequency frequency) {
    Impl& d = *m_impl;
    if (frequency == d.frequency) {
        return;
    }
    d.frequency = frequency;
    // Stored by name, the form the constructor of Impl reads back.
    d.writeSetting(Impl::kFrequencyKey,
                   QString::fromLatin1(QMetaEnum::fromType<Frequency>().valueToKey(frequency)));
    emit frequencyChanged();
    if (frequency == EveryHour) {
        d.checkTimer.start();
    }
}

// Starts a check only when the last one is old enough. With EveryHour and a last check at
// 10:00:00, a call at 11:00:00 still returns, because due equals now, and one at 11:00:01 goes
// ahead. A last check in the future, after the clock was set back, holds checks off until the due
// time has passed.
void QtUpdater::checkForUpdate() {
    Impl& d = *m_impl;
    if (d.state != Idle || d.serverUrl.isEmpty()) {
        return;
    }
    // The user who chose Never gets no automatic check; a forced one still runs.
    if (d.frequency == Never) {
        return;
    }
    if (d.lastCheckTime.isValid()) {
        QDateTime due = d.lastCheckTime;
        switch (d.frequency) {
        case Never:
        // The due time stays the last check itself, so a check is allowed as soon as the clock has
        // moved past it.
        case EveryStart:
            break;
        case EveryHour:
            due = due.addSecs(3600);
            break;
        case EveryDay:
            due = due.addDays(1);
            break;
        case EveryWeek:
            due = due.addDays(7);
            break;
        case EveryTwoWeeks:
            due = due.addDays(14);
            break;
        case EveryMonth:
            // addMonths stays within the target month: from 31 January the due date is the last
            // day of February.
            due = due.addMonths(1);
            break;
        }
        if (due >= d.now()) {
            return;
        }
    }
    forceCheckForUpdate();
}

// The forced signal comes before the busy test, so a listener hears of the request even while
// other work is running. Due checks from checkForUpdate pass through here as well and emit it too.
void QtUpdater::forceCheckForUpdate() {
    Impl& d = *m_impl;
    emit checkForUpdateForced();
    if (d.state != Idle) {
        return;
    }
    d.onlineUpdate = UpdateInfo();
    d.localUpdate = UpdateInfo();
    // Recorded at the start, so a check that later fails or is cancelled also counts towards the
    // frequency.
    d.lastCheckTime = d.now();
    d.writeSetting(Impl::kLastCheckTimeKey, d.lastCheckTime.toString(Qt::ISODate));
    emit lastCheckTimeChanged();
    d.setState(CheckingForUpdate);
    emit checkForUpdateStarted();
    // One downloader serves the feed, the changelog and the installer, so the limits are set anew
    // before each request.
    d.downloader.setSizeLimits(d.feedLimit, d.feedLimit);
    d.downloader.downloadToMemory(
        QUrl(d.serverUrl, QUrl::TolerantMode),
        [&d](QtDownloader::ErrorCode code, const QByteArray& data) { d.evaluateFeed(code, data); },
        [this](int percentage) { emit checkForUpdateProgressChanged(percentage); }, d.checkTimeout);
}

void QtUpdater::downloadChangelog() {
    Impl& d = *m_impl;
    if (d.state != Idle) {
        return;
    }
    if (!d.onlineUpdate.isValid()) {
        // With only a saved update there is nothing to fetch: its changelog is already on disk and
        // is merely announced.
        if (d.localUpdate.isValid() && d.localUpdate.changelogFile.isFile()) {
            emit changelogAvailableChanged();
        }
        return;
    }
    d.setState(DownloadingChangelog);
    emit changelogDownloadStarted();
    // Refused only after the started signal, so listeners see a start followed by a failure, with
    // the state back at Idle before the failure arrives.
    if (const auto refused = d.refuseFileDownload(d.onlineUpdate.changelogUrl, false)) {
        d.setState(Idle);
        emit changelogDownloadFailed(*refused);
        return;
    }
    d.downloader.setSizeLimits(d.feedLimit, d.changelogLimit);
    d.downloader.downloadToFile(
        d.onlineUpdate.changelogUrl, d.temporaryDirectoryPath,
        [&d](QtDownloader::ErrorCode code, const QString& path) { d.onChangelogDownloaded(code, path); },
        [this](int percentage) { emit changelogDownloadProgressChanged(percentage); }, d.checkTimeout);
}

void QtUpdater::downloadInstaller() {
    Impl& d = *m_impl;
    if (d.state != Idle) {
        return;
    }
    if (!d.onlineUpdate.isValid()) {
        if (d.localUpdate.hasInstaller()) {
            emit installerAvailableChanged();
        }
        return;
    }
    d.setState(DownloadingInstaller);
    emit installerDownloadStarted();
    // Unlike the changelog, the installer is refused with ChecksumError when the feed named no
    // digest type.
    if (const auto refused = d.refuseFileDownload(d.onlineUpdate.installerUrl, true)) {
        d.setState(Idle);
        emit installerDownloadFailed(*refused);
        return;
    }
    d.downloader.setSizeLimits(d.feedLimit, d.installerLimit);
    d.downloader.downloadToFile(
        d.onlineUpdate.installerUrl, d.temporaryDirectoryPath,
        [&d](QtDownloader::ErrorCode code, const QString& path) { d.onInstallerDownloaded(code, path); },
        [this](int percentage) { emit installerDownloadProgressChanged(percentage); }, d.checkTimeout);
}

// Unlike the download methods, a call in the wrong state is answered with installationFailed
// instead of being ignored. After the digest check exactly one way is taken: a dry run, launching
// the file, or moving it.
void QtUpdater::installUpdate(InstallMode mode, const QString& moveDestinationDir, bool quitAfter, bool dry) {
    Impl& d = *m_impl;
    if (d.state != Idle || !installerAvailable()) {
        emit installationFailed(UnknownError);
        return;
    }
    emit installationStarted();
    d.setState(InstallingUpdate);
    // A copy, so the path and digest used below stay the same even if a slot resets the stored
    // records.
    const UpdateInfo current = *d.currentUpdate();
    const QString path = current.installerFile.absoluteFilePath();
    // Checked again just before use: the file may have changed since its download.
    if (current.checksumType == QtDownloader::NoChecksum ||
        !QtDownloader::verifyChecksum(path, QString::fromUtf8(current.checksum), current.checksumType,
                                      QtDownloader::RemoveFile)) {
        emit installationFailed(ChecksumError);
        d.setState(Idle);
        return;
    }
    // A dry run goes through all the checks above, including the removal of a file with a wrong
    // digest, but neither starts nor moves the installer.
    if (dry) {
        d.setState(Idle);
        emit installationFinished();
        return;
    }
    if (mode == ExecuteFile) {
        d.executeInstaller(path, quitAfter);
        return;
    }
    // Without a destination the installer stays in the updater's folder, and this counts as
    // success.
    if (moveDestinationDir.isEmpty()) {
        d.setState(Idle);
        emit installationFinished();
        return;
    }
    d.moveInstaller(path, moveDestinationDir);
}

void QtUpdater::setCheckTimeout(int timeout) {
    if (timeout == m_impl->checkTimeout) {
        return;
    }
    m_impl->checkTimeout = timeout;
    emit checkTimeoutChanged();
}

// An installation cannot be cancelled, only a check or a download.
void QtUpdater::cancel() {
    Impl& d = *m_impl;
    if (d.state == Idle || d.state == InstallingUpdate) {
        return;
    }
    d.downloader.cancel();
    // Assigned directly rather than through Impl::setState, so stateChanged is emitted even if the
    // cancelled download's handler has already set Idle.
    d.state = Idle;
    emit stateChanged();
}

} // namespace vintra
