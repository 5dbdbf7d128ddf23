/*
 * Runs Qt's event loop for the updater tests, records the updater's signals as text and gives each
 * test its own settings. UpdaterEvents stores signals in order of arrival, and its query methods
 * search that list. UpdaterFixture passes m_settings to the updaters it builds and opens the same
 * location in store(), so a test can prepare and read what an updater stores. ScopedQtTrust and
 * the UpdateServerTest constructor change state of the whole process, and only the former puts it
 * back.
 */
#include "UpdaterTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QTimer>

#include <fstream>
#include <iterator>

namespace vintra::test {

// Connections that use the default configuration accept certificates issued under this bundle
// while the object lives. Nested objects must end in reverse order, as each restores what it
// found.
ScopedQtTrust::ScopedQtTrust(const std::filesystem::path& caBundle)
    : m_saved(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration trusted = m_saved;
    trusted.addCaCertificates(QSslCertificate::fromPath(qpath(caBundle)));
    QSslConfiguration::setDefaultConfiguration(trusted);
}

ScopedQtTrust::~ScopedQtTrust() {
    QSslConfiguration::setDefaultConfiguration(m_saved);
}

// The condition is tested before the first wait, so one that already holds returns true without
// handling any event. It is tested once more after the bound has run out.
bool runUntil(const std::function<bool()>& done, int boundMs) {
    // Blocks in the event loop until something happens (a reply's data, a queued call, the
    // bound's own timer), so nothing polls on a clock.
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(boundMs);
    while (!done()) {
        if (!bound.isActive()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // processEvents() leaves deleteLater() requests pending, so they are carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

UpdateServerTest::UpdateServerTest() {
    // Traffic goes to 127.0.0.1 only, whatever proxy the environment names.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QCoreApplication::setApplicationName(QStringLiteral("solvanenox"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.1.65535"));
}

UpdateServerTest::~UpdateServerTest() = default;

} // namespace vintra::test

#include "updater/QtUpdater.h"

#include <algorithm>

namespace vintra::test {

// m_context as receiver ends the connections together with the recorder, so no signal reaches a
// destroyed m_events.
#define SOLVANE_RECORD(signal)                                                                               \
    QObject::connect(&updater, &QtUpdater::signal, &m_context, [this] { m_events.emplace_back(#signal); })
// The value is recorded as a number, as in installerDownloadProgressChanged(50); error codes
// convert the same way.
#define SOLVANE_RECORD_ARG(signal, Type)                                                                     \
    QObject::connect(&updater, &QtUpdater::signal, &m_context, [this](Type value) {                          \
        m_events.push_back(std::string(#signal "(") + std::to_string(value) + ")");                          \
    })

// A signal missing from this list stays invisible, even to tests that compare the whole list.
UpdaterEvents::UpdaterEvents(QtUpdater& updater) {
    SOLVANE_RECORD(temporaryDirectoryPathChanged);
    SOLVANE_RECORD(latestVersionChanged);
    SOLVANE_RECORD(latestVersionDateChanged);
    SOLVANE_RECORD(latestChangelogChanged);
    SOLVANE_RECORD(stateChanged);
    SOLVANE_RECORD(serverUrlChanged);
    SOLVANE_RECORD(frequencyChanged);
    SOLVANE_RECORD(lastCheckTimeChanged);
    SOLVANE_RECORD(checkTimeoutChanged);
    SOLVANE_RECORD(checkForUpdateForced);
    SOLVANE_RECORD(checkForUpdateStarted);
    SOLVANE_RECORD_ARG(checkForUpdateProgressChanged, int);
    SOLVANE_RECORD(checkForUpdateFinished);
    SOLVANE_RECORD(checkForUpdateOnlineFailed);
    SOLVANE_RECORD_ARG(checkForUpdateFailed, QtUpdater::ErrorCode);
    SOLVANE_RECORD(checkForUpdateCancelled);
    SOLVANE_RECORD(updateAvailabilityChanged);
    SOLVANE_RECORD(changelogDownloadStarted);
    SOLVANE_RECORD_ARG(changelogDownloadProgressChanged, int);
    SOLVANE_RECORD(changelogDownloadFinished);
    SOLVANE_RECORD_ARG(changelogDownloadFailed, QtUpdater::ErrorCode);
    SOLVANE_RECORD(changelogDownloadCancelled);
    SOLVANE_RECORD(changelogAvailableChanged);
    SOLVANE_RECORD(installerDownloadStarted);
    SOLVANE_RECORD_ARG(installerDownloadProgressChanged, int);
    SOLVANE_RECORD(installerDownloadFinished);
    SOLVANE_RECORD_ARG(installerDownloadFailed, QtUpdater::ErrorCode);
    SOLVANE_RECORD(installerDownloadCancelled);
    SOLVANE_RECORD(installerAvailableChanged);
    SOLVANE_RECORD(installationStarted);
    SOLVANE_RECORD_ARG(installationFailed, QtUpdater::ErrorCode);
    SOLVANE_RECORD(installationFinished);
}

#undef SOLVANE_RECORD
#undef SOLVANE_RECORD_ARG

UpdaterFixture::UpdaterFixture() {
    // The test's name keeps the settings of different tests apart, and clear() removes what an
    // earlier run left. current_test_info() is null outside a running test.
    m_settings = {QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TessaryTest"),
                  QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    store().clear();
}

// Each call replaces the object, so a reference from an earlier call is no longer valid.
QSettings& UpdaterFixture::store() {
    m_store = std::make_unique<QSettings>(m_settings.format, m_settings.scope, m_settings.organization,
                                          m_settings.application);
    return *m_store;
}

std::unique_ptr<QtUpdater> UpdaterFixture::makeUpdater(const std::string& feedUrl) {
    auto updater = std::make_unique<QtUpdater>(QString::fromStdString(feedUrl), m_settings);
    // The clock reads m_now at each call, so moving it affects existing updaters; they must not
    // outlive the fixture.
    updater->setClock([this] { return m_now; });
    updater->setTemporaryDirectoryPath(qpath(updateFolder()));
    updater->setCheckTimeout(5000);
    return updater;
}

// Compares whole strings, so an event with a value must be given with its brackets.
int UpdaterEvents::count(const std::string& event) const {
    return static_cast<int>(std::count(m_events.begin(), m_events.end(), event));
}

int UpdaterEvents::indexOf(const std::string& event) const {
    const auto found = std::find(m_events.begin(), m_events.end(), event);
    return found == m_events.end() ? -1 : static_cast<int>(found - m_events.begin());
}

std::vector<std::string> UpdaterEvents::starting(const std::string& prefix) const {
    std::vector<std::string> found;
    // rfind() with position 0 can match only at the start, which makes this a prefix test.
    std::copy_if(m_events.begin(), m_events.end(), std::back_inserter(found),
                 [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    return found;
}

} // namespace vintra::test
