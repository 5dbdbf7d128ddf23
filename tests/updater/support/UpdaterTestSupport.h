#pragma once

#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/UpdateServer.h"
#include "updater/QtUpdater.h"

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QSslConfiguration>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vintra::test {

// Makes Qt's default TLS configuration trust the test certificate authority (and nothing is
// ignored: verification stays on) while it lives, and puts the previous configuration back.
class ScopedQtTrust {
public:
    explicit ScopedQtTrust(const std::filesystem::path& caBundle);
    ~ScopedQtTrust();
    ScopedQtTrust(const ScopedQtTrust&) = delete;
    ScopedQtTrust& operator=(const ScopedQtTrust&) = delete;

private:
    QSslConfiguration m_saved;
};

// Runs the event loop until `done` holds; false when it still does not after `boundMs`, a bound
// that only ends a broken test, never a wait for time to pass.
[[nodiscard]] bool runUntil(const std::function<bool()>& done, int boundMs = 20000);

[[nodiscard]] std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& data);
[[nodiscard]] QString qpath(const std::filesystem::path& path);

// A TLS update server trusted by Qt, a fresh folder, and the application identity the updater
// reads (organization Tessary, application solvanenox, version 1.0.1.65535).
class UpdateServerTest : public ::testing::Test {
protected:
    UpdateServerTest();
    ~UpdateServerTest() override;

    quorin::test::TestCertificates m_certificates;
    quorin::test::UpdateServer m_server{m_certificates.localPath(), m_certificates.keyPath()};
    ScopedQtTrust m_trust{m_certificates.caPath()};
    quorin::test::TempDir m_folder;
};

} // namespace vintra::test

namespace vintra::test {

// An update server test with an isolated settings store per test, a clock the test sets and a
// fresh updater folder.
class UpdaterFixture : public UpdateServerTest {
protected:
    UpdaterFixture();

    // The test's settings store, opened anew.
    QSettings& store();
    // An updater of the feed (the server's own by default) on the test's clock and folder.
    std::unique_ptr<QtUpdater> makeUpdater(const std::string& feedUrl);
    std::unique_ptr<QtUpdater> makeUpdater() { return makeUpdater(m_server.feedUrl()); }
    [[nodiscard]] std::filesystem::path updateFolder() const { return m_folder.path() / "Update"; }

    QtUpdater::SettingsParameters m_settings;
    std::unique_ptr<QSettings> m_store;
    QDateTime m_now{QDate(2026, 3, 10), QTime(12, 0)};
};

// Every signal of an updater in the order of emission, as "name" or "name(argument)".
class UpdaterEvents {
public:
    explicit UpdaterEvents(QtUpdater& updater);

    [[nodiscard]] const std::vector<std::string>& list() const { return m_events; }
    [[nodiscard]] int count(const std::string& event) const;
    [[nodiscard]] bool has(const std::string& event) const { return count(event) > 0; }
    // The position of the first such event; -1 without one.
    [[nodiscard]] int indexOf(const std::string& event) const;
    // The events whose names begin with `prefix`, in order.
    [[nodiscard]] std::vector<std::string> starting(const std::string& prefix) const;
    void clear() { m_events.clear(); }

private:
    // Ends the connections with the recorder.
    QObject m_context;
    std::vector<std::string> m_events;
};

} // namespace vintra::test
