/*
 * Drives a QtUpdateController over a real updater and a test server, and checks the states it
 * passes through, the errors it reports and the requests it signals. A typical test publishes a
 * feed or routes a raw reply on m_server, calls start() to build updater and controller, acts
 * through the controller, and waits with runUntil or waitIdle. Slots connected in start() append
 * to m_states and m_errors, so expectations compare whole sequences and an extra change fails them
 * too. Those two vectors outlive a call to start(), so a test that cares only about later changes
 * clears them first.
 */
#include "updater/QtUpdateController.h"

#include "updater/support/UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vintra::test {
namespace {

namespace fs = std::filesystem;
using quorin::test::Reply;
using quorin::test::TempDir;
using quorin::test::UpdateServer;
using State = QtUpdateController::State;

// The controller over an updater of the test's server, with every state it passes through and
// the error codes it reports.
class UpdateControllerTest : public UpdaterFixture {
protected:
    void start() {
        // The old controller goes first because it was built on the updater that the next line
        // destroys.
        m_controller.reset();
        m_updater = makeUpdater();
        m_controller = std::make_unique<QtUpdateController>(*m_updater);
        // Connected after construction, so the state the controller starts with is not recorded,
        // only changes to it. The controller is also the context object, so the connection ends
        // with it.
        QObject::connect(m_controller.get(), &QtUpdateController::stateChanged, m_controller.get(),
                         [this] { m_states.push_back(m_controller->state()); });
        // Makes one slot per error signal that writes the signal's short name and the numeric
        // code, such as "check(2)". A single vector thus keeps the order of errors across all four
        // signals. The name is kept as a bare pointer, which works because the callers pass string
        // literals.
        const auto record = [this](const char* name) {
            return [this, name](QtUpdater::ErrorCode code) {
                m_errors.push_back(std::string(name) + "(" + std::to_string(static_cast<int>(code)) + ")");
            };
        };
        QObject::connect(m_controller.get(), &QtUpdateController::checkForUpdateErrorChanged,
                         m_controller.get(), record("check"));
        QObject::connect(m_controller.get(), &QtUpdateController::changelogDownloadErrorChanged,
                         m_controller.get(), record("changelog"));
        QObject::connect(m_controller.get(), &QtUpdateController::updateDownloadErrorChanged,
                         m_controller.get(), record("download"));
        QObject::connect(m_controller.get(), &QtUpdateController::updateInstallationErrorChanged,
                         m_controller.get(), record("installation"));
    }

    // Waits on the updater rather than the controller, because the controller can stay at Checking
    // after the updater has finished. A failed ASSERT leaves only this helper, so the calling test
    // still runs on.
    void waitIdle() {
        ASSERT_TRUE(runUntil([this] { return m_updater->state() == QtUpdater::Idle; }));
    }

    // Checks, downloads the changelog and the installer: the controller ends in DownloadingSuccess.
    void reachDownloaded() {
        m_controller->forceCheckForUpdate();
        // CheckingSuccess comes only once the changelog is there, so the download below starts
        // after both earlier steps.
        ASSERT_TRUE(
            runUntil([this] { return m_controller->state() == QtUpdateController::CheckingSuccess; }));
        m_controller->downloadUpdate();
        waitIdle();
        ASSERT_EQ(m_controller->state(), QtUpdateController::DownloadingSuccess);
    }

