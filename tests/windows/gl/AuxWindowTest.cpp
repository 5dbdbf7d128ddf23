// The auxiliary window as a new user meets it: the program's own System and rendering engine on
// this program's own X server, the default document plus a box, the real mouse driven with
// xdotool. A middle-button drag pans the top view, the wheel zooms it, and dragging a handle of the
// selected box moves the box in the view's plane as one undo step; the screen's pixels are read
// back before and after, and the whole screen is kept as a picture.
#include "dusk/core/SelectionController.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/viewport/AuxRenderTargetWidget.h"
#include "dusk/windows/AuxiliaryWindowView.h"

#include "api/Auxiliary.h"
#include "api/Camera.h"
#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"
#include "api/OrthoCamera.h"
#include "api/SceneGraphItem.h"
#include "asset/AssetLibrary.h"
#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "document/SelectionManager.h"
#include "engine/Engine.h"
#include "render/RenderEngine.h"
#include "render/RenderEngineImpl.h"
#include "render/RenderTarget.h"
#include "system/SystemImpl.h"

#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"

#include "noon/theme/ThemeManager.h"

#include "support/ObjFixtures.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "support/Xdotool.h"
#include "windows/gl/support/RealEngineShell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;
using View = dawn::AuxiliaryCamera;

// How far, in pixels, the picture `after` is `before` moved to the right: the shift within
// ±300 pixels whose overlapping parts differ least.
int auxPictureShift(const QImage& before, const QImage& after) {
    const QImage a = before.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = after.convertToFormat(QImage::Format_Grayscale8);
    int best = 0;
    double bestDifference = -1.0;
    for (int shift = -300; shift <= 300; ++shift) {
        const int from = std::max(0, -shift);
        const int to = std::min(a.width(), b.width() - shift);
        if (to - from < a.width() / 4) {
            continue;
        }
        std::int64_t sum = 0;
        std::int64_t count = 0;
        for (int y = 0; y < a.height(); y += 3) {
            const uchar* lineA = a.constScanLine(y);
            const uchar* lineB = b.constScanLine(y);
            for (int x = from; x < to; x += 2) {
                sum += std::abs(int(lineA[x]) - int(lineB[x + shift]));
                ++count;
            }
        }
        const double difference = double(sum) / double(std::max<std::int64_t>(count, 1));
        if (bestDifference < 0.0 || difference < bestDifference) {
            bestDifference = difference;
            best = shift;
        }
    }
    return best;
}

