// The auxiliary view's per-tick input over scripted ticks: the widget on this program's own X
// server, the shell over a System in temporary folders whose render engine is the windows tests'
// recording one, giving the view a target whose handle under the cursor the test chooses. The
// command stack's clock moves only as a test moves it: by a slow machine's tick for the drags
// that must stay one undo step however slow their ticks.
#include "dusk/core/SelectionController.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/viewport/AuxRenderTargetWidget.h"

#include "api/Auxiliary.h"
#include "api/Camera.h"
#include "api/OrthoCamera.h"
#include "api/SceneGraphItem.h"
#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "document/SelectionManager.h"
#include "render/RenderTarget.h"
#include "system/SystemImpl.h"

#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"

#include "support/TempDir.h"
#include "windows/support/TestRenderEngine.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTimerEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;
using View = dawn::AuxiliaryCamera;

// An auxiliary target that draws nothing: every pixel shows the handle the test names.
class ScriptedTarget final : public dawn::AuxRenderTarget {
public:
    bool resize(const Size& size) override {
        const bool changed = size != m_size;
        m_size = size;
        return changed;
    }
    [[nodiscard]] Size size() const override { return m_size; }
    [[nodiscard]] std::uint32_t textureHandle() const override { return 0; }
    [[nodiscard]] std::optional<dawn::PickResult> pickAt(std::uint32_t, std::uint32_t, entt::entity) override {
        return std::nullopt;
    }
    [[nodiscard]] std::optional<dawn::PickResult> handleAt(std::uint32_t, std::uint32_t) override {
        if (handle == 0) {
            return std::nullopt;
        }
        dawn::PickResult pick;
        pick.handle = handle;
        return pick;
    }
    [[nodiscard]] std::optional<dawn::ViewRay> rayAt(std::uint32_t, std::uint32_t) override { return std::nullopt; }

    std::uint32_t handle = 0;

private:
    Size m_size{0, 0};
};

constexpr float kTick = 0.016f;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

class AuxView : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox").clear();
        app = std::make_unique<AppController>(nullptr, QStringList{"solvanenox"}, nullptr, [this](const fs::path&) {
            return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path(),
                                                      &test::EngineWithTestRenderEngine::make);
        });
        app->systemController().stop();
        static_cast<void>(app->engine().initialize());
        engine().setAuxRenderTarget(target);
        view = std::make_unique<AuxRenderTargetWidget>(app.get());
        view->resize(kWidth, kHeight);
        view->show();
        QApplication::processEvents();
        item = doc().createArchetype(Type::LightInstance);
        dawn::SceneGraphItem(item, &doc()).setPosition(glm::vec3(1.0f, 2.0f, 3.0f));
        ASSERT_TRUE(doc().selectionManager()
                        .select({item}, std::uint64_t(SelectionController::SceneGraphContext),
                                dawn::SelectionManager::Replace)
                        .has_value());
        app->selectionController().select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{item});
        doc().commandStack().clear();
    }
    void TearDown() override {
        view.reset();
        app.reset();
    }

    test::TestRenderEngine& engine() { return static_cast<test::TestRenderEngine&>(app->renderEngine()); }
    dawn::Document& doc() { return app->document(); }
    dawn::OrthoCamera ortho() { return doc().auxiliary().camera(doc().auxiliary().currentCamera()); }
    dawn::Camera camera() { return dawn::Camera(ortho().entity(), &doc()); }
    glm::vec3 position() { return dawn::SceneGraphItem(item, &doc()).position(); }

    // One engine tick of the view, `tickNanoseconds` long on the command stack's clock.
    void tick() {
        now += tickNanoseconds;
        view->tick(kTick);
    }
    void moveTo(QPoint p) {
        InputState& input = view->inputState();
        input.moveAxis(InputAxis::CursorX, float(p.x()));
        input.moveAxis(InputAxis::CursorY, float(p.y()));
    }
    void press(Qt::MouseButton button, QPoint p) {
        InputState& input = view->inputState();
        input.buttonPressed(button);
        input.setAxis(InputAxis::CursorX, float(p.x()));
        input.setAxis(InputAxis::CursorY, float(p.y()));
        tick();
    }
    void release(Qt::MouseButton button) {
        view->inputState().buttonReleased(button);
        tick();
    }
    // A drag of `button` from `from` by `by` in three steps, one tick each.
    void drag(Qt::MouseButton button, QPoint from, QPoint by) {
        press(button, from);
        for (int step = 1; step <= 3; ++step) {
            moveTo(from + by * step / 3);
            tick();
        }
    }
    void wheel(float degrees) {
        InputState& input = view->inputState();
        input.setAxisValue(InputAxis::Wheel, degrees, 0.0f);
        tick();
        input.removeAxis(InputAxis::Wheel);
    }
    // `count` wheel events of `degrees` each, as the window system hands them to the view, all
    // before the next tick.
    void notches(float degrees, int count) {
        for (int i = 0; i < count; ++i) {
            const QPointF at(200, 150);
            QWheelEvent event(at, QPointF(view->mapToGlobal(at.toPoint())), QPoint(),
                              QPoint(0, int(degrees * 8.0f)), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(view.get(), &event);
        }
        tick();
    }
    // The view-plane offset of a cursor move of `by` logical pixels at extent `extent`: the
    // engine spans the extent across the window's longer side, and what is dragged stays under
    // the cursor.
    glm::vec3 offset(QPoint by, float extent) {
        const dawn::TargetedTransform& cam = camera().transform();
        const float a = float(by.x()) * auxUnitsPerPixel(extent);
        const float b = -float(by.y()) * auxUnitsPerPixel(extent);
        return a * cam.axisX() + b * cam.axisY();
    }
    static float auxUnitsPerPixel(float extent) { return extent / float(std::max(kWidth, kHeight)); }

    std::int64_t now = 1'000'000'000'000;
    std::int64_t tickNanoseconds = 0;
    foundation::ScopedClockOverride clock{[this] { return now; }};
    // A tick of a machine at heavy load.
    static constexpr std::int64_t kSlowTick = 1'500'000'000;
    test::TempDir data;
    test::TempDir temporary;
    std::shared_ptr<ScriptedTarget> target = std::make_shared<ScriptedTarget>();
    std::unique_ptr<AppController> app;
    std::unique_ptr<AuxRenderTargetWidget> view;
    entt::entity item = entt::null;
};

void expectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

TEST_F(AuxView, HandleDragsMoveTheItemInTheViewPlaneAsOneUndoStep) {
    struct Case {
        const char* name;
        View view;
        std::uint32_t handle;
        // Which components of the view-plane offset the item takes; none for a handle that does
        // nothing here.
        glm::vec3 taken;
    };
    const Case cases[] = {
        {"top view, X handle", View::Top, 1, {1, 0, 0}},
        {"top view, Z handle", View::Top, 3, {0, 0, 1}},
        {"top view, free handle", View::Top, 7, {1, 1, 1}},
        // The handle that points at the viewer moves in the view's plane in every view.
        {"top view, Y handle end-on", View::Top, 2, {1, 1, 1}},
        {"bottom view, Y handle end-on", View::Bottom, 2, {1, 1, 1}},
        {"front view, X handle end-on", View::Front, 1, {1, 1, 1}},
        {"back view, X handle end-on", View::Back, 1, {1, 1, 1}},
        {"left view, Z handle end-on", View::Left, 3, {1, 1, 1}},
        {"right view, Z handle end-on", View::Right, 3, {1, 1, 1}},
        {"scale handle", View::Top, 4, {0, 0, 0}},
        {"turn handle", View::Front, 9, {0, 0, 0}},
    };
    // Each tick of the drags takes a slow machine's time: each drag is still one undo step.
    tickNanoseconds = kSlowTick;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().auxiliary().setCurrentCamera(c.view);
        ortho().setSize(glm::vec2(10.0f, 10.0f));
        doc().commandStack().clear();
        const glm::vec3 start = position();
        const glm::vec3 cameraStart = camera().transform().position();
        target->handle = c.handle;
        const QPoint by(60, -45);
        drag(Qt::LeftButton, QPoint(200, 150), by);
        // The item follows the cursor from the press.
        const glm::vec3 expected = start + c.taken * offset(by, 10.0f);
        expectNear(position(), expected);
        // Never a jump along the view's depth.
        release(Qt::LeftButton);
        expectNear(camera().transform().position(), cameraStart);
        if (c.taken != glm::vec3(0.0f)) {
            EXPECT_EQ(doc().commandStack().index(), 1u);
            doc().undo();
            doc().commandStack().processRequests();
        }
        expectNear(position(), start);
    }
}

