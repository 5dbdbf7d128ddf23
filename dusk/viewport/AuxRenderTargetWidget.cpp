/*
 * Turns one tick of input into a pan, a zoom or a handle drag of an orthographic view. On a press,
 * update() stores a NavigationDrag or an ObjectDrag in interaction(); dragStep() carries it on
 * each tick until a release clears it. Both kinds are worked out from the state saved at the start
 * plus the whole offset so far, so rounding errors do not build up from step to step. An object
 * drag measures from m_anchor, which m_anchorReset marks as due for renewal, while m_targetMode
 * follows the Control key and decides whether targets stay put.
 */
#include "dusk/viewport/AuxRenderTargetWidget.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/SelectionController.h"
#include "dusk/viewport/ViewTransforms.h"

#include "api/Archetype.h"
#include "api/Camera.h"
#include "api/LightInstance.h"
#include "api/OrthoCamera.h"
#include "api/SceneGraphItem.h"
#include "api/TransformModifier.h"
#include "document/Document.h"
#include "render/RenderEngine.h"
#include "render/RenderTarget.h"
#include "render/RenderWindow.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;
using View = dawn::AuxiliaryCamera;

constexpr int kKeyControl = Qt::Key_Control;
constexpr int kKeyShift = Qt::Key_Shift;
// These ids are compared with the handle that handleAt() reports, and the two target ids also go
// to setGizmoHandleColor(), so they have to match the engine's numbering.
constexpr std::uint32_t kCameraHandle = 10;
constexpr std::uint32_t kCameraTargetHandle = 11;
constexpr std::uint32_t kLightTargetHandle = 12;
constexpr std::uint64_t kOverlaySlot = 1;
// Translucent grey while Control is held, when dragging a target handle moves nothing, and opaque
// black otherwise.
const glm::vec4 kTargetColorHeld(0.2f, 0.2f, 0.2f, 0.5f);
const glm::vec4 kTargetColorReleased(0.0f, 0.0f, 0.0f, 1.0f);

} // namespace

namespace view {

// Front turns 1 into 5, which auxObjectDrag() treats as a free move, while 2 stays 2 and moves
// along Y. Ids above 3 pass through, so the camera and light target handles are the same in every
// view.
std::uint32_t auxHandle(dawn::AuxiliaryCamera camera, std::uint32_t handle) {
    switch (camera) {
    case View::Front:
    case View::Back:
        return handle == 1 ? 5 : handle;
    case View::Left:
    case View::Right:
        return handle == 3 ? 7 : handle;
    case View::Top:
    case View::Bottom:
        return handle == 2 ? 6 : handle;
    default:
        return handle;
    }
}

// The lower bound of 1 prevents a division by zero for an empty window. An extent of 20 in an 800
// by 400 window gives 20 / 800 = 0.025 units per pixel, on both axes.
float unitsPerDevicePixel(const glm::uvec2& windowSize, float extent) {
    // The engine's parallel view spans the extent across the window's longer side.
    return extent / float(std::max({windowSize.x, windowSize.y, 1u}));
}

dawn::TargetedTransform orthoPanTransform(const dawn::TargetedTransform& start, const glm::vec2& motion,
                                          const glm::uvec2& windowSize, float extent, double devicePixelRatio) {
    dawn::TargetedTransform result = start;
    // Motion comes in logical pixels, the window's size in device pixels.
    const float s = unitsPerDevicePixel(windowSize, extent) * float(devicePixelRatio);
    {
        // The modifier writes the world values back when it ends, before the copy leaves.
        dawn::TransformModifier modifier(result, nullptr);
        // The camera moves against the cursor. X is negated for that, but Y is not, because the
        // motion already counts downwards. With 0.025 units per device pixel and a ratio of 2, s
        // is 0.05 and a motion of (10, 4) shifts the camera by (-0.5, 0.2).
        modifier.translate(glm::vec3(-motion.x * s, motion.y * s, 0.0f), dawn::TransformSpace::Local);
    }
    return result;
}

glm::vec3 auxDragOffset(const dawn::TargetedTransform& cam, const glm::vec2& extent, const glm::vec2& anchor,
                        const glm::vec2& point, const glm::uvec2& windowSize) {
    // A normalised unit is half the window's width in device pixels, on both axes.
    const float halfWidth = 0.5f * float(std::max(windowSize.x, 1u));
    // Multiplying by half the width undoes normalisedViewPoint(). In an 800 by 400 window with an
    // extent of 20, going from (0, 0) to (0.5, 0.25) is 200 and 100 pixels, so 5 units along the
    // camera's X axis and 2.5 along its Y axis.
    const float a = (point.x - anchor.x) * halfWidth * unitsPerDevicePixel(windowSize, extent.x);
    const float b = (point.y - anchor.y) * halfWidth * unitsPerDevicePixel(windowSize, extent.y);
    return a * cam.axisX() + b * cam.axisY();
}

// The origin is the window's centre. In an 800 by 400 window, pixel (600, 300) becomes (0.5,
// 0.25), and Y runs only from -0.5 to 0.5 because it is divided by the width too.
glm::vec2 normalisedViewPoint(const QPoint& pixel, const glm::uvec2& windowSize) {
    const float w = float(std::max(windowSize.x, 1u));
    const float h = float(windowSize.y);
    return {2.0f * (float(pixel.x()) - w / 2.0f) / w, 2.0f * (float(pixel.y()) - h / 2.0f) / w};
}

} // namespace view