class AuxWindow : public test::RealEngineShell {
protected:
    void SetUp() override {
        RealEngineShell::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        placeBox();

        window = std::make_unique<AuxiliaryWindowView>(app.get());
        window->setWindowTitle("aux-window-test");
        window->setViewVisible(true);
        window->setGeometry(100, 100, 900, 700);
        ASSERT_TRUE(test::runXdotool({"search", "--sync", "--onlyvisible", "--name", "aux-window-test"}));
        view = window->renderTargetWidget();
        ASSERT_TRUE(runUntil([this] {
            const dawn::RenderTarget::Size size = view->renderTarget()->size();
            return size.x == std::uint32_t(view->width()) && size.y == std::uint32_t(view->height());
        }));
        doc().auxiliary().setCurrentCamera(View::Top);
        static_cast<void>(document().selectionManager().select(
            {box}, std::uint64_t(SelectionController::SceneGraphContext), dawn::SelectionManager::Replace));
        app->selectionController().select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{box});
        window->focusOnSelection();
        dawn::OrthoCamera(ortho()).setSize(glm::vec2(8.0f, 8.0f));
        frames(40);
        doc().commandStack().clear();
    }
    void TearDown() override {
        window.reset();
        RealEngineShell::TearDown();
    }

    dawn::Document& document() { return app->document(); }
    dawn::OrthoCamera ortho() { return doc().auxiliary().camera(doc().auxiliary().currentCamera()); }
    glm::vec3 cameraPosition() { return dawn::Camera(ortho().entity(), &doc()).transform().position(); }

    void frame(float delta = 0.05f) {
        QApplication::processEvents();
        view->tick(delta);
        app->systemController().system().update(delta);
        // As on a machine whose pictures end before the views present: the picture the tick
        // began on the kit's thread is waited for.
        dynamic_cast<dawn::RenderEngineImpl&>(app->renderEngine()).finishPicture(true);
        view->present();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    bool runUntil(const std::function<bool()>& done, int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            frame();
        }
        return true;
    }
    void placeBox() {
        const fs::path obj = files.path() / "box.obj";
        std::ofstream(obj) << test::kBoxObj;
        dawn::AssetLibrary& library = doc().assetLibrary();
        library.importList(obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
        settle();
        const foundation::Uid importer = library.importerOfFile(obj);
        ASSERT_TRUE(importer.isValid());
        entt::entity definition = entt::null;
        for (const entt::entity entity : library.importEntities(importer)) {
            if (doc().isOfType(Type::ObjectDefinition, entity)) {
                definition = entity;
            }
        }
        ASSERT_NE(definition, entt::null);
        const auto find = [&] {
            for (const entt::entity instance : doc().entitiesOfType(Type::ObjectInstance)) {
                const std::optional<dawn::ObjectDefinition> shown =
                    dawn::ObjectInstance(instance, &doc()).definition();
                if (shown && shown->entity() == definition) {
                    box = instance;
                    return true;
                }
            }
            return false;
        };
        if (!find()) {
            doc().instantiate(definition, {0, 0, 0}, entt::null);
            settle();
        }
        ASSERT_TRUE(find());
    }

    QStringList at(const QPoint& point) {
        const QPoint global = view->mapToGlobal(point);
        return {QString::number(global.x()), QString::number(global.y())};
    }
    // Presses `button` at `from`, moves in steps to `to` with frames between, and releases.
    bool dragWith(int button, const QPoint& from, const QPoint& to) {
        if (!test::runXdotool(QStringList{"mousemove"} + at(from) +
                     QStringList{"mousedown", QString::number(button)})) {
            return false;
        }
        frames(3);
        for (int step = 1; step <= 4; ++step) {
            if (!test::runXdotool(QStringList{"mousemove"} + at(from + (to - from) * step / 4))) {
                return false;
            }
            frames(3);
        }
        const bool up = test::runXdotool({"mouseup", QString::number(button)});
        frames(3);
        return up;
    }
    QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
    void screenshot(const std::string& name) {
        for (const char* theme : {"Light", "Dark"}) {
            app->themeManager().setCurrentTheme(theme);
            frames(2);
            const fs::path folder = test::testOutputDir("ui/viewport-panels");
            const std::string lower = theme == std::string("Light") ? "light" : "dark";
            EXPECT_TRUE(
                screen().save(QString::fromStdString((folder / (name + "-" + lower + ".png")).string())));
        }
        app->themeManager().setCurrentTheme("Light");
    }

    std::unique_ptr<AuxiliaryWindowView> window;
    AuxRenderTargetWidget* view = nullptr;
    entt::entity box = entt::null;
};

