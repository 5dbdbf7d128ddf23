// The main view's camera drags however the ticks fall: the widget on this program's own X server,
// the shell over a System in temporary folders whose render engine is the windows tests'
// recording one, given a real-time target that shows the document's camera at once and hits the
// same point under every pixel. Mouse events reach the view through its own handlers (sent
// events, or real ones from xdotool) while the test holds the tick back, so that the motion of a
// drag arrives in the tick of its press, of its release, or of a wheel notch.
#include "dusk/core/Settings.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/EditMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/WindowMenuController.h"
#include "dusk/viewport/ArtRenderTargetWidget.h"
#include "dusk/viewport/ViewTransforms.h"

#include "api/Camera.h"
#include "document/Document.h"
#include "render/RenderTarget.h"
#include "render/RenderWindow.h"

#include "noon/widgets/Action.h"

#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"

#include "support/Xdotool.h"
#include "viewport/support/WheelCounter.h"
#include "windows/support/ShellFixture.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::dusk {
namespace {

using test::runXdotool;

// A real-time target that draws nothing: it shows the document's current camera without easing,
// and every pixel hits `pivot`. The pixels picked are recorded.
class HitEverywhereTarget final : public dawn::ArtRenderTarget {
public:
    void show(dawn::Document& document) { m_document = &document; }

    bool resize(const Size& size) override {
        const bool changed = size != m_size;
        m_size = size;
        return changed;
    }
    [[nodiscard]] Size size() const override { return m_size; }
    [[nodiscard]] std::uint32_t textureHandle() const override { return 0; }
    [[nodiscard]] std::optional<dawn::PickResult> pickAt(std::uint32_t x, std::uint32_t y,
                                                         entt::entity) override {
        picks.emplace_back(x, y);
        dawn::PickResult hit;
        hit.position = pivot;
        hit.normal = {0.0f, 1.0f, 0.0f};
        return hit;
    }
    [[nodiscard]] std::optional<dawn::PickResult> handleAt(std::uint32_t, std::uint32_t) override {
        return std::nullopt;
    }
    [[nodiscard]] std::optional<dawn::ViewRay> rayAt(std::uint32_t, std::uint32_t) override {
        return dawn::ViewRay{camera().position(), glm::normalize(pivot - camera().position())};
    }
    [[nodiscard]] dawn::TargetedTransform camera() const override {
        return m_document->currentCamera()->transform();
    }
    [[nodiscard]] double fieldOfView() const override { return kFieldOfView; }
    [[nodiscard]] std::optional<glm::vec3> optionalPoint() const override { return std::nullopt; }
    [[nodiscard]] const dawn::CameraState& cameraState() const override { return m_state; }

    static constexpr double kFieldOfView = 60.0;
    glm::vec3 pivot{0.0f};
    std::vector<glm::uvec2> picks;

private:
    dawn::Document* m_document = nullptr;
    Size m_size{0, 0};
    dawn::CameraState m_state;
};

constexpr float kDragTick = 0.016f;

class ViewDrags : public test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The test's own window stands alone on the screen.
        app->menuBarManager()->windowMenuController()->hideWelcomeWindowAction()->trigger();
        target->show(app->document());
        renderEngine().setArtRenderTarget(target);
        ASSERT_TRUE(app->document().currentCamera());