    // Declared before the controller so that it is destroyed after it: members go in reverse
    // order, and the controller works on this updater.
    std::unique_ptr<QtUpdater> m_updater;
    std::unique_ptr<QtUpdateController> m_controller;
    std::vector<State> m_states;
    std::vector<std::string> m_errors;
};

TEST_F(UpdateControllerTest, ANewerVersionLeadsThroughCheckingToSuccessOnlyOnceTheChangelogIsThere) {
    m_server.publish({});
    start();
    EXPECT_EQ(m_controller->state(), QtUpdateController::None);
    int manual = 0;
    QObject::connect(m_controller.get(), &QtUpdateController::manualCheckingRequested, [&] { ++manual; });
    std::vector<int> progress;
    QObject::connect(m_controller.get(), &QtUpdateController::downloadProgressChanged,
                     [&](int p) { progress.push_back(p); });
    m_controller->forceCheckForUpdate();
    // The manual request and the Checking state are both there when the call returns, without any
    // waiting.
    EXPECT_EQ(manual, 1);
    EXPECT_EQ(m_controller->state(), QtUpdateController::Checking);
    ASSERT_TRUE(runUntil([this] { return m_controller->state() != QtUpdateController::Checking; }));
    EXPECT_EQ(m_states,
              (std::vector<State>{QtUpdateController::Checking, QtUpdateController::CheckingSuccess}));
    // The updater is already idle when CheckingSuccess shows, so a download can follow at once.
    EXPECT_EQ(m_updater->state(), QtUpdater::Idle);
    EXPECT_EQ(m_controller->latestVersion(), QStringLiteral("1.0.2"));
    // Compared part by part, the feed's 1.0.2 is newer than this despite the large fourth part:
    // the third part decides, 2 against 1.
    EXPECT_EQ(m_controller->currentVersion(), QStringLiteral("1.0.1.65535"));
    EXPECT_EQ(m_controller->latestVersionChangelog(),
              QString::fromStdString(UpdateServer::Release().changelog));
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(UpdateControllerTest, ChecksThatFindNothingNewOrNothingUsableEndInTheirStates) {
    struct Case {
        const char* name;
        // When set, a release with this version is published; when empty, the failure reply takes
        // the place of the feed.
        std::optional<std::string> version;
        Reply failure;
        State state;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases{
        {"same version", "1.0.1", {}, QtUpdateController::CheckingUpToDate, {}},
        {"older version", "0.9", {}, QtUpdateController::CheckingUpToDate, {}},
        {"server error",
         std::nullopt,
         Reply{500, "", "text/plain"},
         QtUpdateController::CheckingFail,
         {"check(2)"}},
        {"not JSON",
         std::nullopt,
         Reply{200, "<html/>", "text/html"},
         QtUpdateController::CheckingFail,
         {"check(0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.version) {
            UpdateServer::Release release;
            release.version = *c.version;
            m_server.publish(release);
        } else {
            m_server.route("GET", UpdateServer::kFeed, c.failure);
        }
        // start() keeps the recorded entries, so without this each case would also see those of
        // the case before.
        m_states.clear();
        m_errors.clear();
        start();
        m_controller->forceCheckForUpdate();
        waitIdle();
        // Both outcomes take exactly one step from Checking. An up-to-date result reports no
        // error, while a failed check also reports its code: 2 for the 500 reply, 0 for a 200
        // reply whose body is not JSON.
        EXPECT_EQ(m_states, (std::vector<State>{QtUpdateController::Checking, c.state}));
        EXPECT_EQ(m_errors, c.errors);
    }
}

TEST_F(UpdateControllerTest, AChangelogThatCannotBeDownloadedLeavesTheStateAtChecking) {
    UpdateServer::Release release;
    // The feed stays valid without this address, so the check itself succeeds and only the
    // changelog step fails.
    release.changelogUrl = "";
    m_server.publish(release);
    start();
    m_controller->forceCheckForUpdate();
    // Waiting for CheckingSuccess would never end here, so the wait is for the updater to go idle.
    waitIdle();
    EXPECT_EQ(m_controller->state(), QtUpdateController::Checking);
    EXPECT_EQ(m_errors, std::vector<std::string>{"changelog(1)"});
    // The wizard's download button still works from here.
    m_controller->downloadUpdate();
    waitIdle();
    EXPECT_EQ(m_controller->state(), QtUpdateController::DownloadingSuccess);
}

TEST_F(UpdateControllerTest, TheInstallerDownloadPassesThroughDownloadingWithItsProgress) {
    UpdateServer::Release release;
    // Sends the installer in parts, so that the download can be observed at 50 percent before
    // m_server.release() lets the rest through.
    release.installerPartSize = 2000;
    m_server.publish(release);
    start();
    m_controller->forceCheckForUpdate();
    ASSERT_TRUE(runUntil([this] { return m_controller->state() == QtUpdateController::CheckingSuccess; }));
    m_controller->downloadUpdate();
    // The state changes within the call, before any of the reply is waited for.
    EXPECT_EQ(m_controller->state(), QtUpdateController::Downloading);
    ASSERT_TRUE(runUntil([this] { return m_controller->downloadProgress() == 50; }));
    m_server.release();
    waitIdle();
    EXPECT_EQ(m_controller->state(), QtUpdateController::DownloadingSuccess);
    EXPECT_EQ(m_controller->downloadProgress(), 100);
}

TEST_F(UpdateControllerTest, AnInstallerThatFailsItsChecksumEndsInDownloadingFail) {
    UpdateServer::Release release;
    // Thirty-two digits have the form of an MD5 digest, so the feed is still accepted and the
    // check reaches CheckingSuccess. The mismatch only shows once the installer has been
    // downloaded.
    release.checksum = std::string(32, '0');
    m_server.publish(release);
    start();
    m_controller->forceCheckForUpdate();
    ASSERT_TRUE(runUntil([this] { return m_controller->state() == QtUpdateController::CheckingSuccess; }));
    m_controller->downloadUpdate();
    waitIdle();
    EXPECT_EQ(m_controller->state(), QtUpdateController::DownloadingFail);
    EXPECT_EQ(m_errors, std::vector<std::string>{"download(4)"});
    // Nothing to install: the action does nothing.
    m_controller->installUpdate();
    EXPECT_EQ(m_controller->state(), QtUpdateController::DownloadingFail);
}

TEST_F(UpdateControllerTest, InstallingHandsTheVerifiedPackageToTheUserInsteadOfRunningIt) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows starts the verified installer";
#endif
    m_server.publish({});
    start();
    reachDownloaded();
    int offered = 0;
    QObject::connect(m_controller.get(), &QtUpdateController::linuxDownloadUpdateRequested,
                     [&] { ++offered; });
    // Off Windows this only signals that a package is ready. The state stays at
    // DownloadingSuccess, which is why the same call can be made again below.
    m_controller->installUpdate();
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(m_controller->installerPath(), qpath(updateFolder() / "setup-1.0.2.exe"));
    EXPECT_EQ(m_controller->state(), QtUpdateController::DownloadingSuccess);

    // A package that changed since its download is deleted, not offered.
    writeFile(updateFolder() / "setup-1.0.2.exe", "swapped");
    // The file is checked against its digest on every call, not just after the download. The
    // swapped content fails with the same code 4 as a bad download, and the count of offers stays
    // at 1.
    m_controller->installUpdate();
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(m_controller->state(), QtUpdateController::DownloadingFail);
    EXPECT_EQ(m_errors, std::vector<std::string>{"download(4)"});
    EXPECT_FALSE(fs::exists(updateFolder() / "setup-1.0.2.exe"));
}

TEST_F(UpdateControllerTest, TheUpdatersInstallationResultsBecomeTheInstallingStates) {
    m_server.publish({});
    start();
    reachDownloaded();
    // Drops the states of the check and the download, leaving only those of the installation to
    // compare.
    m_states.clear();
#ifndef Q_OS_WIN
    // Called on the updater itself, since the controller's own installUpdate does not enter
    // Installing on these systems. Both states arrive before the call returns, so nothing is
    // waited for.
    m_updater->installUpdate(QtUpdater::ExecuteFile, QString(), false);
    EXPECT_EQ(m_states,
              (std::vector<State>{QtUpdateController::Installing, QtUpdateController::InstallingFail}));
    EXPECT_EQ(m_errors, std::vector<std::string>{"installation(5)"});
    m_states.clear();
#endif
    const TempDir destination;
    // Works straight after the failed attempt above, because that attempt leaves the downloaded
    // package in place.
    m_updater->installUpdate(QtUpdater::MoveFileToDir, qpath(destination.path()), false);
    EXPECT_EQ(m_states,
              (std::vector<State>{QtUpdateController::Installing, QtUpdateController::InstallingSuccess}));
    EXPECT_TRUE(fs::exists(destination.path() / "setup-1.0.2.exe"));
}

TEST_F(UpdateControllerTest, CancelClosesTheDialogAndReturnsToNone) {
    // The held reply keeps the check under way, so cancel() meets a running request and not a
    // finished one.
    m_server.route("GET", UpdateServer::kFeed, Reply{200, "{}", "application/json", Reply::Timing::Held});
    start();
    int closed = 0;
    QObject::connect(m_controller.get(), &QtUpdateController::closeDialogRequested, [&] { ++closed; });
    m_controller->forceCheckForUpdate();
    m_controller->cancel();
    // The updater's cancellation arrives first, then None.
    EXPECT_EQ(m_states, (std::vector<State>{QtUpdateController::Checking, QtUpdateController::CheckingFail,
                                            QtUpdateController::None}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(m_updater->state(), QtUpdater::Idle);
    // Opened only after the expectations, so the reply cannot end the check before cancel() does.
    m_server.openAll();
}

TEST_F(UpdateControllerTest, TakesItsFirstStateFromTheUpdaterAndIgnoresImpossibleActions) {
    m_server.route("GET", UpdateServer::kFeed, Reply{200, "{}", "application/json", Reply::Timing::Held});
    // Built by hand instead of through start(), because the controller must meet an updater that
    // is already checking.
    m_updater = makeUpdater();
    m_updater->forceCheckForUpdate();
    const QtUpdateController during(*m_updater);
    EXPECT_EQ(during.state(), QtUpdateController::Checking);
    m_server.openAll();
    waitIdle();

    start();
    EXPECT_EQ(m_controller->state(), QtUpdateController::None);
    // No check has run on this new updater, so there is nothing to download or install. Both calls
    // leave it idle and signal no change of state.
    m_controller->downloadUpdate();
    m_controller->installUpdate();
    EXPECT_EQ(m_updater->state(), QtUpdater::Idle);
    EXPECT_TRUE(m_states.empty());
}

TEST_F(UpdateControllerTest, AnUnreachableServerWithADownloadedUpdateUsesIt) {
    m_server.publish({});
    start();
    reachDownloaded();
    // From here on the feed address leads to a port that refuses connections, while the release
    // downloaded above is still on disk.
    const quorin::test::RefusingPort refusing;
    m_updater->setServerUrl(QStringLiteral("https://127.0.0.1:%1/update/feed.json").arg(refusing.port()));
    m_states.clear();
    m_controller->forceCheckForUpdate();
    waitIdle();
    // The local changelog is already on disk: the updater only says so, and the state stays.
    EXPECT_EQ(m_states, std::vector<State>{QtUpdateController::Checking});
    // The failed request does not count as "no update": the downloaded copy still makes one
    // available.
    EXPECT_EQ(m_updater->updateAvailability(), QtUpdater::Available);

    UpdateServer::Release same;
    same.version = "1.0.1";
    m_server.publish(same);
    // Without going back to the working server, the next check would again fall back on the local
    // copy and never see version 1.0.1.
    m_updater->setServerUrl(QString::fromStdString(m_server.feedUrl()));
    m_states.clear();
    m_controller->forceCheckForUpdate();
    waitIdle();
    // Still Checking from before, so only the result is a change.
    EXPECT_EQ(m_states, std::vector<State>{QtUpdateController::CheckingUpToDate});
}

} // namespace
} // namespace vintra::test