TEST_F(AuxWindow, ANewUserPansZoomsAndDragsTheBoxInTheTopView) {
    const QPoint centre(view->width() / 2, view->height() / 2);
    const QRect viewOnScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QImage before = screen().copy(viewOnScreen);

    // Middle-button drag: the view follows the cursor, the point under it stays under it. The
    // engine spans the extent across the view's longer side.
    const float unitsPerPixel = 8.0f / float(std::max(view->width(), view->height()));
    const glm::vec3 cameraStart = cameraPosition();
    ASSERT_TRUE(dragWith(2, centre, centre + QPoint(120, 0)));
    frames(20);
    EXPECT_NEAR(glm::distance(cameraPosition(), cameraStart), 120.0f * unitsPerPixel, unitsPerPixel);
    EXPECT_NEAR(cameraPosition().y, cameraStart.y, 1e-3);
    const QImage panned = screen().copy(viewOnScreen);
    EXPECT_NE(before, panned) << "the picture moved with the pan";
    EXPECT_NEAR(auxPictureShift(before, panned), 120, 2) << "the picture moved as far as the cursor";

    // The wheel zooms in: a smaller extent.
    const float extent = ortho().size().x;
    ASSERT_TRUE(test::runXdotool(QStringList{"mousemove"} + at(centre) + QStringList{"click", "4"}));
    // Every event of the notch is in before the drag starts.
    frames(30);
    EXPECT_LT(ortho().size().x, extent);

    // A handle of the selected box, found where the target shows one.
    std::optional<QPoint> handlePoint;
    for (int y = 10; y < view->height() && !handlePoint; y += 4) {
        for (int x = 10; x < view->width() && !handlePoint; x += 4) {
            const QPoint pixel = view->targetPixel(QPoint(x, y));
            const std::optional<dawn::PickResult> pick =
                view->renderTarget()->handleAt(std::uint32_t(pixel.x()), std::uint32_t(pixel.y()));
            const std::uint32_t handle = pick ? pick->handle.value_or(0) : 0;
            if (handle == 1 || handle == 3 || (handle >= 5 && handle <= 8)) {
                handlePoint = QPoint(x, y);
            }
        }
    }
    ASSERT_TRUE(handlePoint) << "the selected box shows its manipulator in the top view";
    const QPoint handlePixel = view->targetPixel(*handlePoint);
    const std::uint32_t handle =
        view->renderTarget()
            ->handleAt(std::uint32_t(handlePixel.x()), std::uint32_t(handlePixel.y()))
            ->handle.value_or(0);
    const glm::vec3 boxStart = dawn::SceneGraphItem(box, &doc()).position();
    const glm::vec2 sizeBefore = ortho().size();
    const glm::vec2 clipBefore = ortho().clipRange();
    doc().commandStack().clear();
    {
        // xdotool is slower than the merge window: the clock stands still while the hand moves.
        const foundation::ScopedClockOverride still([] { return std::int64_t(1'000'000'000'000); });
        ASSERT_TRUE(dragWith(1, *handlePoint, *handlePoint + QPoint(60, 40)));
    }
    const glm::vec3 moved = dawn::SceneGraphItem(box, &doc()).position();
    EXPECT_GT(glm::distance(moved, boxStart), 0.1f);
    {
        // The box follows the cursor, 60 pixels right and 40 down in the view's plane, along the
        // world axes its handle takes (X alone, Z alone, or both for the free handles).
        const float zoomed = sizeBefore.x / float(std::max(view->width(), view->height()));
        const dawn::TargetedTransform& cam = dawn::Camera(ortho().entity(), &doc()).transform();
        const glm::vec3 cursor = 60.0f * zoomed * cam.axisX() - 40.0f * zoomed * cam.axisY();
        const glm::vec3 taken = handle == 1   ? glm::vec3(1, 0, 0)
                                : handle == 3 ? glm::vec3(0, 0, 1)
                                              : glm::vec3(1, 0, 1);
        EXPECT_NEAR(moved.x - boxStart.x, taken.x * cursor.x, zoomed) << "handle " << handle;
        EXPECT_NEAR(moved.z - boxStart.z, taken.z * cursor.z, zoomed) << "handle " << handle;
    }
    EXPECT_NEAR(moved.y, boxStart.y, 1e-4) << "the box stays in the top view's plane";
    EXPECT_EQ(ortho().size(), sizeBefore);
    EXPECT_EQ(ortho().clipRange(), clipBefore);
    EXPECT_EQ(doc().commandStack().index(), 1u);
    frames(10);
    screenshot("auxiliary-window-real-input");
    doc().undo();
    doc().commandStack().processRequests();
    const glm::vec3 undone = dawn::SceneGraphItem(box, &doc()).position();
    EXPECT_NEAR(undone.x, boxStart.x, 1e-4);
    EXPECT_NEAR(undone.z, boxStart.z, 1e-4);
}

} // namespace
} // namespace quorin::dusk