// The engine is reached through controller while the base is being built, so it must not be null.
AuxRenderTargetWidget::AuxRenderTargetWidget(AppServices* controller, QWidget* parent)
    : RenderTargetWidget(controller, controller->renderEngine().auxRenderTarget(), parent) {}

AuxRenderTargetWidget::~AuxRenderTargetWidget() = default;

glm::uvec2 AuxRenderTargetWidget::windowSize() const {
    const dawn::RenderWindow::Size size = renderWindow().size();
    return {size.width, size.height};
}

// Both target handles are coloured together, whichever kind of entity is selected.
void AuxRenderTargetWidget::setTargetColors(bool held) {
    dawn::RenderEngine& engine = appController().renderEngine();
    const glm::vec4& color = held ? kTargetColorHeld : kTargetColorReleased;
    engine.setGizmoHandleColor(kCameraTargetHandle, kOverlaySlot, color);
    engine.setGizmoHandleColor(kLightTargetHandle, kOverlaySlot, color);
}

void AuxRenderTargetWidget::update(float /*delta*/, bool inputActive) {
    // An inactive tick leaves the drag and the Control mode as they are. The target check also
    // covers auxPickPivot(), which uses the target without testing it.
    if (!inputActive || renderTarget() == nullptr) {
        return;
    }
    InputState& input = inputState();
    const InputState::ButtonFlags left = input.buttonFlags(Qt::LeftButton);
    const InputState::ButtonFlags middle = input.buttonFlags(Qt::MiddleButton);
    const InputState::ButtonFlags right = input.buttonFlags(Qt::RightButton);
    const KeyState control = input.keyState(kKeyControl);
    const bool controlJustPressed = control == KeyState::JustPressed;
    // The tick of the press counts as held, so the fast wheel step applies at once.
    const bool controlHeld = control == KeyState::Held || controlJustPressed;
    const KeyState shift = input.keyState(kKeyShift);
    const bool shiftHeld = shift == KeyState::Held || shift == KeyState::JustPressed;
    const float wheel = input.axisDelta(InputAxis::Wheel);
    const QPoint p = targetPixel(input.cursorPosition());

    dawn::Document& doc = document();
    dawn::Auxiliary auxiliary = doc.auxiliary();
    const View view = auxiliary.currentCamera();
    const dawn::OrthoCamera ortho = auxiliary.camera(view);
    // A view without its camera entity has nothing to move.
    if (ortho.entity() == entt::null || !doc.isOfType(Type::OrthoCamera, ortho.entity())) {
        return;
    }
    // The same entity is used through two types: Camera gives access to the transform that a pan
    // changes, OrthoCamera to the extent that the wheel changes.
    dawn::Camera camera(ortho.entity(), &doc);
    const dawn::TargetedTransform shown = camera.transform();
    dawn::TargetedTransform cam = shown;
    const glm::vec2 extent = ortho.size();

    // This comes before the drag code, so that a drag step in this same tick already sees the new
    // m_targetMode.
    if (controlJustPressed) {
        setTargetColors(true);
        m_targetMode = true;
    } else if (control == KeyState::JustReleased) {
        setTargetColors(false);
        m_targetMode = false;
    }

    // A drag starts where the cursor was before this tick's motion, and every tick of it moves by
    // that tick's motion: the ticks that see its press and its release too.
    const QPoint origin = targetPixel(input.cursorOrigin());
    const bool pressed = left.justPressed || middle.justPressed;
    // A press wins over a release in the same tick: if middle goes down as left goes up, the drag
    // just begun is not cleared below.
    const bool released = !pressed && (left.justReleased || middle.justReleased);
    // Left without Shift is for handles only. A press beside them leaves no drag, so it does not
    // pan either.
    if (left.justPressed && !shiftHeld) {
        m_anchorReset = true;
        if (std::optional<ObjectDrag> drag = beginAuxObjectDrag(origin)) {
            interaction() = std::move(*drag);
        } else {
            interaction() = std::monostate{};
        }
    } else if (pressed) {
        setCursorShape(CursorShape::Move);
        interaction() =
            NavigationDrag{auxPickPivot(origin), glm::vec2(0.0f), cam, ActionMode::Pan, glm::vec2(0.0f)};
    } else if (left.held && controlJustPressed) {
        // The drag starts again from where the item is now, as Control changes what it moves.
        interaction() = std::monostate{};
        m_anchorReset = true;
        if (std::optional<ObjectDrag> drag = beginAuxObjectDrag(origin)) {
            interaction() = std::move(*drag);
        }
    }
    if (pressed || released || left.held || middle.held || right.held) {
        dragStep(p, origin, cam, extent, view);
    }
    if (released) {
        interaction() = std::monostate{};
        setCursorShape(CursorShape::Arrow);
        m_anchorReset = true;
    }

    // Only a camera that really changed is written, so a tick without a pan does not touch the
    // document here.
    if (!(cam == shown)) {
        camera.setTransform(cam);
    }

    const float f = controlHeld ? view::kAuxWheelStepFast : view::kAuxWheelStep;
    if (f * wheel != 0.0f) {
        // Both sides of the extent are set from X. At an extent of 20, a wheel value of 15 gives
        // 18.5, or 5 with Control held; a negative value enlarges the extent and so zooms out.
        const float s = f * wheel + extent.x;
        dawn::OrthoCamera(ortho).setSize(glm::vec2(s, s));
        // A pan in progress goes on at the new extent from where the view is now, instead of
        // moving the whole pan done so far to the new scale.
        if (auto* drag = std::get_if<NavigationDrag>(&interaction())) {
            drag->restartFrom(cam);
        }
    }
}