TEST_F(AuxView, MiddleDragPansAtTheCursorsSpeedWithTheMoveCursor) {
    struct Case {
        float extent;
        QPoint by;
        bool mainCameraLocked; // the main camera's lock does not hold the 2D view's own camera
    };
    // 1.9 units: the whole extent counts, not its integer part.
    const Case cases[] = {{1.9f, {40, 0}, false}, {10.0f, {-30, 20}, true}, {0.5f * 1000.0f, {10, 10}, false}};
    doc().auxiliary().setCurrentCamera(View::Front);
    std::optional<dawn::Camera> mainCamera = doc().currentCamera();
    ASSERT_TRUE(mainCamera);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extent);
        static_cast<void>(mainCamera->setLocked(c.mainCameraLocked));
        ASSERT_EQ(mainCamera->isLocked(), c.mainCameraLocked);
        ortho().setSize(glm::vec2(c.extent, c.extent));
        doc().commandStack().clear();
        const dawn::TargetedTransform start = camera().transform();
        // Each tick takes a slow machine's time.
        tickNanoseconds = kSlowTick;
        drag(Qt::MiddleButton, QPoint(100, 100), c.by);
        EXPECT_EQ(view->cursorShape(), CursorShape::Move);
        // The camera moves against the cursor: the point under it stays under it.
        const float perPixel = auxUnitsPerPixel(c.extent);
        const glm::vec3 expected = start.position() - float(c.by.x()) * perPixel * start.axisX() +
                                   float(c.by.y()) * perPixel * start.axisY();
        expectNear(camera().transform().position(), expected);
        release(Qt::MiddleButton);
        tickNanoseconds = 0;
        EXPECT_EQ(view->cursorShape(), CursorShape::Arrow);
        expectNear(position(), glm::vec3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(doc().commandStack().index(), 1u) << "the pan is one undo step";
        doc().undo();
        doc().commandStack().processRequests();
        expectNear(camera().transform().position(), start.position());
    }
}

// A wheel notch during a middle-drag pan zooms and does not move the view: the wheel event is
// not cursor motion.
TEST_F(AuxView, AWheelNotchDuringAPanZoomsWithoutMovingTheView) {
    doc().auxiliary().setCurrentCamera(View::Front);
    ortho().setSize(glm::vec2(10.0f, 10.0f));
    const QPoint from(100, 100);
    const QPoint by(40, -20);
    drag(Qt::MiddleButton, from, by);
    const glm::vec3 panned = camera().transform().position();
    for (const int angle : {120, 0}) {
        SCOPED_TRACE(angle);
        const QPointF at(from + by);
        QWheelEvent notch(at, QPointF(view->mapToGlobal(from + by)), QPoint(), QPoint(0, angle),
                          Qt::MiddleButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &notch);
        tick();
        expectNear(camera().transform().position(), panned);
    }
    EXPECT_EQ(ortho().size(), glm::vec2(8.5f, 8.5f)) << "the notch of 15 degrees zooms";
    // The pan goes on from where the cursor is.
    moveTo(from + by + QPoint(10, 0));
    tick();
    const float perPixel = auxUnitsPerPixel(10.0f);
    const dawn::TargetedTransform& cam = camera().transform();
    EXPECT_GT(glm::distance(cam.position(), panned), 0.0f);
    EXPECT_LT(glm::distance(cam.position(), panned), 11.0f * perPixel) << "a step of ten pixels, no jump";
    EXPECT_NEAR(glm::distance(cam.position(), panned), 10.0f * auxUnitsPerPixel(8.5f), 1e-4f)
        << "ten pixels at the new extent: the pan so far stays where it was";
    release(Qt::MiddleButton);
}

// A pan and a handle drag follow the whole cursor motion however the events fall into ticks:
// the motion that arrives before the tick that sees the press, or with the release, counts as
// any other.
TEST_F(AuxView, DragsKeepTheMotionThatComesWithTheirPressAndTheirRelease) {
    enum Step { Press, Move, Release, Tick };
    const QPoint from(200, 150);
    const QPoint by(60, -45);
    const std::vector<std::pair<Step, QPoint>> groupings[] = {
        {{Press, from},
         {Move, from + by / 3},
         {Tick, {}},
         {Move, from + by * 2 / 3},
         {Tick, {}},
         {Move, from + by},
         {Tick, {}},
         {Release, from + by},
         {Tick, {}},
         {Tick, {}}},
        {{Press, from},
         {Tick, {}},
         {Move, from + by / 3},
         {Tick, {}},
         {Move, from + by * 2 / 3},
         {Tick, {}},
         {Move, from + by},
         {Release, from + by},
         {Tick, {}},
         {Tick, {}}},
        {{Press, from},
         {Move, from + by / 3},
         {Move, from + by},
         {Release, from + by},
         {Tick, {}},
         {Tick, {}},
         {Tick, {}}},
    };
    doc().auxiliary().setCurrentCamera(View::Top);
    ortho().setSize(glm::vec2(10.0f, 10.0f));
    for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::LeftButton}) {
        for (std::size_t grouping = 0; grouping < std::size(groupings); ++grouping) {
            SCOPED_TRACE(testing::Message() << "button " << int(button) << ", grouping " << grouping);
            const glm::vec3 itemStart = position();
            const dawn::TargetedTransform cameraStart = camera().transform();
            // The free-move handle under the cursor for the left button; the middle one pans.
            target->handle = button == Qt::LeftButton ? 7 : 0;
            for (const auto& [step, at] : groupings[grouping]) {
                const QEvent::Type type = step == Press     ? QEvent::MouseButtonPress
                                          : step == Release ? QEvent::MouseButtonRelease
                                                            : QEvent::MouseMove;
                if (step == Tick) {
                    tick();
                    continue;
                }
                const Qt::MouseButtons held = step == Release ? Qt::NoButton : Qt::MouseButtons(button);
                QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held,
                                  Qt::NoModifier);
                QApplication::sendEvent(view.get(), &event);
            }
            if (button == Qt::LeftButton) {
                expectNear(position(), itemStart + offset(by, 10.0f));
                expectNear(camera().transform().position(), cameraStart.position());
            } else {
                const float perPixel = auxUnitsPerPixel(10.0f);
                expectNear(camera().transform().position(),
                           cameraStart.position() - float(by.x()) * perPixel * cameraStart.axisX() +
                               float(by.y()) * perPixel * cameraStart.axisY());
                expectNear(position(), itemStart);
            }
        }
    }
}

