#pragma once

#include "dusk/viewport/InputState.h"
#include "dusk/viewport/ViewRecords.h"

#include "render/PickResult.h"

#include <QPoint>
#include <QWidget>

#include <memory>
#include <optional>

class QWindow;

namespace quorin::dawn {
class Document;
class RenderTarget;
class RenderWindow;
class TargetedTransform;
} // namespace quorin::dawn

namespace quorin::dusk {

class AppServices;
class GlPresenter;

// The view's cursors, by their index among the render window's native cursors.
enum class CursorShape : int {
    Arrow = 0,
    Move = 1,
    SpinAroundTarget = 2,
    SpinAroundCamera = 3,
    Pipette = 4,
    Forbidden = 5,
    Zoom = 6,
};

// The cursor of a viewport mouse mode.
[[nodiscard]] CursorShape cursorForMode(ActionMode mode);

// Shows one render target of the render engine in a render window of its own, embedded in this
// widget, and turns mouse, wheel and keys into per-tick input for the view. The host calls
// `tick` before every engine update (the input advances, the view's `update` runs, and the
// engine target takes the window's size unless a document is being replaced) and `present`
// after it. The widget also picks its cursor, accepts drops of objects and materials and tells
// the render engine what the selection highlights.
class RenderTargetWidget : public QWidget {
    Q_OBJECT

public:
    // An empty `target` leaves a plain widget whose tick and present do nothing.
    RenderTargetWidget(AppServices* controller, std::shared_ptr<dawn::RenderTarget> target,
                       QWidget* parent = nullptr);
    ~RenderTargetWidget() override;

    void tick(float delta);
    void present();

    // The view's own per-tick work.
    using QWidget::update;
    virtual void update(float delta, bool inputActive) = 0;

    [[nodiscard]] InputState& inputState();
    [[nodiscard]] dawn::RenderWindow& renderWindow() const;
    [[nodiscard]] dawn::RenderTarget* renderTarget() const;
    [[nodiscard]] GlPresenter* presenter() const;
    [[nodiscard]] CursorShape cursorShape() const;
    [[nodiscard]] bool isSuspended() const;
    [[nodiscard]] bool hasPendingMediaDrop() const;

    // A render-target pixel (device pixels, origin at the bottom left) of a widget point.
    [[nodiscard]] QPoint targetPixel(const QPoint& widgetPoint) const;

    void setCursorShape(CursorShape shape);

signals:
    // A picture the engine drew for the current document reached the window: sent after every
    // present that follows a tick of the running engine (none while a document is replaced).
    void framePresented();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    [[nodiscard]] AppServices& appController() const;
    [[nodiscard]] dawn::Document& document() const;
    [[nodiscard]] Interaction& interaction();
    [[nodiscard]] std::optional<KeyMove>& keyMove();
    [[nodiscard]] std::optional<WheelZoom>& wheelZoom();

    // The pick under pixel `p` pulled within reach, or the point a few units along the view ray
    // over empty space; none without either.
    [[nodiscard]] std::optional<dawn::PickResult> pickPivot(const QPoint& p, const dawn::TargetedTransform& cam);
    // This tick's camera of a camera drag; none without motion or for another interaction.
    [[nodiscard]] std::optional<dawn::TargetedTransform> navigationDrag(double fieldOfView);
    // Sets the key move from the arrow and page keys; false when none is down.
    bool keyboardNavigation(const dawn::TargetedTransform& cam);
    // A left click of little motion selects what the press picked (or the material under it).
    void handleClick();
    // An object drag when pixel `p` lies on a manipulator handle of the selected item.
    [[nodiscard]] std::optional<ObjectDrag> beginObjectDrag(const QPoint& p);
    // Moves, scales or turns the dragged item for the cursor at pixel `p`; false when no object
    // drag is in progress (or its item has gone).
    bool objectDrag(const QPoint& p, const dawn::TargetedTransform& cam);
    // Places a definition or applies a material asset where a drop picked.
    void instantiateAt(entt::entity entity, const dawn::PickResult& pick, bool cleanUp);
    // Whether the camera this view navigates is locked, so that navigating shows the forbidden
    // cursor: here the document's current camera.
    [[nodiscard]] virtual bool navigationLocked() const;

private:
    void updateSize();

    friend class RenderTargetInputHandler;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