void AuxRenderTargetWidget::dragStep(const QPoint& p, const QPoint& origin, dawn::TargetedTransform& cam,
                                     const glm::vec2& extent, dawn::AuxiliaryCamera view) {
    const InputState& input = inputState();
    const glm::vec2 step(input.axisDelta(InputAxis::CursorX), input.axisDelta(InputAxis::CursorY));
    if (std::holds_alternative<ObjectDrag>(interaction())) {
        // Moved while held, or in the tick of the press or the release only when the cursor
        // moved: a click on a handle moves nothing.
        if (input.buttonState(Qt::LeftButton) == KeyState::Held || step != glm::vec2(0.0f)) {
            static_cast<void>(auxObjectDrag(p, origin, cam, extent, view));
        }
        return;
    }
    auto* drag = std::get_if<NavigationDrag>(&interaction());
    if (drag == nullptr) {
        return;
    }
    drag->motion += step;
    if (drag->mode == ActionMode::Pan) {
        // The whole motion since startMotion is applied to the saved start, at the current extent.
        // That is why update() has to restart the pan after a zoom.
        cam = view::orthoPanTransform(drag->start, drag->motion - drag->startMotion, windowSize(), extent.x,
                                      devicePixelRatioF());
    }
}

// Saves the state that auxObjectDrag() measures from: the starting transform and, in extra, the
// starting target of a camera or light. Only the first selected entity is dragged, and a failed
// check gives no drag at all.
std::optional<ObjectDrag> AuxRenderTargetWidget::beginAuxObjectDrag(const QPoint& p) {
    dawn::RenderTarget* target = renderTarget();
    if (target == nullptr) {
        return std::nullopt;
    }
    // A cursor left of or above the view has negative coordinates, which would wrap to huge values
    // when converted to unsigned.
    const std::optional<dawn::PickResult> pick =
        target->handleAt(std::uint32_t(std::max(p.x(), 0)), std::uint32_t(std::max(p.y(), 0)));
    if (!pick || pick->handle.value_or(0) == 0) {
        return std::nullopt;
    }
    dawn::Document& doc = document();
    SelectionController& selection = appController().selectionController();
    ObjectDrag drag;
    // No view ray here: the grabbed point and the manipulator's centre are those picked.
    drag.grab = pick->position;
    drag.origin = pick->origin.value_or(pick->position);
    drag.handle = *pick->handle;
    std::vector<dawn::Id> selected;
    // The two camera handles act on the camera selection, all other handles on the scene graph
    // selection.
    if (drag.handle == kCameraHandle || drag.handle == kCameraTargetHandle) {
        if (!selection.selectedIds(SelectionController::CameraContext, selected) || selected.empty() ||
            !doc.isOfType(Type::Camera, selected.front())) {
            return std::nullopt;
        }
        const dawn::Camera camera(selected.front(), &doc);
        drag.start = static_cast<const dawn::Transform&>(camera.transform());
        drag.extra = camera.target();
        drag.entity = selected.front();
        return drag;
    }
    if (!selection.selectedIds(SelectionController::SceneGraphContext, selected) || selected.empty()) {
        return std::nullopt;
    }
    const entt::entity entity = selected.front();
    // The target is noted first, but a light must still pass the SceneGraphItem check below before
    // it can be dragged.
    if (doc.isOfType(Type::LightInstance, entity)) {
        drag.extra = dawn::LightInstance(entity, &doc).target();
    }
    if (!doc.isOfType(Type::SceneGraphItem, entity)) {
        return std::nullopt;
    }
    drag.start = dawn::SceneGraphItem(entity, &doc).transform();
    drag.entity = entity;
    return drag;
}

