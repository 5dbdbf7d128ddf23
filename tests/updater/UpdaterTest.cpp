/*
 * Runs a QtUpdater against a local update server and checks its signals, its stored settings and
 * the files it leaves, from deciding that a check is due to handing over an installer. A test
 * usually sets what m_server answers, builds an updater through the fixture, attaches an
 * UpdaterEvents recorder and runs an operation until the state is Idle again. The recorder sees
 * only what is signalled after its construction, so the place where it is created decides what a
 * test can assert. Time comes from m_now, which the tests move by hand.
 */
#include "updater/QtUpdater.h"

#include "updater/support/UpdaterTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vintra::test {
namespace {

namespace fs = std::filesystem;
using quorin::test::RefusingPort;
using quorin::test::Reply;
using quorin::test::TempDir;
using quorin::test::UpdateServer;

// Gives the text that UpdaterEvents records for a failure signal: its name with the numeric error
// code in brackets.
std::string errorEvent(const std::string& name, QtUpdater::ErrorCode code) {
    return name + "(" + std::to_string(static_cast<int>(code)) + ")";
}

// Each helper starts one operation and runs the event loop until the updater is idle. A failed
// ASSERT_TRUE leaves only the helper, so after a timeout the calling test still goes on.
class UpdaterTest : public UpdaterFixture {
protected:
    static void check(QtUpdater& updater) {
        // The forced call is needed because some tests check twice without moving m_now, and an
        // ordinary check would not be due the second time.
        updater.forceCheckForUpdate();
        ASSERT_TRUE(runUntil([&] { return updater.state() == QtUpdater::Idle; }));
    }
    static void downloadChangelog(QtUpdater& updater) {
        updater.downloadChangelog();
        ASSERT_TRUE(runUntil([&] { return updater.state() == QtUpdater::Idle; }));
    }
    static void downloadInstaller(QtUpdater& updater) {
        // Success and failure both end in Idle, so the caller has to look at the events or at
        // installerAvailable() for the outcome.
        updater.downloadInstaller();
        ASSERT_TRUE(runUntil([&] { return updater.state() == QtUpdater::Idle; }));
    }
};

TEST_F(UpdaterTest, AFirstStartWritesEveryStartAndChecksAtOnce) {
    m_server.publish({});
    const auto updater = makeUpdater();
    EXPECT_EQ(updater->frequency(), QtUpdater::EveryStart);
    EXPECT_FALSE(updater->lastCheckTime().isValid());
    EXPECT_EQ(store().value("update/checkFrequency").toString(), QStringLiteral("EveryStart"));
    EXPECT_EQ(updater->updateAvailability(), QtUpdater::Unknown);
    // Before a check has run, the latest version is the application version set by the
    // UpdateServerTest constructor.
    EXPECT_EQ(updater->latestVersion(), QStringLiteral("1.0.1.65535"));

    UpdaterEvents events(*updater);
    updater->checkForUpdate();
    // Waits for the event and not for Idle, because Idle would also hold if no check had started.
    ASSERT_TRUE(runUntil([&] { return events.has("checkForUpdateFinished"); }));
    EXPECT_EQ(m_server.count("GET", UpdateServer::kFeed), 1u);
    EXPECT_EQ(updater->lastCheckTime(), m_now);
    EXPECT_EQ(store().value("update/lastCheckTime").toString(), QStringLiteral("2026-03-10T12:00:00"));
    // A due check announces itself as forced too, although the test called checkForUpdate().
    EXPECT_EQ(events.list().front(), "checkForUpdateForced");
    EXPECT_LT(events.indexOf("checkForUpdateStarted"), events.indexOf("checkForUpdateFinished"));
    EXPECT_EQ(events.starting("checkForUpdateProgressChanged").front(), "checkForUpdateProgressChanged(0)");
    EXPECT_EQ(events.starting("checkForUpdateProgressChanged").back(), "checkForUpdateProgressChanged(100)");
}

// Each row fills the settings and builds a new updater, so the frequency and the last check are
// read back from storage.
TEST_F(UpdaterTest, ChecksOnlyWhenTheFrequencyMakesACheckDue) {
    m_server.publish({});
    struct Case {
        const char* frequency;
        QDateTime last;
        QDateTime now;
        bool checks;
    };
    const QDateTime noon(QDate(2026, 1, 31), QTime(12, 0));
    // A check is due only when more than the interval has passed. For EveryHour, 3600 seconds
    // after noon is still too early and 3601 is enough; for EveryStart the same second is too
    // early and the next one is enough.
    const std::vector<Case> cases{
        {"EveryStart", noon, noon.addSecs(1), true},
        {"EveryStart", noon, noon, false},
        {"EveryHour", noon, noon.addSecs(3599), false},
        {"EveryHour", noon, noon.addSecs(3600), false},
        {"EveryHour", noon, noon.addSecs(3601), true},
        {"EveryDay", noon, noon.addSecs(86399), false},
        {"EveryDay", noon, noon.addSecs(86401), true},
        {"EveryWeek", noon, noon.addDays(6), false},
        {"EveryWeek", noon, noon.addDays(7).addSecs(1), true},
        {"EveryTwoWeeks", noon, noon.addDays(13), false},
        {"EveryTwoWeeks", noon, noon.addDays(15), true},
        // One calendar month after 31 January is 28 February.
        {"EveryMonth", noon, QDateTime(QDate(2026, 2, 28), QTime(11, 0)), false},
        {"EveryMonth", noon, QDateTime(QDate(2026, 2, 28), QTime(13, 0)), true},
        {"Never", noon, noon.addYears(1), false},
        // A stored value that names no frequency counts as EveryStart.
        {"Weekly", noon, noon.addSecs(1), true},
        // Without a valid last check, a check is always due.
        {"EveryMonth", QDateTime(), noon, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frequency) + " at " + c.now.toString(Qt::ISODate).toStdString());
        // Without this, the last row, which stores no check time, would pick up the one left by
        // the row before it.
        store().clear();
        store().setValue("update/checkFrequency", QString::fromLatin1(c.frequency));
        if (c.last.isValid()) {
            store().setValue("update/lastCheckTime", c.last.toString(Qt::ISODate));
        }
        // Destroying the QSettings object writes out its pending changes before the updater opens
        // the same settings.
        m_store.reset();
        m_now = c.now;
        const auto updater = makeUpdater();
        EXPECT_EQ(updater->lastCheckTime(), c.last);
        UpdaterEvents events(*updater);
        updater->checkForUpdate();
        // No event loop has run since checkForUpdate(), so a due check must send its started
        // signal within the call itself.
        EXPECT_EQ(events.has("checkForUpdateStarted"), c.checks);
        ASSERT_TRUE(runUntil([&] { return updater->state() == QtUpdater::Idle; }));
        // A check that was not due must leave the time alone, or repeated starts would keep
        // pushing the next check away.
        EXPECT_EQ(updater->lastCheckTime(), c.checks ? c.now : c.last);
        // The unknown name is also replaced in the store, not just treated as EveryStart in
        // memory.
        if (std::string(c.frequency) == "Weekly") {
            EXPECT_EQ(store().value("update/checkFrequency").toString(), QStringLiteral("EveryStart"));
        }
    }
}

