// The update wizard on the real updater and controller against the loopback update server:
// the page of each state, the error codes, the changelog, the download's progress, the
// checksum failure and the install of this platform, which opens the installer's folder.
#include "dusk/windows/UpdateDialog.h"

#include "updater/QtUpdateController.h"
#include "updater/support/UpdaterTestSupport.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/theme/ThemeManager.h"
#include "noon/widgets/Label.h"

#include "windows/support/Pictures.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorin::dusk {
namespace {

using quorin::test::Reply;
using quorin::test::UpdateServer;
using vintra::QtUpdateController;
using vintra::QtUpdater;
using vintra::test::qpath;
using vintra::test::runUntil;

// Receives the URLs the wizard asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // URLs are kept in the order they arrive, so a test can check how many were opened as well as
    // which.
    std::vector<QUrl> urls;

public slots:
    // QDesktopServices finds this slot by the name string "open" given to setUrlHandler, so
    // renaming it here alone still compiles and fails at run time.
    void open(const QUrl& url) { urls.push_back(url); }
};

// The wizard over an updater of the test's server, with the application style and its two
// themes for the pictures.
class UpdateWizardTest : public vintra::test::UpdaterFixture {
protected:
    // Members are initialised in declaration order, so m_style must stay declared before m_themes,
    // which is built from it.
    UpdateWizardTest() : m_style(new noon::NoonStyle), m_themes(m_style) {
        // The application takes ownership of the style here, which is why the fixture holds a raw
        // pointer and never deletes it.
        QApplication::setStyle(m_style);
        // The wizard's title is built on this display name: the first test expects "Solvane Nox
        // Update".
        QApplication::setApplicationDisplayName("Solvane Nox");
        for (const char* path : {":/dusk/resources/themes/light.json", ":/dusk/resources/themes/dark.json"}) {
            EXPECT_TRUE(m_themes.addThemeFile(path));
        }
        // File URLs now go to the recorder, so no real file manager opens during a run.
        QDesktopServices::setUrlHandler("file", &m_urls, "open");
    }
    // The handler is registered for the whole process, so it is taken back before m_urls goes and
    // later tests get the default handling again.
    ~UpdateWizardTest() override { QDesktopServices::unsetUrlHandler("file"); }

    // Builds the chain from the bottom up, updater, controller, then dialog, since the later
    // objects are constructed from the earlier ones. What the server is to answer is set up before
    // this call. Showing the dialog starts no check: the state is still None afterwards.
    void start() {
        m_updater = makeUpdater();
        m_controller = std::make_unique<QtUpdateController>(*m_updater);
        m_dialog = std::make_unique<UpdateDialog>(m_controller.get());
        m_dialog->show();
    }
    [[nodiscard]] QWidget* page() const { return m_dialog->pages()->currentWidget(); }
    // Tests compare this index directly with QtUpdateController::State values, so the order of the
    // stacked pages has to match that enum. The page shown after Install is the exception: it is
    // found as the last one in the stack.
    [[nodiscard]] int pageIndex() const { return m_dialog->pages()->currentIndex(); }
    // The title is whichever noon::Label findChild meets first, so a page needs at least one, and
    // another placed ahead of the title would be read instead.
    [[nodiscard]] QString pageTitle() const { return page()->findChild<noon::Label*>()->text(); }
    // The page's label that shows `prefix` at its start; null without one.
    [[nodiscard]] QLabel* labelStarting(const QString& prefix) const {
        for (QLabel* label : page()->findChildren<QLabel*>()) {
            // For rich text, text() returns the source with its markup, so a prefix has to include
            // the tags, as the version check in the changelog test does.
            if (label->text().startsWith(prefix)) {
                return label;
            }
        }
        return nullptr;
    }
    // The result is null when the page's box lacks that standard button, which the tests use to
    // check that it is there. The page itself must have a button box.
    [[nodiscard]] QPushButton* button(QDialogButtonBox::StandardButton which) const {
        return page()->findChild<QDialogButtonBox*>()->button(which);
    }
    // Waits for exactly this state: a check that ends in CheckingFail does not satisfy a wait for
    // CheckingSuccess. Callers assert the result, because the steps after it rely on the page of
    // that state.
    bool reach(QtUpdateController::State state) {
        return runUntil([&] { return m_controller->state() == state; });
    }
    bool picture(const QString& name) {
        return quorin::test::saveThemedPictures(*m_dialog, m_themes, "update-" + name);
    }

