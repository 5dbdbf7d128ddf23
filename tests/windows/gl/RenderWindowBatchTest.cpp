// The render window's batch as a user meets it: the program's own System and rendering engine on
// this program's own X server, two renders, Render All, then the window's own Cancel clicked with
// xdotool or its close asked for as a window manager's close button asks (WM_DELETE_WINDOW),
// while the batch's progress window is open. The test drives the engine's ticks itself, so the
// cancel lands before the first image is done.
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/windows/RenderWindowWidget.h"

#include "api/Camera.h"
#include "api/Render.h"
#include "engine/Engine.h"
#include "render/RenderEngine.h"
#include "system/System.h"

#include "noon/theme/ThemeManager.h"

#include "support/ProgramDriver.h"
#include "support/TestHome.h"
#include "support/Xdotool.h"
#include "windows/gl/support/RealEngineShell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;

// The whole screen under both themes, as test-output/ui/render-window/<name>-<theme>.png.
void renderBatchPicture(AppController& app, const std::string& name) {
    for (const char* theme : {"Light", "Dark"}) {
        app.themeManager().setCurrentTheme(theme);
        QApplication::processEvents();
        const fs::path folder = test::testOutputDir("ui/render-window");
        const std::string lower = theme == std::string("Light") ? "light" : "dark";
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(screen.save(QString::fromStdString((folder / (name + "-" + lower + ".png")).string())));
    }
    app.themeManager().setCurrentTheme("Light");
    QApplication::processEvents();
}

class RenderWindowBatch : public test::RealEngineShell {
protected:
    dawn::RenderEngine& engine() { return app->renderEngine(); }
    bool running() {
        const std::uint32_t state = engine().state();
        return state == dawn::RenderEngine::Rendering || state == dawn::RenderEngine::RenderingSecondKind;
    }

    // One tick of the program: its events, then the System with the render engine.
    void tick() {
        QApplication::processEvents();
        app->systemController().system().update(0.05);
    }
    bool tickUntil(const std::function<bool()>& done, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            tick();
        }
        return true;
    }
    // Qt's events alone, the engine standing still.
    static bool eventsUntil(const std::function<bool()>& done, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }
    // The document's renders replaced by two small real-time ones on the current camera, writing
    // into `folder`.
    std::vector<fs::path> twoRenders(const fs::path& folder) {
        for (const entt::entity existing : doc().entitiesOfType(Type::Render)) {
            EXPECT_TRUE(doc().destroy(Type::Render, existing));
        }
        const std::optional<dawn::Camera> camera = doc().currentCamera();
        EXPECT_TRUE(camera);
        std::vector<fs::path> outputs{folder / "hall.png", folder / "garden.png"};
        for (const fs::path& output : outputs) {
            dawn::Render render(doc().createArchetype(Type::Render), &doc());
            EXPECT_TRUE(render.setCamera(camera->entity()));
            EXPECT_TRUE(render.setRaytraced(false) || !render.isRaytraced());
            EXPECT_TRUE(render.setHeight(97));
            EXPECT_TRUE(render.setOutputPath(output));
        }
        settle();
        return outputs;
    }
};

// The render window's Cancel and its close stop a batch as the progress window's Cancel does:
// the engine ends the task before the next image, no file of the batch is written, not even a
// part of one. Left alone, the same batch writes both files.
TEST_F(RenderWindowBatch, TheWindowsCancelAndCloseStopTheBatchWithNoFileWritten) {
    enum class Stop { None, CancelButton, TitleBarClose };
    const struct {
        const char* name;
        Stop stop;
    } cases[] = {{"left alone", Stop::None}, {"Cancel", Stop::CancelButton}, {"close", Stop::TitleBarClose}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = files.path() / c.name;
        fs::create_directories(folder);
        const std::vector<fs::path> outputs = twoRenders(folder);
        auto* window = new RenderWindowWidget(app.get());
        QPointer<RenderWindowWidget> guard(window);
        const QString title = QStringLiteral("render-batch-%1").arg(int(c.stop));
        window->setWindowTitle(title);
        window->show();
        ASSERT_TRUE(test::runXdotool({"search", "--sync", "--onlyvisible", "--name", title}));
        ASSERT_EQ(window->panelCount(), 2);

        window->renderAll();
        ASSERT_NE(window->progressWindow(), nullptr);
        // The first image is under way: its view is set up at this tick, its picture taken at the
        // next one.
        tick();
        ASSERT_TRUE(running());
        ASSERT_TRUE(fs::is_empty(folder));
        ASSERT_EQ(window->buttonStack()->currentIndex(), 1);
        ASSERT_TRUE(eventsUntil([&] { return window->cancelButton()->isVisible(); }, 10));

        switch (c.stop) {
        case Stop::None:
            break;
        case Stop::CancelButton: {
            renderBatchPicture(*app, "render-all-running");
            QPushButton* cancel = window->cancelButton();
            const QPoint at = cancel->mapToGlobal(cancel->rect().center());
            ASSERT_TRUE(test::runXdotool(
                {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
            EXPECT_TRUE(eventsUntil([&] { return !cancel->isEnabled(); }, 10)) << "the click reaches Cancel";
            break;
        }
        case Stop::TitleBarClose:
            ASSERT_TRUE(test::requestWindowClose(qgetenv("DISPLAY").toStdString(), window->winId()));
            EXPECT_TRUE(eventsUntil([&] { return guard.isNull(); }, 10)) << "the close reaches the window";
            break;
        }
        EXPECT_TRUE(tickUntil([&] { return !running(); }, 120)) << "the batch ends";
        if (c.stop == Stop::None) {
            for (const fs::path& output : outputs) {
                EXPECT_FALSE(QImage(QString::fromStdString(output.string())).isNull()) << output;
            }
        } else {
            EXPECT_TRUE(fs::is_empty(folder)) << "a cancelled batch leaves no file, whole or partial";
        }
        if (guard) {
            EXPECT_EQ(window->buttonStack()->currentIndex(), 0) << "the Render button is back";
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(guard.isNull());
    }
}

} // namespace
} // namespace quorin::dusk