TEST_F(AuxView, TheWheelZoomsWithinTheExtentsLimits) {
    struct Case {
        float extent;
        bool control;
        float degrees;
        float expected;
    };
    const Case cases[] = {
        {10.0f, false, 15.0f, 8.5f},  {10.0f, false, -15.0f, 11.5f}, {30.0f, true, 15.0f, 15.0f},
        {2.0f, false, 150.0f, 1.0f},  {999.0f, false, -150.0f, 1000.0f}, {20.0f, true, 30.0f, 1.0f},
    };
    doc().auxiliary().setCurrentCamera(View::Top);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ortho().setSize(glm::vec2(c.extent, c.extent));
        if (c.control) {
            view->inputState().keyPressed(Qt::Key_Control);
        }
        wheel(c.degrees);
        EXPECT_EQ(ortho().size(), glm::vec2(c.expected, c.expected));
        if (c.control) {
            view->inputState().keyReleased(Qt::Key_Control);
            tick();
            tick();
        }
    }

    // Quick notches, all before the next tick: every one zooms.
    const struct {
        float degrees;
        int count;
        float expected;
    } quick[] = {{15.0f, 3, 5.5f}, {-15.0f, 2, 13.0f}, {15.0f, 1, 8.5f}};
    for (const auto& q : quick) {
        SCOPED_TRACE(q.count);
        ortho().setSize(glm::vec2(10.0f, 10.0f));
        notches(q.degrees, q.count);
        EXPECT_FLOAT_EQ(ortho().size().x, q.expected);
        tick();
        EXPECT_FLOAT_EQ(ortho().size().x, q.expected) << "each notch zooms once";
    }
}

TEST_F(AuxView, ControlGreysTheTargetHandlesUntilReleased) {
    const std::size_t before = engine().gizmoColors().size();
    view->inputState().keyPressed(Qt::Key_Control);
    tick();
    EXPECT_TRUE(view->targetMode());
    ASSERT_EQ(engine().gizmoColors().size(), before + 2);
    for (std::size_t i = before; i < before + 2; ++i) {
        const auto& color = engine().gizmoColors()[i];
        EXPECT_EQ(color.slot, 1u);
        EXPECT_EQ(color.color, glm::vec4(0.2f, 0.2f, 0.2f, 0.5f));
    }
    EXPECT_EQ(engine().gizmoColors()[before].handle, 11u);
    EXPECT_EQ(engine().gizmoColors()[before + 1].handle, 12u);
    tick();
    view->inputState().keyReleased(Qt::Key_Control);
    tick();
    EXPECT_FALSE(view->targetMode());
    ASSERT_EQ(engine().gizmoColors().size(), before + 4);
    EXPECT_EQ(engine().gizmoColors().back().color, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(AuxView, ALeftPressOffTheHandlesNeitherPansNorMoves) {
    doc().auxiliary().setCurrentCamera(View::Top);
    const glm::vec3 cameraStart = camera().transform().position();
    target->handle = 0;
    drag(Qt::LeftButton, QPoint(200, 150), QPoint(50, 50));
    release(Qt::LeftButton);
    expectNear(camera().transform().position(), cameraStart);
    expectNear(position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(doc().commandStack().index(), 0u);
}

} // namespace
} // namespace quorin::dusk