        window = std::make_unique<QWidget>();
        window->setWindowTitle("view-drags-test");
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ArtRenderTargetWidget(app.get(), window.get());
        layout->addWidget(view);
        window->setGeometry(100, 100, 800, 650);
        window->show();
        ASSERT_TRUE(runXdotool({"search", "--sync", "--onlyvisible", "--name", "view-drags-test"}));
        ASSERT_TRUE(processUntil([this] { return view->renderWindow().size().width == 800; }));
        viewTick();
        aim({4.0f, 3.0f, 6.0f});
    }
    void TearDown() override {
        window.reset();
        ShellFixture::TearDown();
    }

    dawn::Camera camera() { return *app->document().currentCamera(); }
    GeneralSettings& general() { return app->settings().generalSettings(); }
    glm::uvec2 windowSize() const {
        const dawn::RenderWindow::Size size = view->renderWindow().size();
        return {size.width, size.height};
    }
    void viewTick() { view->tick(kDragTick); }

    // The camera at `eye`, looking at the pivot.
    void aim(const glm::vec3& eye) {
        dawn::TargetedTransform placed = camera().transform();
        placed.setPosition(eye);
        placed.updateMatrix();
        placed.setTarget(target->pivot);
        placed.updateMatrix();
        static_cast<void>(camera().setTransform(placed));
    }

    // Events as the window system hands them to the view, with no tick between them.
    void mouse(QEvent::Type type, Qt::MouseButton button, const QPoint& at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    void notch(const QPoint& at, Qt::MouseButton held) {
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, 120), held,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    // Runs the event loop, without a tick, until `done` or a deadline.
    static bool processUntil(const std::function<bool()>& done, int seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // A widget point on the screen, for xdotool.
    QStringList at(const QPoint& point) const {
        const QPoint global = view->mapToGlobal(point);
        return {QString::number(global.x()), QString::number(global.y())};
    }
    // Real events from xdotool, the tick held back until the view has recorded them all.
    void xdotool(const QStringList& arguments, Qt::MouseButton button, KeyState recorded,
                 const QPoint& cursor) {
        ASSERT_TRUE(runXdotool(arguments));
        ASSERT_TRUE(processUntil([&] {
            return view->inputState().buttonState(button) == recorded &&
                   view->inputState().cursorPosition() == cursor;
        })) << "the events reach the view";
    }
    bool selectToolChecked() const {
        const QList<noon::Action*>& modes = app->menuBarManager()->editMenuController()->actionModeActions();
        return !modes.isEmpty() && modes.front()->isChecked();
    }

    // The camera that the whole drag of `motion` gives with `button` from `start`.
    dawn::TargetedTransform dragged(Qt::MouseButton button, const dawn::TargetedTransform& start,
                                    const glm::vec2& motion) const {
        if (button == Qt::MiddleButton) {
            return view::panTransform(start, target->pivot, motion, windowSize(),
                                      HitEverywhereTarget::kFieldOfView);
        }
        return view::orbitTransform(start, motion, windowSize());
    }
    void expectCamera(const dawn::TargetedTransform& expected) {
        const dawn::TargetedTransform& actual = camera().transform();
        EXPECT_LT(glm::distance(actual.position(), expected.position()), 1e-4f)
            << "at " << actual.position().x << ", " << actual.position().y << ", " << actual.position().z
            << " instead of " << expected.position().x << ", " << expected.position().y << ", "
            << expected.position().z;
        EXPECT_LT(glm::distance(actual.axisX(), expected.axisX()), 1e-4f)
            << "turned as the whole motion turns it";
        EXPECT_LT(glm::distance(actual.axisZ(), expected.axisZ()), 1e-4f)
            << "turned as the whole motion turns it";
    }

    // The command stack's clock stands still: the drags of a test merge as they would within the
    // merge window, and nothing depends on the machine's speed.
    std::int64_t now = 1'000'000'000'000;
    foundation::ScopedClockOverride clock{[this] {
        return now;
    }};
    std::shared_ptr<HitEverywhereTarget> target = std::make_shared<HitEverywhereTarget>();
    std::unique_ptr<QWidget> window;
    ArtRenderTargetWidget* view = nullptr;
};

// A middle drag pans and a right drag orbits by the whole cursor motion, however the events fall
// into ticks: the motion in the tick of the press, of the release or of a wheel notch counts as
// any other. The pivot is picked where the button went down, and the temporary mode ends with
// the button.
TEST_F(ViewDrags, EveryTickGroupingOfADragMovesTheCameraByTheWholeMotion) {
    enum Step { Press, Move, Release, Notch, Tick };
    struct Event {
        Step step;
        QPoint at;
    };
    const QPoint from(300, 300);
    const QPoint to(380, 340);
    const std::vector<Event> steps[] = {
        // A tick between every two events.
        {{Press, from},
         {Tick, {}},
         {Move, {320, 310}},
         {Tick, {}},
         {Move, {350, 330}},
         {Tick, {}},
         {Move, to},
         {Tick, {}},
         {Release, to},
         {Tick, {}},
         {Tick, {}}},
        // The first motion arrives before the tick that sees the press.
        {{Press, from},
         {Move, {320, 310}},
         {Tick, {}},
         {Move, {350, 330}},
         {Tick, {}},
         {Move, to},
         {Tick, {}},
         {Release, to},
         {Tick, {}},
         {Tick, {}}},
        // The last motion arrives with the release.
        {{Press, from},
         {Tick, {}},
         {Move, {320, 310}},
         {Tick, {}},
         {Move, {350, 330}},
         {Tick, {}},
         {Move, to},
         {Release, to},
         {Tick, {}},
         {Tick, {}}},
        // The whole drag between two ticks.
        {{Press, from},
         {Move, {320, 310}},
         {Move, {350, 330}},
         {Move, to},
         {Release, to},
         {Tick, {}},
         {Tick, {}},
         {Tick, {}}},
        // A wheel notch in a tick of motion.
        {{Press, from},
         {Tick, {}},
         {Move, {320, 310}},
         {Tick, {}},
         {Move, {350, 330}},
         {Notch, {350, 330}},
         {Tick, {}},
         {Move, to},
         {Tick, {}},
         {Release, to},
         {Tick, {}},
         {Tick, {}}},
    };
    for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::RightButton}) {
        for (std::size_t grouping = 0; grouping < std::size(steps); ++grouping) {
            SCOPED_TRACE(testing::Message() << "button " << int(button) << ", grouping " << grouping);
            aim({4.0f, 3.0f, 6.0f});
            viewTick();
            const dawn::TargetedTransform start = camera().transform();
            target->picks.clear();
            bool zoomed = false;
            for (const Event& event : steps[grouping]) {
                switch (event.step) {
                case Press:
                    mouse(QEvent::MouseButtonPress, button, event.at);
                    break;
                case Move:
                    mouse(QEvent::MouseMove, button, event.at);
                    break;
                case Release:
                    mouse(QEvent::MouseButtonRelease, button, event.at);
                    break;
                case Notch:
                    notch(event.at, button);
                    zoomed = true;
                    break;
                case Tick:
                    viewTick();
                    break;
                }
            }
            ASSERT_FALSE(target->picks.empty());
            const QPoint pressed = view->targetPixel(from);
            EXPECT_EQ(target->picks.front(), glm::uvec2(pressed.x(), pressed.y()))
                << "the pivot is picked at the press";
            const glm::vec2 motion(float(to.x() - from.x()), float(to.y() - from.y()));
            if (zoomed) {
                // The notch came after the first step of (20, 10); the drag goes on from the
                // zoomed camera with the rest of the motion, the notch's own tick included.
                const glm::vec2 first(20.0f, 10.0f);
                const dawn::TargetedTransform notched =
                    view::wheelZoomTransform(dragged(button, start, first), target->pivot, 15.0f);
                expectCamera(dragged(button, notched, motion - first));
            } else {
                expectCamera(dragged(button, start, motion));
            }
            EXPECT_EQ(general().actionMode(), ActionMode::Rotate)
                << "the temporary mode ends with its button";
            EXPECT_TRUE(selectToolChecked());
        }
    }
}