// Sets the target to its value at the start of the drag plus the offset, so repeated calls do not
// add up and a zero offset restores the starting target. Entities that are not lights are left
// alone, so callers need not check.
void AuxRenderTargetWidget::moveLightTarget(const ObjectDrag& drag, const glm::vec3& offset) {
    dawn::Document& doc = document();
    if (doc.isOfType(Type::LightInstance, drag.entity) && view::finite(offset)) {
        dawn::LightInstance(drag.entity, &doc).setTarget(drag.extra + offset);
    }
}

bool AuxRenderTargetWidget::auxObjectDrag(const QPoint& p, const QPoint& origin,
                                          const dawn::TargetedTransform& cam, const glm::vec2& extent,
                                          dawn::AuxiliaryCamera view) {
    auto* drag = std::get_if<ObjectDrag>(&interaction());
    if (drag == nullptr) {
        return false;
    }
    const glm::vec2 point = view::normalisedViewPoint(p, windowSize());
    // The anchor is taken once, from where the cursor was before the first step, and then kept, so
    // d below is the offset of the whole drag.
    if (m_anchorReset) {
        m_anchor = view::normalisedViewPoint(origin, windowSize());
    }
    const glm::vec3 d = view::auxDragOffset(cam, extent, m_anchor, point, windowSize());
    // Where the camera's Z axis lies along a world axis, the subtraction changes only that
    // component. With d = (0, 3, 2) and axisZ = (1, 0, 0), dz is (-1, 3, 2), so handle 2 still
    // moves by 3.
    const glm::vec3 dz = d - cam.axisZ();
    dawn::Document& doc = document();

    if (!doc.isOfType(Type::SceneGraphItem, drag->entity)) {
        if (doc.isOfType(Type::Camera, drag->entity)) {
            dawn::Camera camera(drag->entity, &doc);
            if (drag->handle == kCameraHandle) {
                dawn::Transform moved = drag->start;
                moved.setPosition(drag->start.position() + d);
                // The matrix is brought up to date first, because the world position is read from
                // the moved copy next.
                moved.updateMatrix(nullptr);
                if (view::finite(moved.worldPosition())) {
                    camera.setPosition(moved.worldPosition());
                }
                // With Control held the starting target is written again after the move, so the
                // camera goes on looking at the same point.
                if (m_targetMode) {
                    camera.setTarget(drag->extra);
                }
            } else if (drag->handle == kCameraTargetHandle) {
                if (!m_targetMode && view::finite(d)) {
                    camera.setTarget(drag->extra + d);
                }
            } else {
                return false;
            }
        }
        m_anchorReset = false;
        return true;
    }

    dawn::SceneGraphItem item(drag->entity, &doc);
    const dawn::Transform& current = item.transform();
    // r * inverse(q) takes the parent's rotation out of a world offset, as an item's position is
    // relative to its parent. If the parent is turned 90 degrees about Z and the item itself is
    // not turned, a world offset of (0, 3, 0) becomes (3, 0, 0).
    const glm::quat q = current.worldRotation();
    const glm::quat r(glm::radians(current.rotation()));
    const glm::quat qInverse = glm::inverse(q);
    const glm::vec3& start = drag->start.position();
    bool moved = false;
    // A position with an infinite or NaN part is dropped, and moved then stays false, so the light
    // target is not rewritten either.
    const auto setPosition = [&](const glm::vec3& position) {
        if (view::finite(position)) {
            item.setPosition(position);
            moved = true;
        }
    };
    // Handles 1 to 3 keep one world component of the offset, while 5 to 8 use the whole offset in
    // the view's plane.
    switch (view::auxHandle(view, drag->handle)) {
    case 1:
        setPosition(start + r * (qInverse * glm::vec3(dz.x, 0.0f, 0.0f)));
        break;
    case 2:
        setPosition(start + r * (qInverse * glm::vec3(0.0f, dz.y, 0.0f)));
        break;
    case 3:
        setPosition(start + r * (qInverse * glm::vec3(0.0f, 0.0f, dz.z)));
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        setPosition(start + r * (qInverse * d));
        break;
    case kLightTargetHandle:
        if (!m_targetMode) {
            moveLightTarget(*drag, r * (qInverse * d));
        }
        break;
    default:
        return false;
    }
    // The zero offset puts a light's target back to where it was when the drag began, so the moved
    // light still aims at it.
    if (moved && m_targetMode) {
        moveLightTarget(*drag, glm::vec3(0.0f));
    }
    m_anchorReset = false;
    return true;
}

// Needs a render target, which update() has checked before it calls this.
dawn::PickResult AuxRenderTargetWidget::auxPickPivot(const QPoint& p) {
    dawn::RenderTarget* target = renderTarget();
    const std::optional<dawn::PickResult> hit =
        target->pickAt(std::uint32_t(std::max(p.x(), 0)), std::uint32_t(std::max(p.y(), 0)), entt::null);
    if (hit) {
        return *hit;
    }
    // The orthographic pan does not use the pivot; the press still sets the drag's anchor.
    m_anchor = view::normalisedViewPoint(p, windowSize());
    m_anchorReset = false;
    return {};
}

} // namespace quorin::dusk
