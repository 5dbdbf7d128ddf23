// The main window through a project's load, with the program's own System and rendering engine
// on this program's own X server: the loading page stays until the main viewport has presented
// its first picture of the opened project, and the editing page then comes back in the window's
// layout, its viewport showing the engine's picture. The screen is kept as a picture.
#include "dusk/core/EngineController.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/FileMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/WindowMenuController.h"
#include "dusk/viewport/ArtRenderTargetWidget.h"
#include "dusk/windows/MainWindowView.h"

#include "document/DocumentImpl.h"
#include "document/observers/DocumentObserver.h"
#include "render/RenderTarget.h"
#include "system/SystemImpl.h"

#include "windows/gl/support/RealEngineShell.h"

#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;

// Notes the end of a project's load.
class LoadEndWatch final : public dawn::DocumentObserver {
public:
    using DocumentObserver::DocumentObserver;
    void loaded(const fs::path& /*path*/) override { ended = true; }
    bool ended = false;
};

class MainWindowLoad : public test::RealEngineShell {
protected:
    void SetUp() override {
        RealEngineShell::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(runUntil([this] { return app->startupCompleted() && documentSettled(); }));
        WindowMenuController& windows = *app->menuBarManager()->windowMenuController();
        windows.hideWelcomeWindowAction()->trigger();
        windows.showMainWindowAction()->trigger();
        main = windows.mainWindow();
        ASSERT_NE(main, nullptr);
        main->showNormal();
        main->setGeometry(0, 0, 1600, 900);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        viewport = main->editingPage()->viewport();
        ASSERT_NE(viewport->presenter(), nullptr) << "the viewport cannot present here";
        ASSERT_TRUE(runUntil([this] {
            const dawn::RenderTarget::Size size = viewport->renderTarget()->size();
            return size.x == std::uint32_t(viewport->width()) && size.y == std::uint32_t(viewport->height());
        }));
    }
    dawn::SystemImpl& system() { return static_cast<dawn::SystemImpl&>(app->systemController().system()); }
    bool documentSettled() {
        return system().documentImpl().tasks().empty() && system().documentImpl().assetLibraryImpl().tasks().empty();
    }
    // One tick of the program: the viewports tick, the System updates, the viewports present.
    void frame() {
        QTimerEvent event(0);
        QCoreApplication::sendEvent(&app->systemController(), &event);
        QApplication::processEvents();
    }
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            frame();
        }
        return true;
    }
    QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

    MainWindowView* main = nullptr;
    ArtRenderTargetWidget* viewport = nullptr;
};

TEST_F(MainWindowLoad, TheLoadingPageStaysUntilTheViewportsFirstFrameOfTheOpenedProject) {
    MainWindowWidget& page = *main->editingPage();
    auto* stack = qobject_cast<QStackedWidget*>(page.parentWidget());
    ASSERT_NE(stack, nullptr);
    const QRect pageBefore = page.geometry();
    const QRect viewportBefore(viewport->mapTo(&page, QPoint()), viewport->size());
    const fs::path project = files.path() / "first-frame.slnx";
    ASSERT_TRUE(system().documentImpl().saveAs(project));
    ASSERT_TRUE(runUntil([this] { return documentSettled(); }));

    // Whether a tick has begun since the load ended, when the editing page came back: only the
    // engine's update in such a tick draws the opened project.
    LoadEndWatch load(app->document());
    bool tickAfterLoad = false;
    std::optional<bool> tickAfterLoadAtSwitch;
    QObject::connect(&app->systemController(), &SystemController::beforeUpdate, stack,
                     [&](double) { tickAfterLoad = tickAfterLoad || load.ended; });
    QObject::connect(stack, &QStackedWidget::currentChanged, stack, [&](int) {
        if (stack->currentWidget() == &page) {
            tickAfterLoadAtSwitch = tickAfterLoad;
        }
    });
    app->menuBarManager()->fileMenuController()->open(QString::fromStdString(project.string()));
    ASSERT_TRUE(main->isLoading());
    ASSERT_TRUE(runUntil([&] { return tickAfterLoadAtSwitch.has_value(); })) << "the loading page stays";
    EXPECT_TRUE(load.ended);
    EXPECT_TRUE(*tickAfterLoadAtSwitch) << "the editing page came back before the viewport drew the project";

    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(page.geometry(), pageBefore);
    EXPECT_EQ(QRect(viewport->mapTo(&page, QPoint()), viewport->size()), viewportBefore);
    const QImage shown = screen();
    const QPoint centre = viewport->mapToGlobal(viewport->rect().center());
    EXPECT_NE(shown.pixelColor(centre).rgb() & 0xffffff, 0U) << "the viewport shows no picture";
    const fs::path folder = test::testOutputDir("ui/main-window");
    EXPECT_TRUE(shown.save(QString::fromStdString((folder / "after-open-first-frame.png").string())));
}

} // namespace
} // namespace quorin::dusk
