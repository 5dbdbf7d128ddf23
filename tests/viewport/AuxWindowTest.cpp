// The auxiliary window as a new user meets it: the program's own System and rendering engine on
// this program's own X server, the default document plus a box, the real mouse driven with
// xdotool. A middle-button drag pans the top view, the wheel zooms it, and dragging a handle of the
// selected box moves the box in the view's plane as one undo step; the screen's pixels are read
// back before and after, and the whole screen is kept as a picture.
#include "dusk/app/AppController.h"
#include "dusk/app/SelectionController.h"
#include "dusk/viewport/AuxRenderTargetWidget.h"
#include "dusk/viewport/AuxiliaryWindowView.h"

#include "api/Auxiliary.h"
#include "api/Camera.h"
#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"
#include "api/OrthoCamera.h"
#include "api/SceneGraphItem.h"
#include "asset/AssetLibrary.h"
#include "document/ImporterDescriptor.h"
#include "document/SelectionManager.h"
#include "engine/Engine.h"
#include "render/RenderEngine.h"
#include "render/RenderTarget.h"

#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"

#include "viewport/support/LiveViewTest.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <fstream>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;
using View = dawn::AuxiliaryCamera;

// A 2 x 2 x 2 box standing on the ground.
const char* const kBox = R"(v -1 0 -1
v 1 0 -1
v 1 2 -1
v -1 2 -1
v -1 0 1
v 1 0 1
v 1 2 1
v -1 2 1
f 1 4 3
f 1 3 2
f 5 6 7
f 5 7 8
f 1 5 8
f 1 8 4
f 2 3 7
f 2 7 6
f 4 8 7
f 4 7 3
f 1 2 6
f 1 6 5
)";

class AuxWindow : public LiveViewTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startApp());
        settle();
        placeBox();

        window = std::make_unique<AuxiliaryWindowView>(app.get());
        window->setWindowTitle("aux-window-test");
        window->setViewVisible(true);
        window->setGeometry(100, 100, 900, 700);
        ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "aux-window-test"}));
        view = window->renderTargetWidget();
        drivenView = view;
        ASSERT_TRUE(runUntil([this] {
            const dawn::RenderTarget::Size size = view->renderTarget()->size();
            return size.x == std::uint32_t(view->width()) && size.y == std::uint32_t(view->height());
        }));
        doc().auxiliary().setCurrentCamera(View::Top);
        static_cast<void>(document().selectionManager().select({box}, std::uint64_t(SelectionController::SceneGraphContext),
                                             dawn::SelectionManager::Replace));
        app->selectionController().select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{box});
        window->focusOnSelection();
        dawn::OrthoCamera(ortho()).setSize(glm::vec2(8.0f, 8.0f));
        frames(40);
        doc().commandStack().clear();
    }
    void TearDown() override {
        window.reset();
        LiveViewTest::TearDown();
    }

    dawn::Document& doc() { return app->document(); }
    dawn::Document& document() { return app->document(); }
    dawn::OrthoCamera ortho() { return doc().auxiliary().camera(doc().auxiliary().currentCamera()); }
    glm::vec3 cameraPosition() { return dawn::Camera(ortho().entity(), &doc()).transform().position(); }

    void placeBox() {
        const fs::path obj = files.path() / "box.obj";
        std::ofstream(obj) << kBox;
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
        // The import places its objects itself; else the test places the box.
        if (instanceShowing(definition) == entt::null) {
            doc().instantiate(definition, {0, 0, 0}, entt::null);
            settle();
        }
        box = instanceShowing(definition);
        ASSERT_NE(box, entt::null);
    }

    // Presses `button` at `from`, moves in steps to `to` with frames between, and releases.
    bool dragWith(int button, const QPoint& from, const QPoint& to) {
        if (!xdotool(QStringList{"mousemove"} + at(from) + QStringList{"mousedown", QString::number(button)})) {
            return false;
        }
        frames(3);
        for (int step = 1; step <= 4; ++step) {
            if (!xdotool(QStringList{"mousemove"} + at(from + (to - from) * step / 4))) {
                return false;
            }
            frames(3);
        }
        const bool up = xdotool({"mouseup", QString::number(button)});
        frames(3);
        return up;
    }
    QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
    std::unique_ptr<AuxiliaryWindowView> window;
    AuxRenderTargetWidget* view = nullptr;
    entt::entity box = entt::null;
};

TEST_F(AuxWindow, ANewUserPansZoomsAndDragsTheBoxInTheTopView) {
    const QPoint centre(view->width() / 2, view->height() / 2);
    const QRect viewOnScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QImage before = screen().copy(viewOnScreen);

    // Middle-button drag: the view follows the cursor.
    const glm::vec3 cameraStart = cameraPosition();
    ASSERT_TRUE(dragWith(2, centre, centre + QPoint(120, 0)));
    frames(20);
    EXPECT_GT(glm::distance(cameraPosition(), cameraStart), 0.5f);
    EXPECT_NEAR(cameraPosition().y, cameraStart.y, 1e-3);
    const QImage panned = screen().copy(viewOnScreen);
    EXPECT_NE(before, panned) << "the picture moved with the pan";

    // The wheel zooms in: a smaller extent.
    const float extent = ortho().size().x;
    ASSERT_TRUE(xdotool(QStringList{"mousemove"} + at(centre) + QStringList{"click", "4"}));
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
    EXPECT_NEAR(moved.y, boxStart.y, 1e-4) << "the box stays in the top view's plane";
    EXPECT_EQ(ortho().size(), sizeBefore);
    EXPECT_EQ(ortho().clipRange(), clipBefore);
    EXPECT_EQ(doc().commandStack().index(), 1u);
    frames(10);
    screenshot("viewport-panels", "auxiliary-window-real-input");
    doc().undo();
    doc().commandStack().processRequests();
    const glm::vec3 undone = dawn::SceneGraphItem(box, &doc()).position();
    EXPECT_NEAR(undone.x, boxStart.x, 1e-4);
    EXPECT_NEAR(undone.z, boxStart.z, 1e-4);
}

} // namespace
} // namespace quorin::dusk
