// The viewport's logic without GL: the input state's life of keys, buttons and axes, the camera
// transforms of navigation, the object-drag geometry and the drag payload codec.

#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/viewport/InputState.h"
#include "dusk/viewport/ViewTransforms.h"

#include <QByteArray>
#include <QDataStream>
#include <QMimeData>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace quorin::dusk {
namespace {

using dawn::TargetedTransform;

// --- Input state --------------------------------------------------------------------------------

enum class Event { Press, Release, Tick };

struct InputCase {
    const char* name;
    std::vector<Event> events;
    // The button's state after each tick, and whether that tick's input was active.
    std::vector<KeyState> states;
    std::vector<bool> active;
};

TEST(InputStates, ButtonsMoveOneStepPerTickAndAClickBetweenTwoTicksStillShowsItsPress) {
    const InputCase cases[] = {
        {"press, hold, release",
         {Event::Press, Event::Tick, Event::Tick, Event::Tick, Event::Release, Event::Tick, Event::Tick},
         {KeyState::JustPressed, KeyState::Held, KeyState::Held, KeyState::JustReleased, KeyState::Idle},
         {true, true, false, true, true}},
        {"press and release between two ticks",
         {Event::Press, Event::Release, Event::Tick, Event::Tick, Event::Tick},
         {KeyState::JustPressed, KeyState::JustReleased, KeyState::Idle},
         {true, true, true}},
        {"a release seen, then a new press before the tick",
         {Event::Press, Event::Tick, Event::Release, Event::Press, Event::Tick, Event::Tick},
         {KeyState::JustPressed, KeyState::JustPressed, KeyState::Held},
         {true, true, true}},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputState input;
        std::vector<KeyState> states;
        std::vector<bool> active;
        for (const Event event : c.events) {
            if (event == Event::Press) {
                input.buttonPressed(Qt::LeftButton);
            } else if (event == Event::Release) {
                static_cast<void>(input.buttonReleased(Qt::LeftButton));
            } else {
                active.push_back(input.advance());
                states.push_back(input.buttonState(Qt::LeftButton));
            }
        }
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(active, c.active);
    }
}

TEST(InputStates, KeysAreActiveUntilIdleAndAxesGiveOneDeltaPerMove) {
    InputState input;
    EXPECT_EQ(input.keyState(Qt::Key_Up), KeyState::Idle) << "an absent key reads as idle";
    input.keyPressed(Qt::Key_Up);
    EXPECT_TRUE(input.advance());
    EXPECT_EQ(input.keyState(Qt::Key_Up), KeyState::JustPressed);
    EXPECT_TRUE(input.advance()) << "a held key keeps the input active";
    EXPECT_EQ(input.keyState(Qt::Key_Up), KeyState::Held);
    input.keyReleased(Qt::Key_Up);
    EXPECT_TRUE(input.advance());
    EXPECT_EQ(input.keyState(Qt::Key_Up), KeyState::JustReleased);
    EXPECT_TRUE(input.advance());
    EXPECT_FALSE(input.advance());

    input.setAxis(InputAxis::CursorX, 10.7f);
    input.setAxis(InputAxis::CursorY, -3.9f);
    EXPECT_FALSE(input.advance()) << "setting an axis is no motion";
    EXPECT_EQ(input.cursorPosition(), QPoint(10, -3)) << "truncated toward zero";
    input.moveAxis(InputAxis::CursorX, 14.7f);
    EXPECT_TRUE(input.advance());
    EXPECT_FLOAT_EQ(input.axisDelta(InputAxis::CursorX), 4.0f);
    EXPECT_FALSE(input.advance());
    EXPECT_EQ(input.axisDelta(InputAxis::CursorX), 0.0f);

    // A wheel notch as the widget records it: value = degrees, previous = 0, for one tick only.
    input.setAxisValue(InputAxis::Wheel, 15.0f, 0.0f);
    EXPECT_TRUE(input.advance());
    EXPECT_EQ(input.axisDelta(InputAxis::Wheel), 15.0f);
    EXPECT_FALSE(input.advance());
    EXPECT_EQ(input.axisDelta(InputAxis::Wheel), 0.0f);

    // Losing the focus forgets a key that is down: no release is ever reported for it.
    input.keyPressed(Qt::Key_Left);
    input.advance();
    input.clear();
    EXPECT_FALSE(input.advance());
    EXPECT_EQ(input.keyState(Qt::Key_Left), KeyState::Idle);
    EXPECT_EQ(input.axisDelta(InputAxis::Wheel), 0.0f);
}

// A wheel event turns the wheel for one tick and places the cursor, but is never cursor motion:
// during a drag the tick sees only the motion of the mouse moves, whatever the wheel's degrees
// round to (a tilt wheel or a fine-resolution wheel gives 0).
TEST(InputStates, AWheelEventTurnsTheWheelButNeverMovesTheCursor) {
    struct Case {
        const char* name;
        Qt::ScrollPhase phase;
        float degrees;
        // A button is down at (300, 200), and the mouse moved 10 to the right before the wheel.
        bool dragging;
        bool moved;
        float wheelDelta;
        float cursorDelta;
    };
    const Case cases[] = {
        {"a notch during a drag", Qt::NoScrollPhase, 15.0f, true, false, 15.0f, 0.0f},
        {"nothing during a drag", Qt::NoScrollPhase, 0.0f, true, false, 0.0f, 0.0f},
        {"a notch after a move", Qt::NoScrollPhase, -15.0f, true, true, -15.0f, 10.0f},
        {"nothing after a move", Qt::NoScrollPhase, 0.0f, true, true, 0.0f, 10.0f},
        {"a scroll begins", Qt::ScrollBegin, 15.0f, true, true, 0.0f, 10.0f},
        {"a scroll goes on", Qt::ScrollUpdate, 5.0f, true, false, 5.0f, 0.0f},
        {"momentum", Qt::ScrollMomentum, 5.0f, true, false, 5.0f, 0.0f},
        {"a scroll ends", Qt::ScrollEnd, 0.0f, true, true, 0.0f, 10.0f},
        {"no button down: the cursor is only placed", Qt::NoScrollPhase, 15.0f, false, false, 15.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputState input;
        if (c.dragging) {
            input.buttonPressed(Qt::RightButton);
            input.setAxis(InputAxis::CursorX, 300.0f);
            input.setAxis(InputAxis::CursorY, 200.0f);
            input.advance();
        }
        const float x = c.moved ? 310.0f : 300.0f;
        if (c.moved) {
            input.moveAxis(InputAxis::CursorX, x);
        }
        input.wheelTurned(c.phase, c.degrees, QPointF(x, 200.0));
        input.advance();
        EXPECT_EQ(input.axisDelta(InputAxis::Wheel), c.wheelDelta);
        EXPECT_EQ(input.axisDelta(InputAxis::CursorX), c.cursorDelta);
        EXPECT_EQ(input.axisDelta(InputAxis::CursorY), 0.0f);
        if (c.phase != Qt::ScrollEnd) {
            EXPECT_EQ(input.cursorPosition(), QPoint(int(x), 200)) << "the wheel's position is the cursor's";
        }
        input.advance();
        EXPECT_EQ(input.axisDelta(InputAxis::Wheel), 0.0f) << "one tick only";
    }
}

// Every wheel event that arrives before a tick turns the wheel in that tick: the tick sees the sum
// of their degrees, and the main view steps once per notch of it.
TEST(InputStates, EveryWheelEventBeforeATickCounts) {
    struct Turn {
        Qt::ScrollPhase phase;
        float degrees;
    };
    struct Case {
        const char* name;
        std::vector<Turn> turns;
        float wheelDelta;
        int notches;
    };
    const Case cases[] = {
        {"five quick notches", {{Qt::NoScrollPhase, 15}, {Qt::NoScrollPhase, 15}, {Qt::NoScrollPhase, 15},
                                {Qt::NoScrollPhase, 15}, {Qt::NoScrollPhase, 15}}, 75.0f, 5},
        {"in, out and in", {{Qt::NoScrollPhase, 15}, {Qt::NoScrollPhase, -15}, {Qt::NoScrollPhase, 15}}, 15.0f, 1},
        {"two notches out", {{Qt::NoScrollPhase, -15}, {Qt::NoScrollPhase, -15}}, -30.0f, 2},
        {"a fine wheel's part of a notch", {{Qt::NoScrollPhase, 4}, {Qt::NoScrollPhase, 3}}, 7.0f, 1},
        {"a scroll ended before the tick", {{Qt::ScrollBegin, 0}, {Qt::ScrollUpdate, 5}, {Qt::ScrollUpdate, 10},
                                            {Qt::ScrollEnd, 0}}, 15.0f, 1},
        {"updates and momentum", {{Qt::ScrollUpdate, 15}, {Qt::ScrollMomentum, 15}}, 30.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputState input;
        input.wheelTurned(Qt::NoScrollPhase, 15.0f, QPointF(10, 10));
        input.advance();
        for (const Turn& turn : c.turns) {
            input.wheelTurned(turn.phase, turn.degrees, QPointF(10, 10));
        }
        EXPECT_TRUE(input.advance());
        EXPECT_EQ(input.axisDelta(InputAxis::Wheel), c.wheelDelta);
        EXPECT_EQ(view::wheelNotches(input.axisDelta(InputAxis::Wheel)), c.notches);
        input.advance();
        EXPECT_EQ(input.axisDelta(InputAxis::Wheel), 0.0f) << "taken once";
    }
    EXPECT_EQ(view::wheelNotches(0.0f), 0);
}

// --- Camera transforms --------------------------------------------------------------------------

TargetedTransform aimed(const glm::vec3& eye, const glm::vec3& target) {
    TargetedTransform transform;
    transform.setPosition(eye);
    transform.updateMatrix();
    transform.setTarget(target);
    transform.updateMatrix();
    return transform;
}

void expectViewNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(ViewTransforms, NavigationMovesTheCameraAsTheTableSays) {
    // The camera 10 units from the origin on +z, looking at it, in a 1000 x 500 window.
    const TargetedTransform start = aimed({0, 0, 10}, {0, 0, 0});
    const glm::uvec2 window(1000, 500);
    const float quarter = 1000.0f; // pixels for a quarter turn

    // Rotate about the pivot: a quarter turn to the left moves the eye from +z to -x... the
    // drag moves the scene with the cursor, so a motion to the right turns the eye to -x.
    const TargetedTransform rotated = view::rotateAroundPointTransform(start, {0, 0, 0}, {quarter, 0}, window);
    expectViewNear(rotated.position(), {-10, 0, 0});
    expectViewNear(rotated.target(), {0, 0, 0});

    // Orbit turns in place: the position stays, the view direction turns.
    const TargetedTransform orbited = view::orbitTransform(start, {quarter, 0}, window);
    expectViewNear(orbited.position(), {0, 0, 10});
    expectViewNear(glm::normalize(orbited.target() - orbited.position()), {1, 0, 0});

    // Pan at a 90 degree field of view: the pivot 10 away spans 20 units over 1000 pixels, so
    // 100 pixels right move the camera 2 units left and 100 pixels down move it 2 units up.
    const TargetedTransform panned = view::panTransform(start, {0, 0, 0}, {100, 100}, window, 90.0);
    expectViewNear(panned.position(), {-2, 2, 10});

    // Drag zoom: up by the window's height comes to the least distance from the pivot; down by
    // half goes half away.
    expectViewNear(view::dragZoomTransform(start, {0, 0, 0}, {0, -500}, window).position(),
                   {0, 0, view::kMinimumPivotDistance}, 1e-4f);
    expectViewNear(view::dragZoomTransform(start, {0, 0, 0}, {0, 250}, window).position(), {0, 0, 15});

    // The wheel steps a tenth of the way, whatever the size of the notch.
    expectViewNear(view::wheelZoomTransform(start, {0, 0, 0}, 120.0f).position(), {0, 0, 9});
    expectViewNear(view::wheelZoomTransform(start, {0, 0, 0}, 1.0f).position(), {0, 0, 9});
    expectViewNear(view::wheelZoomTransform(start, {0, 0, 0}, -15.0f).position(), {0, 0, 11});

    // Keys: 8 units per second along the direction, whatever its length.
    expectViewNear(view::keyMoveTransform(start, {0, 0, -3}, view::kKeySpeed, 0.5f).position(), {0, 0, 6});
}

// A drag-zoom up from the bottom of the view goes toward the pivot on the ground and stops a
// little short of it: never on it, past it or under the ground. Wheel notches in never come
// closer either, and a notch out from there moves away.
TEST(ViewTransforms, ADragZoomStopsShortOfItsPivot) {
    const glm::vec3 eye(0.37f, 4.83f, 11.29f);
    const glm::vec3 pivot(1.21f, 0.0f, -2.46f);
    const TargetedTransform start = aimed(eye, pivot);
    const glm::uvec2 window(1000, 765);
    const float distance = glm::distance(eye, pivot);
    const float closest = 1.0f - view::kMinimumPivotDistance / distance;
    const struct {
        float up;       // pixels
        float expected; // the share of the way to the pivot
    } cases[] = {{382.5f, 0.5f}, {765.0f, closest}, {1147.5f, closest}, {9000.0f, closest}, {-765.0f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.up);
        const glm::vec3 position = view::dragZoomTransform(start, pivot, {0, -c.up}, window).position();
        expectViewNear(position, eye + c.expected * (pivot - eye), 1e-4f);
        EXPECT_GT(position.y, 0.0f) << "the camera stays above the ground";
        EXPECT_GE(glm::distance(position, pivot), 0.99f * view::kMinimumPivotDistance);
    }

    TargetedTransform cam = view::dragZoomTransform(start, pivot, {0, -9000.0f}, window);
    for (int notch = 0; notch < 200; ++notch) {
        cam = view::wheelZoomTransform(cam, pivot, 15.0f);
    }
    EXPECT_GE(glm::distance(cam.position(), pivot), 0.99f * view::kMinimumPivotDistance)
        << "notches in stop there too";
    EXPECT_GT(cam.position().y, 0.0f);
    const float before = glm::distance(cam.position(), pivot);
    cam = view::wheelZoomTransform(cam, pivot, -15.0f);
    EXPECT_GT(glm::distance(cam.position(), pivot), before) << "a notch out moves away from the pivot";
    EXPECT_GT(cam.position().y, 0.0f);
    // A handful of notches out takes the camera back to a metre from the pivot.
    int out = 1;
    for (; out < 10 && glm::distance(cam.position(), pivot) < 1.0f; ++out) {
        cam = view::wheelZoomTransform(cam, pivot, -15.0f);
    }
    EXPECT_LE(out, 5) << "notches out to a metre";
    // Each notch moves at least the least step, in as out, short of the least distance.
    const TargetedTransform metre = aimed(pivot + glm::vec3(0.0f, 0.6f, 0.8f), pivot);
    EXPECT_NEAR(glm::distance(view::wheelZoomTransform(metre, pivot, 15.0f).position(), pivot),
                1.0f - view::kMinimumWheelStep, 1e-4f);
    EXPECT_NEAR(glm::distance(view::wheelZoomTransform(metre, pivot, -15.0f).position(), pivot),
                1.0f + view::kMinimumWheelStep, 1e-4f);
    const TargetedTransform close = aimed(pivot + glm::vec3(0.0f, 0.36f, 0.48f), pivot);
    EXPECT_NEAR(glm::distance(view::wheelZoomTransform(close, pivot, 15.0f).position(), pivot),
                view::kMinimumPivotDistance, 1e-4f);
}

TEST(ViewTransforms, DegenerateInputsNeverGiveANonFiniteCamera) {
    const TargetedTransform start = aimed({1, 2, 3}, {0, 0, 0});
    // Opposite keys held together sum to nothing: the camera stays.
    const TargetedTransform still = view::keyMoveTransform(start, {0, 0, 0}, view::kKeySpeed, 0.1f);
    expectViewNear(still.position(), start.position(), 0.0f);
    // A pick at the eye itself stays there instead of dividing by zero.
    const glm::vec3 pivot = view::cappedPivot({1, 2, 3}, {1, 2, 3});
    EXPECT_TRUE(std::isfinite(pivot.x) && std::isfinite(pivot.y) && std::isfinite(pivot.z));
    expectViewNear(pivot, {1, 2, 3}, 0.0f);
    // A far pick is pulled back to 500 units along the same line; a near one stays.
    expectViewNear(view::cappedPivot({0, 0, 0}, {0, 0, -2000}), {0, 0, -500});
    expectViewNear(view::cappedPivot({0, 0, 0}, {0, 3, -4}), {0, 3, -4});
    // Handle 9 with a point at the centre gives no turn at all.
    EXPECT_FALSE(view::dragTurnDegrees({0, 0, 0}, {0, 0, 0}, {1, 0, 0}));
    EXPECT_FALSE(view::dragTurnDegrees({0, 0, 0}, {1, 0, 0}, {0, 0, 0}));
}

TEST(ViewTransforms, ScaleAndTurnHandlesFollowTheirRules) {
    struct ScaleCase {
        float component, t, expected;
    };
    const ScaleCase scales[] = {
        {1.0f, 0.5f, 2.0f},    // grows by twice the drag
        {1.0f, -0.25f, 0.5f},  // shrinks below the grab point
        {1.0f, -0.5f, 0.01f},  // would reach 0: held at the floor
        {1.0f, -0.499f, 0.01f}, // 0.002 is below the floor
        {-1.0f, 0.5f, -2.0f},  // a mirrored component grows away from zero too
        {-1.0f, -0.5f, 0.01f},
    };
    for (const ScaleCase& c : scales) {
        EXPECT_NEAR(view::dragScale(c.component, c.t), c.expected, 1e-5f) << c.component << " by " << c.t;
    }

    struct TurnCase {
        glm::vec3 grab, point;
        float degrees;
    };
    const TurnCase turns[] = {
        {{1, 0, 0}, {-1, 0, 0}, 180.0f}, // diametrically opposite
        {{1, 0, 0}, {0, 0, -1}, 90.0f},  // counter-clockwise seen from above
        {{1, 0, 0}, {0, 0, 1}, -90.0f},  // the other way
        {{2, 0, 0}, {5, 0, 0}, 0.0f},
    };
    for (const TurnCase& c : turns) {
        const std::optional<float> degrees = view::dragTurnDegrees({0, 0, 0}, c.grab, c.point);
        ASSERT_TRUE(degrees);
        EXPECT_NEAR(*degrees, c.degrees, 1e-3f);
    }
}

// --- Drag payloads ------------------------------------------------------------------------------

TEST(DragPayloads, EveryKindRoundTripsAndBadTextReadsAsNone) {
    const std::unique_ptr<QMimeData> big(toMimeData(mime::kAssetManager, static_cast<entt::entity>(4000000000u)));
    EXPECT_EQ(fromMimeData<entt::entity>(mime::kAssetManager, big.get()), static_cast<entt::entity>(4000000000u));
    // The bytes are a QDataStream holding one QString: a big-endian byte count, then UTF-16.
    const QByteArray bytes = big->data(mime::kAssetManager);
    EXPECT_EQ(bytes, QByteArray("\x00\x00\x00\x14\x00" "4\x00" "0\x00" "0\x00" "0\x00" "0\x00" "0\x00" "0\x00" "0\x00" "0\x00" "0", 24));
    EXPECT_FALSE(fromMimeData<entt::entity>(mime::kAssetLibrary, big.get())) << "another format is absent";

    const std::unique_ptr<QMimeData> media(toMimeData(mime::kMediaManager, dawn::MediaId("7b1c-éa")));
    EXPECT_EQ(fromMimeData<dawn::MediaId>(mime::kMediaManager, media.get())->uuid, "7b1c-éa");

    const dawn::Uri uri("importer", "/models/box.obj", "definition");
    const std::unique_ptr<QMimeData> address(toMimeData(mime::kAssetLibrary, uri));
    const std::optional<dawn::Uri> back = fromMimeData<dawn::Uri>(mime::kAssetLibrary, address.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toString(), uri.toString());

    // Text that is not an unsigned 32-bit decimal number is no entity.
    for (const char* text : {"", "-1", "4294967296", "12a", " 12", "0x10"}) {
        const std::unique_ptr<QMimeData> bad(toMimeData(mime::kAssetManager, std::string(text)));
        EXPECT_FALSE(fromMimeData<entt::entity>(mime::kAssetManager, bad.get())) << '"' << text << '"';
    }
    // An empty stream under the format reads as nothing; so does a truncated one.
    QMimeData empty;
    empty.setData(mime::kAssetManager, QByteArray());
    EXPECT_FALSE(fromMimeData<entt::entity>(mime::kAssetManager, &empty));
    empty.setData(mime::kMediaManager, QByteArray("\x00\x00\x00\x08\x00", 5));
    EXPECT_FALSE(fromMimeData<dawn::MediaId>(mime::kMediaManager, &empty));
}

} // namespace
} // namespace quorin::dusk