    noon::NoonStyle* m_style;
    noon::ThemeManager m_themes;
    UrlRecorder m_urls;
    // Destruction runs in reverse order, so the dialog goes before the controller and the
    // controller before the updater it was built on.
    std::unique_ptr<QtUpdater> m_updater;
    std::unique_ptr<QtUpdateController> m_controller;
    std::unique_ptr<UpdateDialog> m_dialog;
};

TEST_F(UpdateWizardTest, StartPageChecksAndAFailedCheckShowsItsErrorCode) {
    // The feed answers with HTTP 500, which the failure page must report as error code 2.
    m_server.route("GET", UpdateServer::kFeed, Reply{500, "", "text/plain"});
    start();
    EXPECT_EQ(m_dialog->windowTitle(), "Solvane Nox Update");
    EXPECT_EQ(pageIndex(), QtUpdateController::None);
    EXPECT_EQ(pageTitle(), "Solvane Nox Update");
    EXPECT_TRUE(m_dialog->centralWidget()->width() >= UpdateDialog::kMinimumContentWidth);
    EXPECT_TRUE(m_dialog->centralWidget()->height() >= UpdateDialog::kMinimumContentHeight);
    EXPECT_EQ(m_dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(picture("start"));
    QPushButton* check = button(QDialogButtonBox::Apply);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), "Check For Updates");
    QTest::mouseClick(check, Qt::LeftButton);
    // Nothing waits between the click and this check, so the page has to change within the click
    // itself.
    EXPECT_EQ(pageIndex(), QtUpdateController::Checking);
    // With the default minimum of 0, a maximum of 0 turns QProgressBar into a busy indicator
    // without a percentage.
    EXPECT_EQ(page()->findChild<QProgressBar*>()->maximum(), 0);
    EXPECT_TRUE(picture("checking"));
    ASSERT_TRUE(reach(QtUpdateController::CheckingFail));
    EXPECT_EQ(pageIndex(), QtUpdateController::CheckingFail);
    EXPECT_EQ(pageTitle(), "Checking for Updates Failed");
    EXPECT_NE(labelStarting("Error Code: 2."), nullptr);
    EXPECT_TRUE(picture("checking-fail"));

    // OK ends the wizard through the controller.
    QTest::mouseClick(button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(m_controller->state(), QtUpdateController::None);
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(UpdateWizardTest, EscapeActsAsThePagesCancelOkOrNo) {
    struct Case {
        const char* name;
        const char* version;
        QtUpdateController::State state;
        // This button is looked up to prove the page has it, but not pressed: Escape has to end
        // the wizard in its place.
        QDialogButtonBox::StandardButton mirrored;
        // Null skips the picture; the checking and downloaded pages are pictured in other tests.
        const char* picture;
    };
    // The running version is 1.0.1.65535, so a published 1.0.2 counts as newer, while 1.0.1 leads
    // to the up-to-date page.
    const Case cases[] = {
        {"checking", "1.0.2", QtUpdateController::Checking, QDialogButtonBox::Cancel, nullptr},
        {"up to date", "1.0.1", QtUpdateController::CheckingUpToDate, QDialogButtonBox::Ok, "up-to-date"},
        {"downloaded", "1.0.2", QtUpdateController::DownloadingSuccess, QDialogButtonBox::No, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateServer::Release release;
        release.version = c.version;
        m_server.publish(release);
        start();
        m_controller->forceCheckForUpdate();
        // A finished download takes two steps: the check must have succeeded before
        // downloadUpdate() is called.
        if (c.state == QtUpdateController::DownloadingSuccess) {
            ASSERT_TRUE(reach(QtUpdateController::CheckingSuccess));
            m_controller->downloadUpdate();
        }
        ASSERT_TRUE(reach(c.state));
        EXPECT_EQ(pageIndex(), c.state);
        EXPECT_NE(button(c.mirrored), nullptr);
        if (c.picture) {
            EXPECT_TRUE(picture(c.picture));
        }
        QApplication::setActiveWindow(m_dialog.get());
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        EXPECT_EQ(m_controller->state(), QtUpdateController::None);
        EXPECT_FALSE(m_dialog->isVisible());
        // The controller is back at None right after Escape, but the updater may still be ending
        // its work, so the next case waits until it is idle.
        ASSERT_TRUE(runUntil([this] { return m_updater->state() == QtUpdater::Idle; }));
        // The dialog goes first, then the controller under it, before the next start() replaces
        // the updater.
        m_dialog.reset();
        m_controller.reset();
    }
}

TEST_F(UpdateWizardTest, NewerVersionShowsItsChangelogThenDownloadsAndHandsOverTheInstaller) {
    UpdateServer::Release release;
    release.changelog = "# Solvane Nox 1.0.2\n\n* Faster renders\n* [Notes](https://example.invalid/notes)\n";
    // Sending the installer in parts lets the download stand at 50 percent until
    // m_server.release(), so the progress page can be checked and pictured midway.
    release.installerPartSize = 2000;
    m_server.publish(release);
    start();
    m_controller->forceCheckForUpdate();
    ASSERT_TRUE(reach(QtUpdateController::CheckingSuccess));
    EXPECT_EQ(pageTitle(), "A New Version is Available!");
    EXPECT_NE(labelStarting("You have version <b>1.0.1.65535</b>.<br/>Version <b>1.0.2</b> is available"),
              nullptr);
    auto* changelog = page()->findChild<QTextEdit*>();
    ASSERT_NE(changelog, nullptr);
    EXPECT_EQ(changelog->textInteractionFlags(), Qt::TextBrowserInteraction);
    EXPECT_TRUE(changelog->document()->toPlainText().contains("Faster renders"));
    // The changelog is published as Markdown: the heading's "#" must be gone from the plain text
    // and appear as an h1 element in the HTML.
    EXPECT_FALSE(changelog->document()->toPlainText().contains("# Solvane"));
    EXPECT_TRUE(changelog->document()->toHtml().contains("<h1"));
    EXPECT_TRUE(changelog->document()->toHtml().contains("href=\"https://example.invalid/notes\""));
    EXPECT_TRUE(picture("new-version"));

    QPushButton* download = button(QDialogButtonBox::Apply);
    EXPECT_EQ(download->text(), "Download");
    QTest::mouseClick(download, Qt::LeftButton);
    EXPECT_EQ(pageIndex(), QtUpdateController::Downloading);
    // page() follows the current page, so the bar is looked up after the switch to Downloading; an
    // earlier lookup would search the changelog page.
    auto* bar = page()->findChild<QProgressBar*>();
    ASSERT_TRUE(runUntil([&] { return m_controller->downloadProgress() == 50; }));
    EXPECT_EQ(bar->value(), 50);
    EXPECT_NE(labelStarting("50%"), nullptr);
    EXPECT_TRUE(picture("downloading"));
    m_server.release();
    ASSERT_TRUE(reach(QtUpdateController::DownloadingSuccess));
    EXPECT_EQ(pageTitle(), "Download Successful!");
    EXPECT_TRUE(picture("downloaded"));

    // Install runs nothing here: the page names the verified installer and opens its folder.
    QTest::mouseClick(button(QDialogButtonBox::Apply), Qt::LeftButton);
    EXPECT_EQ(pageIndex(), m_dialog->pages()->count() - 1);
    EXPECT_EQ(pageTitle(), "The Update is Ready");
    const QString installer = m_controller->installerPath();
    // An empty path would make the label check below pass on any label, since every text starts
    // with an empty prefix.
    ASSERT_FALSE(installer.isEmpty());
    EXPECT_NE(labelStarting(installer), nullptr);
    EXPECT_TRUE(picture("install-here"));
    QPushButton* open = nullptr;
    // "Open Folder" is found by its text among all buttons of the box, not through a
    // StandardButton value as elsewhere.
    for (QAbstractButton* each : page()->findChild<QDialogButtonBox*>()->buttons()) {
        if (each->text() == "Open Folder") {
            open = qobject_cast<QPushButton*>(each);
        }
    }
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_EQ(m_urls.urls.size(), 1U);
    // The folder is opened, not the installer file, and the wizard stays visible afterwards.
    EXPECT_EQ(m_urls.urls[0], QUrl::fromLocalFile(qpath(updateFolder())));
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(UpdateWizardTest, StartTitleFollowsTheWindowAndTheIconColumnNeedsAnIcon) {
    // The expected side is twice the style's message box icon size, independent of the 64 pixel
    // source pixmap below.
    const int extent = 2 * QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    struct Case {
        const char* name;
        bool icon;
    };
    for (const Case& c : {Case{"no icon", false}, Case{"application icon", true}}) {
        SCOPED_TRACE(c.name);
        QPixmap pixmap(64, 64);
        pixmap.fill(Qt::darkCyan);
        QApplication::setWindowIcon(c.icon ? QIcon(pixmap) : QIcon());
        start();
        int pictures = 0;
        for (const QLabel* label : m_dialog->centralWidget()->findChildren<QLabel*>()) {
            // A label without a picture returns a null pixmap, so text labels are not counted.
            if (!label->pixmap(Qt::ReturnByValue).isNull()) {
                ++pictures;
                EXPECT_EQ(label->size(), QSize(extent, extent));
            }
        }
        EXPECT_EQ(pictures, c.icon ? 1 : 0);
    }
    // The window icon belongs to the whole application, so it is cleared for the tests that
    // follow.
    QApplication::setWindowIcon(QIcon());
    m_dialog->setWindowTitle("Another title");
    EXPECT_EQ(pageTitle(), "Another title");
    // With an empty window title the page falls back to "Update".
    m_dialog->setWindowTitle(QString());
    EXPECT_EQ(pageTitle(), "Update");
}

TEST_F(UpdateWizardTest, ACheckFailedBeforeTheWindowExistsOpensOnTheFailurePage) {
    m_updater = makeUpdater("");
    m_controller = std::make_unique<QtUpdateController>(*m_updater);
    // The check runs to its end with no dialog listening, so the dialog has to take its first page
    // from the controller's current state, not from a change of state.
    m_controller->forceCheckForUpdate();
    ASSERT_TRUE(reach(QtUpdateController::CheckingFail));
    m_dialog = std::make_unique<UpdateDialog>(m_controller.get());
    EXPECT_EQ(pageIndex(), QtUpdateController::CheckingFail);
    // This failure shows no error code, unlike the HTTP 500 of the first test.
    EXPECT_EQ(labelStarting("Error Code"), nullptr);
}

TEST_F(UpdateWizardTest, AChecksumMismatchShowsTheDownloadFailure) {
    UpdateServer::Release release;
    // A wrong checksum does not disturb the check, which still reaches CheckingSuccess; the
    // mismatch shows once the installer is downloaded, as error code 4.
    release.checksum = std::string(32, '0');
    m_server.publish(release);
    start();
    m_controller->forceCheckForUpdate();
    ASSERT_TRUE(reach(QtUpdateController::CheckingSuccess));
    m_controller->downloadUpdate();
    ASSERT_TRUE(reach(QtUpdateController::DownloadingFail));
    EXPECT_EQ(pageTitle(), "Update Download Failed");
    EXPECT_NE(labelStarting("Error Code: 4."), nullptr);
    EXPECT_TRUE(picture("download-fail"));
}

} // namespace
} // namespace quorin::dusk

#include "UpdateWizardTest.moc"