TEST_F(UpdaterTest, TheHourlyTimerChecksWhenItFiresAndTheCheckIsDue) {
    m_server.publish({});
    const auto updater = makeUpdater();
    // The timer is found by its object name, so renaming it in the updater breaks this test.
    auto* timer = updater->findChild<QTimer*>(QStringLiteral("checkTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3600 * 1000);
    updater->setFrequency(QtUpdater::EveryHour);
    EXPECT_EQ(store().value("update/checkFrequency").toString(), QStringLiteral("EveryHour"));
    // Sets the last check to m_now. The recorder is created afterwards, so the started signal of
    // this check cannot satisfy the expectations below.
    check(*updater);
    UpdaterEvents events(*updater);
    m_now = m_now.addSecs(1800);
    // QTimer::timeout is a private signal, so it is raised by name through the meta-object; this
    // also saves waiting an hour.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_FALSE(events.has("checkForUpdateStarted"));
    // 1800 and 1801 seconds add up to 3601, one second more than the hour.
    m_now = m_now.addSecs(1801);
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_TRUE(events.has("checkForUpdateStarted"));
    ASSERT_TRUE(runUntil([&] { return updater->state() == QtUpdater::Idle; }));
    // One request comes from check() and one from the second timeout; the first timeout must not
    // have sent any.
    EXPECT_EQ(m_server.count("GET", UpdateServer::kFeed), 2u);
}

TEST_F(UpdaterTest, TellsWhetherTheFeedsVersionIsNewer) {
    struct Case {
        const char* version;
        QtUpdater::UpdateAvailability availability;
    };
    // The running version is 1.0.1.65535. The row with 65536 needs parts wider than 16 bits, since
    // it would wrap to 0 there and look older. The rows with one or three parts show that versions
    // of different length can be compared.
    for (const Case& c : {Case{"1.0.2", QtUpdater::Available}, Case{"1.0.1", QtUpdater::UpToDate},
                          Case{"1.0.1.65535", QtUpdater::UpToDate}, Case{"1.0.1.65536", QtUpdater::Available},
                          Case{"2", QtUpdater::Available}, Case{"0.9.9", QtUpdater::UpToDate}}) {
        SCOPED_TRACE(c.version);
        UpdateServer::Release release;
        release.version = c.version;
        m_server.publish(release);
        const auto updater = makeUpdater();
        UpdaterEvents events(*updater);
        check(*updater);
        EXPECT_EQ(updater->updateAvailability(), c.availability);
        EXPECT_EQ(updater->latestVersion(), QString::fromLatin1(c.version));
        EXPECT_EQ(updater->latestVersionDate(), QDateTime(QDate(2023, 7, 24), QTime(0, 0)));
        // latestVersion() returns the feed's value in each row, but the change is signalled only
        // when that version is newer.
        EXPECT_EQ(events.has("latestVersionChanged"), c.availability == QtUpdater::Available);
        EXPECT_EQ(events.list().back(), "updateAvailabilityChanged");
    }
}

TEST_F(UpdaterTest, FindsAnUpdateKeepsACopyAndDownloadsChangelogAndVerifiedInstaller) {
    UpdateServer::Release release;
    // Makes the server send the installer in parts, so that the test can look at a half-finished
    // download.
    release.installerPartSize = 2000;
    m_server.publish(release);
    const auto updater = makeUpdater();
    UpdaterEvents events(*updater);
    check(*updater);
    ASSERT_EQ(updater->updateAvailability(), QtUpdater::Available);
    // The copy of the feed carries the installer's base name, and its path goes into the settings.
    const fs::path copy = updateFolder() / "setup-1.0.2.json";
    EXPECT_EQ(store().value("update/lastUpdateJSON").toString(), qpath(copy));
    EXPECT_TRUE(fs::exists(copy));
    // The folder holding what is downloaded is the user's alone.
    EXPECT_EQ(fs::status(updateFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(updater->changelogAvailable());
    EXPECT_FALSE(updater->installerAvailable());

    downloadChangelog(*updater);
    EXPECT_TRUE(updater->changelogAvailable());
    EXPECT_EQ(updater->latestChangelog(), QString::fromStdString(release.changelog));
    const std::vector<std::string> changelogEnd{"changelogDownloadFinished", "changelogAvailableChanged",
                                                "latestChangelogChanged"};
    // std::search demands that the three events follow each other directly and in this order, not
    // merely that they occur.
    EXPECT_TRUE(std::search(events.list().begin(), events.list().end(), changelogEnd.begin(),
                            changelogEnd.end()) != events.list().end());

    events.clear();
    updater->downloadInstaller();
    // The download stands at half until m_server.release() lets the rest through; a partly
    // received installer must not count as available.
    ASSERT_TRUE(runUntil([&] { return events.has("installerDownloadProgressChanged(50)"); }));
    EXPECT_FALSE(updater->installerAvailable());
    m_server.release();
    ASSERT_TRUE(runUntil([&] { return updater->state() == QtUpdater::Idle; }));
    EXPECT_TRUE(updater->installerAvailable());
    EXPECT_EQ(readFile(updateFolder() / "setup-1.0.2.exe"), release.installer);
    // The temporary name must be gone once the complete file stands under its final name.
    EXPECT_FALSE(fs::exists(updateFolder() / "setup-1.0.2.exe.part"));
    const auto progress = events.starting("installerDownloadProgressChanged");
    EXPECT_EQ(progress.front(), "installerDownloadProgressChanged(0)");
    EXPECT_EQ(progress.back(), "installerDownloadProgressChanged(100)");
    EXPECT_LT(events.indexOf("installerDownloadFinished"), events.indexOf("installerAvailableChanged"));

    events.clear();
    // With the last argument true, the installation goes through its signals but the file stays
    // where it is.
    updater->installUpdate(QtUpdater::MoveFileToDir, QString(), false, true);
    EXPECT_EQ(events.list(), (std::vector<std::string>{"installationStarted", "stateChanged", "stateChanged",
                                                       "installationFinished"}));
    EXPECT_TRUE(fs::exists(updateFolder() / "setup-1.0.2.exe"));

    const TempDir destination;
    // Now the file is really moved, so the updater must stop offering it from its own folder.
    updater->installUpdate(QtUpdater::MoveFileToDir, qpath(destination.path()), false);
    EXPECT_TRUE(events.has("installationFinished"));
    EXPECT_EQ(readFile(destination.path() / "setup-1.0.2.exe"), release.installer);
    EXPECT_FALSE(fs::exists(updateFolder() / "setup-1.0.2.exe"));
    EXPECT_FALSE(updater->installerAvailable());
}

TEST_F(UpdaterTest, AnInstallerThatFailsItsChecksumIsDeletedAndNeverReady) {
    UpdateServer::Release release;
    // The digest belongs to other content, so the transfer itself succeeds and only the comparison
    // afterwards can fail.
    release.checksum = UpdateServer::digestHex("another installer", "md5");
    m_server.publish(release);
    const auto updater = makeUpdater();
    check(*updater);
    UpdaterEvents events(*updater);
    downloadInstaller(*updater);
    EXPECT_TRUE(events.has(errorEvent("installerDownloadFailed", QtUpdater::ChecksumError)));
    EXPECT_FALSE(events.has("installerDownloadFinished"));
    EXPECT_FALSE(fs::exists(updateFolder() / "setup-1.0.2.exe"));
    EXPECT_FALSE(updater->installerAvailable());
    // The file is gone by now, which gives UnknownError; a file that is present but altered gives
    // ChecksumError instead.
    updater->installUpdate(QtUpdater::MoveFileToDir, QString(), false, true);
    EXPECT_TRUE(events.has(errorEvent("installationFailed", QtUpdater::UnknownError)));
}

TEST_F(UpdaterTest, AnInstallerWithoutAKnownChecksumTypeIsNeverFetched) {
    // An unsupported name, an empty one and the word none must all be refused, not taken as leave
    // to skip the comparison.
    for (const char* type : {"sha256", "", "none"}) {
        SCOPED_TRACE(type);
        UpdateServer::Release release;
        release.checksumType = type;
        release.checksum = "";
        m_server.publish(release);
        const auto updater = makeUpdater();
        check(*updater);
        ASSERT_EQ(updater->updateAvailability(), QtUpdater::Available);
        UpdaterEvents events(*updater);
        downloadInstaller(*updater);
        EXPECT_TRUE(events.has(errorEvent("installerDownloadFailed", QtUpdater::ChecksumError)));
        EXPECT_FALSE(updater->installerAvailable());
    }
    // The count covers all three rows: the updater refuses before it sends a request, so a file it
    // could not verify never arrives.
    EXPECT_EQ(m_server.count("GET", UpdateServer::downloadPath("setup-1.0.2.exe")), 0u);
}

TEST_F(UpdaterTest, AnInstallerChangedAfterItsDownloadIsRefusedAndDeleted) {
    m_server.publish({});
    const auto updater = makeUpdater();
    check(*updater);
    downloadInstaller(*updater);
    ASSERT_TRUE(updater->installerAvailable());
    // Replaces the content after the updater has already reported the installer as available, so
    // the result of the first comparison no longer holds.
    writeFile(updateFolder() / "setup-1.0.2.exe", "swapped");
    UpdaterEvents events(*updater);
    // The last argument spares the file from being moved, not from being checked: the altered
    // installer is refused and deleted all the same.
    updater->installUpdate(QtUpdater::MoveFileToDir, QString(), false, true);
    EXPECT_TRUE(events.has(errorEvent("installationFailed", QtUpdater::ChecksumError)));
    EXPECT_FALSE(events.has("installationFinished"));
    EXPECT_FALSE(fs::exists(updateFolder() / "setup-1.0.2.exe"));
    EXPECT_EQ(updater->state(), QtUpdater::Idle);
}

TEST_F(UpdaterTest, ADownloadedInstallerIsNeverRunOutsideWindows) {
#ifdef Q_OS_WIN
    // GTEST_SKIP returns from the test body, so nothing below runs on Windows.
    GTEST_SKIP() << "Windows starts the verified installer";
#endif
    UpdateServer::Release release;
    const fs::path marker = m_folder.path() / "ran";
    // The installer is a script that creates the marker file, so the marker shows whether anything
    // ran it. The quotes keep a path with spaces in one piece.
    release.installer = "#!/bin/sh\ntouch '" + marker.string() + "'\n";
    m_server.publish(release);
    const auto updater = makeUpdater();
    check(*updater);
    downloadInstaller(*updater);
    ASSERT_TRUE(updater->installerAvailable());
    // Makes the script executable, so that a missing permission cannot be the reason why it does
    // not run.
    fs::permissions(updateFolder() / "setup-1.0.2.exe", fs::perms::owner_all);
    UpdaterEvents events(*updater);
    updater->installUpdate(QtUpdater::ExecuteFile, QString(), false);
    EXPECT_TRUE(events.has(errorEvent("installationFailed", QtUpdater::InstallerExecutionError)));
    EXPECT_FALSE(fs::exists(marker));
    // Refusing to run the installer is no reason to delete it: the user can still start it by
    // hand.
    EXPECT_TRUE(fs::exists(updateFolder() / "setup-1.0.2.exe"));
    // What the user is handed is the checked file.
    EXPECT_EQ(updater->verifiedInstallerPath(), qpath(updateFolder() / "setup-1.0.2.exe"));
}

TEST_F(UpdaterTest, AnUnreachableServerFallsBackToTheDownloadedUpdate) {
    m_server.publish({});
    const auto updater = makeUpdater();
    check(*updater);
    downloadChangelog(*updater);
    downloadInstaller(*updater);
    ASSERT_TRUE(updater->installerAvailable());

    const RefusingPort refusing;
    updater->setServerUrl(QStringLiteral("https://127.0.0.1:%1/update/feed.json").arg(refusing.port()));
    // The new address clears the earlier result, so the Available expected after the next check
    // can come only from the copy on disk.
    EXPECT_EQ(updater->updateAvailability(), QtUpdater::Unknown);
    UpdaterEvents events(*updater);
    check(*updater);
    // The failed connection is reported by its own signal, while the check as a whole still
    // succeeds.
    EXPECT_TRUE(events.has("checkForUpdateOnlineFailed"));
    EXPECT_FALSE(events.has(errorEvent("checkForUpdateFailed", QtUpdater::NetworkError)));
    EXPECT_EQ(updater->updateAvailability(), QtUpdater::Available);
    EXPECT_TRUE(updater->installerAvailable());
    EXPECT_EQ(updater->latestChangelog(), QString::fromStdString(UpdateServer::Release().changelog));
    // The downloads are already there: asking for them only says so.
    events.clear();
    // The list is compared without running the event loop, so both answers must come within the
    // calls, with no state change and no download signals.
    updater->downloadChangelog();
    updater->downloadInstaller();
    EXPECT_EQ(events.list(), (std::vector<std::string>{"changelogAvailableChanged", "installerAvailableChanged"}));

    // Without the downloads the copy is discarded and the check fails.
    fs::remove(updateFolder() / "notes.md");
    events.clear();
    check(*updater);
    EXPECT_TRUE(events.has(errorEvent("checkForUpdateFailed", QtUpdater::NetworkError)));
    EXPECT_EQ(updater->updateAvailability(), QtUpdater::Unknown);
    EXPECT_TRUE(fs::is_empty(updateFolder()));
}

TEST_F(UpdaterTest, WithoutAFolderOfItsOwnTheUpdaterTouchesNoOtherFolder) {
    m_server.publish({});
    const TempDir working;
    writeFile(working.path() / "project.slnx", "work");
    const QString previous = QDir::currentPath();
    // An empty path means the current directory to QDir, so a cleanup that took it literally would
    // delete files here. The project file stands for such a user file.
    ASSERT_TRUE(QDir::setCurrent(qpath(working.path())));
    const auto updater = makeUpdater();
    updater->setTemporaryDirectoryPath(QString());
    UpdaterEvents events(*updater);
    check(*updater);
    // The current directory belongs to the whole process, so it is put back before the temporary
    // folder goes and other tests run.
    QDir::setCurrent(previous);
    EXPECT_TRUE(events.has(errorEvent("checkForUpdateFailed", QtUpdater::DiskError)));
    EXPECT_EQ(readFile(working.path() / "project.slnx"), "work");
}

TEST_F(UpdaterTest, FailedChecksReportTheirCause) {
    struct Case {
        const char* name;
        Reply reply;
        QtUpdater::ErrorCode code;
    };
    // A reply that arrives but cannot be used still fails the check, with NoError as its code;
    // only the server's error status counts as NetworkError.
    const std::vector<Case> cases{
        {"not JSON", Reply{200, "<html>maintenance</html>", "text/html"}, QtUpdater::NoError},
        {"feed without version", Reply{200, R"({"date":"24/07/2023"})"}, QtUpdater::NoError},
        {"server error", Reply{503, "busy", "text/plain"}, QtUpdater::NetworkError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.route("GET", UpdateServer::kFeed, c.reply);
        const auto updater = makeUpdater();
        UpdaterEvents events(*updater);
        check(*updater);
        EXPECT_TRUE(events.has(errorEvent("checkForUpdateFailed", c.code)));
        EXPECT_EQ(updater->updateAvailability(), QtUpdater::Unknown);
        // A failed check counts as a check too, so the next one waits for the usual interval.
        EXPECT_EQ(updater->lastCheckTime(), m_now);
    }
    // The code is UrlError and not NetworkError: the plain http address itself is refused, not a
    // connection that failed.
    const auto plain = makeUpdater("http://127.0.0.1:9/update/feed.json");
    UpdaterEvents events(*plain);
    check(*plain);
    EXPECT_TRUE(events.has(errorEvent("checkForUpdateFailed", QtUpdater::UrlError)));
}

TEST_F(UpdaterTest, ACancelledCheckForgetsEverything) {
    // The reply is held back so that the check is still running when cancel() is called.
    m_server.route("GET", UpdateServer::kFeed, Reply{200, "{}", "application/json", Reply::Timing::Held});
    const auto updater = makeUpdater();
    UpdaterEvents events(*updater);
    updater->forceCheckForUpdate();
    EXPECT_EQ(updater->state(), QtUpdater::CheckingForUpdate);
    updater->cancel();
    // cancel() takes effect within the call; no event loop has to run before the state is Idle.
    EXPECT_EQ(updater->state(), QtUpdater::Idle);
    EXPECT_TRUE(events.has("checkForUpdateCancelled"));
    // A cancelled check also sends the finished signal, after the cancelled one, so listeners must
    // not take finished for success.
    EXPECT_LT(events.indexOf("checkForUpdateCancelled"), events.indexOf("checkForUpdateFinished"));
    EXPECT_EQ(events.list().back(), "stateChanged");
    EXPECT_EQ(updater->updateAvailability(), QtUpdater::Unknown);
    m_server.openAll();
}

TEST_F(UpdaterTest, AForcedCheckDuringADownloadOnlyAnnouncesItself) {
    UpdateServer::Release release;
    release.installerPartSize = 2000;
    m_server.publish(release);
    const auto updater = makeUpdater();
    check(*updater);
    updater->downloadInstaller();
    ASSERT_EQ(updater->state(), QtUpdater::DownloadingInstaller);
    UpdaterEvents events(*updater);
    updater->forceCheckForUpdate();
    // The exact list shows that the request changes no state and starts no check while the
    // download goes on.
    EXPECT_EQ(events.list(), std::vector<std::string>{"checkForUpdateForced"});
    updater->cancel();
    EXPECT_TRUE(events.has("installerDownloadCancelled"));
    EXPECT_FALSE(fs::exists(updateFolder() / "setup-1.0.2.exe.part"));
    m_server.openAll();
}

TEST_F(UpdaterTest, ANewServerAddressForgetsTheUpdate) {
    m_server.publish({});
    const auto updater = makeUpdater();
    check(*updater);
    ASSERT_EQ(updater->updateAvailability(), QtUpdater::Available);
    UpdaterEvents events(*updater);
    // Setting the address it already has must not signal anything or discard a known update.
    updater->setServerUrl(updater->serverUrl());
    EXPECT_TRUE(events.list().empty());
    updater->setServerUrl(QString::fromStdString(m_server.baseUrl() + "/other.json"));
    EXPECT_EQ(events.list(), (std::vector<std::string>{"serverUrlChanged", "updateAvailabilityChanged",
                                                       "installerAvailableChanged"}));
    EXPECT_EQ(updater->updateAvailability(), QtUpdater::Unknown);
    // The updater forgets the time, which makes a check of the new address due, but the stored
    // value stays as it was.
    EXPECT_FALSE(updater->lastCheckTime().isValid());
    EXPECT_EQ(store().value("update/lastCheckTime").toString(), QStringLiteral("2026-03-10T12:00:00"));
}

TEST_F(UpdaterTest, FeedChangelogAndInstallerEachHaveTheirSizeLimit) {
    UpdateServer::Release release;
    release.changelog = std::string(3000, 'c');
    release.installer = std::string(5000, 'i');
    m_server.publish(release);
    const auto updater = makeUpdater();
    // The limits are for feed, changelog and installer, in bytes. The feed is larger than 100 and
    // fails here; with 1000 it passes. The changelog's 3000 bytes exceed 2000, while the
    // installer's 5000 fit into 6000.
    updater->setDownloadSizeLimits(100, 2000, 6000);
    UpdaterEvents events(*updater);
    check(*updater);
    EXPECT_TRUE(events.has(errorEvent("checkForUpdateFailed", QtUpdater::NetworkError)));

    updater->setDownloadSizeLimits(1000, 2000, 6000);
    check(*updater);
    ASSERT_EQ(updater->updateAvailability(), QtUpdater::Available);
    downloadChangelog(*updater);
    EXPECT_TRUE(events.has(errorEvent("changelogDownloadFailed", QtUpdater::NetworkError)));
    EXPECT_FALSE(fs::exists(updateFolder() / "notes.md"));
    downloadInstaller(*updater);
    EXPECT_TRUE(updater->installerAvailable());

    updater->setDownloadSizeLimits(1000, 2000, 4000);
    // The new check makes the updater fetch the installer again instead of announcing the one it
    // has, so the 5000 bytes now meet the limit of 4000.
    check(*updater);
    downloadInstaller(*updater);
    EXPECT_TRUE(events.has(errorEvent("installerDownloadFailed", QtUpdater::NetworkError)));
    EXPECT_FALSE(updater->installerAvailable());
}

TEST_F(UpdaterTest, AddressesFromTheFeedThatAreMissingOrHostileAreRefused) {
    UpdateServer::Release release;
    release.changelogUrl = "";
    // %2F decodes to a slash, so a file name taken from this address would become ../../evil.exe
    // and lead out of the update folder.
    release.installerUrl = m_server.baseUrl() + "/downloads/..%2F..%2Fevil.exe";
    m_server.publish(release);
    const auto updater = makeUpdater();
    check(*updater);
    // Unusable addresses do not hide the update; they fail only when the download is asked for.
    ASSERT_EQ(updater->updateAvailability(), QtUpdater::Available);
    UpdaterEvents events(*updater);
    downloadChangelog(*updater);
    EXPECT_TRUE(events.has(errorEvent("changelogDownloadFailed", QtUpdater::UrlError)));
    downloadInstaller(*updater);
    EXPECT_TRUE(events.has(errorEvent("installerDownloadFailed", QtUpdater::UrlError)));
    EXPECT_FALSE(fs::exists(m_folder.path() / "evil.exe"));
    EXPECT_FALSE(fs::exists(m_folder.path().parent_path() / "evil.exe"));
    // The single request is the one for the feed, so both addresses were refused before anything
    // was sent.
    EXPECT_EQ(m_server.requestCount(), 1u);
}

} // namespace
} // namespace vintra::test