// Real input from xdotool, the tick held back while it arrives: the press comes with the first
// motion and the release with the last. A middle drag pans and a right drag orbits by the whole
// motion, and the Select tool is back after each.
TEST_F(ViewDrags, RealDragsKeepTheMotionThatComesWithTheirPressAndTheirRelease) {
    const QPoint from(300, 300);
    const QPoint first(330, 320);
    const QPoint second(360, 330);
    const QPoint to(400, 350);
    for (const auto& [button, number] : {std::pair{Qt::MiddleButton, "2"}, std::pair{Qt::RightButton, "3"}}) {
        SCOPED_TRACE(number);
        aim({4.0f, 3.0f, 6.0f});
        viewTick();
        const dawn::TargetedTransform start = camera().transform();
        xdotool(QStringList{"mousemove"} + at(from) + QStringList{"mousedown", number, "mousemove"} +
                    at(first),
                button, KeyState::Pressed, first);
        viewTick();
        EXPECT_EQ(general().actionMode(), button == Qt::MiddleButton ? ActionMode::Pan : ActionMode::Orbit);
        xdotool(QStringList{"mousemove"} + at(second), button, KeyState::JustPressed, second);
        viewTick();
        xdotool(QStringList{"mousemove"} + at(to) + QStringList{"mouseup", number}, button,
                KeyState::Released, to);
        viewTick();
        viewTick();
        expectCamera(dragged(button, start, glm::vec2(float(to.x() - from.x()), float(to.y() - from.y()))));
        EXPECT_EQ(general().actionMode(), ActionMode::Rotate) << "the temporary mode ends with its button";
        EXPECT_TRUE(selectToolChecked()) << "the Select tool is shown again";
    }
}

