#include "dusk/viewport/ArtRenderTargetWidget.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/viewport/ViewTransforms.h"

#include "api/Archetype.h"
#include "api/Camera.h"
#include "document/Document.h"
#include "document/SelectionManager.h"
#include "render/RenderEngine.h"
#include "render/RenderTarget.h"

#include "foundation/command/CommandBatch.h"

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

} // namespace

ArtRenderTargetWidget::ArtRenderTargetWidget(AppServices* controller, QWidget* parent)
    : RenderTargetWidget(controller, controller->renderEngine().artRenderTarget(), parent) {
    connect(&controller->settings().generalSettings(), &GeneralSettings::actionModeChanged, this,
            [this](ActionMode mode) { setCursorShape(cursorForMode(mode)); });
}

ArtRenderTargetWidget::~ArtRenderTargetWidget() = default;

void ArtRenderTargetWidget::update(float delta, bool inputActive) {
    auto* art = dynamic_cast<dawn::ArtRenderTarget*>(renderTarget());
    if (art == nullptr) {
        return;
    }
    endLostButtonMode();
    std::optional<dawn::Camera> camera = document().currentCamera();
    if (!camera) {
        return;
    }
    dawn::TargetedTransform shown = art->camera();
    shown.updateMatrix();
    dawn::TargetedTransform cam = shown;
    const double fieldOfView = art->fieldOfView();

    bool keyMoved = false;
    if (inputActive) {
        handleMouse(cam, fieldOfView);
        if (keyboardNavigation(cam)) {
            cam = view::keyMoveTransform(cam, keyMove()->direction, keyMove()->speed, delta);
            keyMoved = true;
        }
    }
    if (!keyMoved) {
        if (inputState().keyState(Qt::Key_Delete) == KeyState::JustPressed) {
            dawn::Document& doc = document();
            const std::vector<entt::entity> selected =
                doc.selectionManager().selection(std::uint64_t(SelectionController::SceneGraphContext));
            // One Delete is one undo step, however many entities it removes.
            const foundation::CommandBatch batch(doc.commandStack(), true);
            for (const entt::entity entity : selected) {
                const std::optional<Type> kind = doc.typeOf(entity);
                if (kind && doc.canDestroy(*kind, entity)) {
                    doc.destroy(*kind, entity);
                }
            }
        } else if (std::optional<KeyMove>& move = keyMove()) {
            move->speed -= double(delta) * view::kKeyGlideDeceleration;
            if (move->speed > 0.0) {
                cam = view::keyMoveTransform(cam, move->direction, move->speed, delta);
                keyMoved = true;
            } else {
                move.reset();
            }
        }
    }
    if (keyMoved) {
        // A drag in progress goes on from the moved camera instead of taking the key's move back
        // (or the drag's own move twice) at its next step.
        if (auto* drag = std::get_if<NavigationDrag>(&interaction())) {
            drag->restartFrom(cam);
        }
    }
    if (!(cam == shown)) {
        camera->setTransform(cam);
    }
}

void ArtRenderTargetWidget::handleMouse(dawn::TargetedTransform& cam, double fieldOfView) {
    InputState& input = inputState();
    const QPoint p = targetPixel(input.cursorPosition());
    const float wheel = input.axisDelta(InputAxis::Wheel);
    if (wheel != 0.0f) {
        wheelZoomAt(p, cam, wheel);
    }
    const InputState::ButtonFlags left = input.buttonFlags(Qt::LeftButton);
    const InputState::ButtonFlags middle = input.buttonFlags(Qt::MiddleButton);
    const InputState::ButtonFlags right = input.buttonFlags(Qt::RightButton);
    GeneralSettings& general = appController().settings().generalSettings();
    if (left.justReleased || middle.justReleased || right.justReleased) {
        // The motion that came with the release is the drag's last step.
        dragStep(p, cam, fieldOfView);
        handleClick();
        general.clearTemporaryActionMode();
        m_buttonMode = false;
        interaction() = std::monostate{};
        return;
    }
    const auto* navigation = std::get_if<NavigationDrag>(&interaction());
    const bool modeChanged = navigation != nullptr && navigation->mode != general.actionMode();
    const bool pressed = left.justPressed || middle.justPressed || right.justPressed;
    if (pressed || modeChanged) {
        // A drag starts where the cursor was before this tick's motion: at the press, or (for a
        // change of mode) where the last tick left it. The motion since then is its first step.
        const QPoint origin = targetPixel(input.cursorOrigin());
        if (left.justPressed && !modeChanged) {
            if (std::optional<ObjectDrag> drag = beginObjectDrag(origin)) {
                interaction() = std::move(*drag);
            } else {
                interaction() = std::monostate{};
            }
        }
        const bool busy = !std::holds_alternative<std::monostate>(interaction()) && !modeChanged;
        if (!busy) {
            beginNavigationDrag(origin, cam, middle.justPressed, right.justPressed);
        }
    }
    if (pressed || left.held || middle.held || right.held) {
        dragStep(p, cam, fieldOfView);
    }
}

void ArtRenderTargetWidget::wheelZoomAt(const QPoint& p, dawn::TargetedTransform& cam, float wheel) {
    std::optional<WheelZoom>& zoom = wheelZoom();
    if (!zoom || zoom->pixel != p) {
        if (const std::optional<dawn::PickResult> pivot = pickPivot(p, cam)) {
            zoom = WheelZoom{p, pivot->position};
        } else {
            zoom.reset();
        }
    }
    if (!zoom) {
        return;
    }
    // Every notch turned since the last tick is a step, however quickly they came.
    for (int notch = view::wheelNotches(wheel); notch > 0; --notch) {
        cam = view::wheelZoomTransform(cam, zoom->pivot, wheel);
    }
    // A drag in progress keeps the zoom: it goes on from the zoomed camera, this tick's motion
    // included.
    if (auto* drag = std::get_if<NavigationDrag>(&interaction())) {
        drag->restartFrom(cam);
    }
}

void ArtRenderTargetWidget::beginNavigationDrag(const QPoint& origin, const dawn::TargetedTransform& cam,
                                                bool middlePressed, bool rightPressed) {
    GeneralSettings& general = appController().settings().generalSettings();
    if (middlePressed) {
        general.setTemporaryActionMode(ActionMode::Pan);
        m_buttonMode = true;
    } else if (rightPressed) {
        general.setTemporaryActionMode(ActionMode::Orbit);
        m_buttonMode = true;
    }
    if (const std::optional<dawn::PickResult> pivot = pickPivot(origin, cam)) {
        interaction() = NavigationDrag{*pivot, glm::vec2(0.0f), cam, general.actionMode(), glm::vec2(0.0f)};
    } else {
        interaction() = std::monostate{};
    }
}

void ArtRenderTargetWidget::endLostButtonMode() {
    if (!m_buttonMode) {
        return;
    }
    const InputState& input = inputState();
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
        if (input.buttonState(button) != KeyState::Idle) {
            return;
        }
    }
    appController().settings().generalSettings().clearTemporaryActionMode();
    m_buttonMode = false;
    interaction() = std::monostate{};
}

void ArtRenderTargetWidget::dragStep(const QPoint& p, dawn::TargetedTransform& cam, double fieldOfView) {
    const InputState& input = inputState();
    const bool moved =
        input.axisDelta(InputAxis::CursorX) != 0.0f || input.axisDelta(InputAxis::CursorY) != 0.0f;
    // An object drag follows the cursor while the button is held, and in the ticks of the press
    // and the release only when the cursor moved: a click on a handle moves nothing.
    const bool held = input.buttonState(Qt::LeftButton) == KeyState::Held;
    if (std::holds_alternative<ObjectDrag>(interaction())) {
        if (held || moved) {
            static_cast<void>(objectDrag(p, cam));
        }
        return;
    }
    if (const std::optional<dawn::TargetedTransform> next = navigationDrag(fieldOfView)) {
        cam = *next;
    }
}

} // namespace quorin::dusk