// On a slow machine (a tick of 1.5 s, the test's clock moved on before each) a drag with the real
// mouse is still one undo step from its press to its release, whatever its button, and one Undo
// puts the camera back where the press found it.
TEST_F(ViewDrags, ADragOnASlowMachineIsOneUndoStep) {
    const QPoint from(300, 300);
    const QPoint steps[] = {{320, 310}, {340, 320}, {360, 330}, {380, 340}};
    foundation::CommandStack& history = app->document().commandStack();
    const auto slowTick = [this] {
        now += 1'500'000'000;
        viewTick();
    };
    for (const auto& [pressed, button] :
         {std::pair{Qt::LeftButton, "1"}, std::pair{Qt::MiddleButton, "2"}, std::pair{Qt::RightButton, "3"}}) {
        SCOPED_TRACE(button);
        aim({4.0f, 3.0f, 6.0f});
        slowTick();
        const dawn::TargetedTransform start = camera().transform();
        const std::uint64_t before = history.index();
        const auto moveTo = [&](const QStringList& arguments, const QPoint& cursor) {
            ASSERT_TRUE(runXdotool(arguments));
            ASSERT_TRUE(processUntil([&] { return view->inputState().cursorPosition() == cursor; }));
            slowTick();
        };
        moveTo(QStringList{"mousemove"} + at(from) + QStringList{"mousedown", button}, from);
        for (const QPoint& step : steps) {
            moveTo(QStringList{"mousemove"} + at(step), step);
        }
        ASSERT_TRUE(runXdotool({"mouseup", button}));
        ASSERT_TRUE(processUntil([&, pressed = pressed] {
            return view->inputState().buttonState(pressed) == KeyState::Released;
        }));
        slowTick();
        slowTick();
        EXPECT_GT(glm::distance(camera().transform().axisZ(), start.axisZ()) +
                      glm::distance(camera().transform().position(), start.position()),
                  1e-3f)
            << "the drag moved the camera";
        EXPECT_EQ(history.index(), before + 1) << "one drag, one undo step";
        app->document().undo();
        history.processRequests();
        expectCamera(start);
    }
}

// Quick notches of the real wheel, all before the next tick, each move the camera a tenth of the
// way to the point under the cursor: five notches go 1 - 0.9^5 of the way.
TEST_F(ViewDrags, EveryQuickWheelNotchMovesTheCamera) {
    const QPoint over(300, 300);
    for (const int notches : {1, 5}) {
        SCOPED_TRACE(notches);
        aim({4.0f, 3.0f, 6.0f});
        viewTick();
        const float before = glm::distance(camera().transform().position(), target->pivot);
        test::WheelCounter wheels(view);
        ASSERT_TRUE(runXdotool(QStringList{"mousemove"} + at(over) +
                               QStringList{"click", "--repeat", QString::number(notches), "--delay", "5", "4"}));
        ASSERT_TRUE(processUntil([&] { return wheels.count == notches; })) << "the notches reach the view";
        viewTick();
        const float after = glm::distance(camera().transform().position(), target->pivot);
        EXPECT_NEAR(after, before * std::pow(0.9f, float(notches)), 1e-3f);
        viewTick();
        EXPECT_NEAR(glm::distance(camera().transform().position(), target->pivot), after, 1e-5f)
            << "each notch moves once";
    }
}

// The Orbit tool of a right drag ends with the button even when no tick sees the release: the
// view loses the focus between the release and the next tick, which forgets the input.
TEST_F(ViewDrags, TheOrbitToolEndsWithItsButtonWhenAFocusLossForgetsTheRelease) {
    const QPoint from(300, 300);
    const QPoint to(380, 300);
    xdotool(QStringList{"mousemove"} + at(from) + QStringList{"mousedown", "3"}, Qt::RightButton,
            KeyState::Pressed, from);
    viewTick();
    ASSERT_EQ(general().actionMode(), ActionMode::Orbit);
    xdotool(QStringList{"mousemove"} + at(to) + QStringList{"mouseup", "3"}, Qt::RightButton,
            KeyState::Released, to);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view, &focusOut);
    viewTick();
    EXPECT_EQ(general().actionMode(), ActionMode::Rotate) << "the temporary mode ends with its button";
    EXPECT_TRUE(selectToolChecked()) << "the Select tool is shown again";

    // The next left drag turns the camera about the point under the cursor, as Select does.
    const dawn::TargetedTransform start = camera().transform();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, from);
    viewTick();
    mouse(QEvent::MouseMove, Qt::LeftButton, to);
    viewTick();
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
    viewTick();
    expectCamera(
        view::rotateAroundPointTransform(start, target->pivot, glm::vec2(80.0f, 0.0f), windowSize()));
}

} // namespace
} // namespace quorin::dusk
