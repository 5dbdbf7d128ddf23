#pragma once

#include "dusk/viewport/RenderTargetWidget.h"

namespace quorin::dusk {

// The main perspective viewport on the engine's real-time (Art) target. Each tick it turns the
// input into camera navigation (wheel zoom toward the point under the cursor, drags by the
// mouse mode, arrow and page keys with a short glide), clicks into selection or the pipette,
// presses on the manipulator into object drags and Delete into deletion, then writes the
// changed camera back through its undoable setter, so a continuous move is one undo step.
class ArtRenderTargetWidget : public RenderTargetWidget {
    Q_OBJECT

public:
    explicit ArtRenderTargetWidget(AppServices* controller, QWidget* parent = nullptr);
    ~ArtRenderTargetWidget() override;

    using RenderTargetWidget::update;
    void update(float delta, bool inputActive) override;

private:
    // Mouse buttons and the wheel. Every tick of a drag moves by that tick's cursor motion, the
    // ticks that see its press and its release included, whatever else the tick sees.
    void handleMouse(dawn::TargetedTransform& cam, double fieldOfView);
    // One wheel step toward the point under pixel `p`.
    void wheelZoomAt(const QPoint& p, dawn::TargetedTransform& cam, float wheel);
    // A camera drag from pixel `origin`, in the temporary mode of a middle or right press.
    void beginNavigationDrag(const QPoint& origin, const dawn::TargetedTransform& cam, bool middlePressed,
                             bool rightPressed);
    // The drag in progress follows the cursor at pixel `p`.
    void dragStep(const QPoint& p, dawn::TargetedTransform& cam, double fieldOfView);
    // Ends the temporary mode of a middle or right press once no button is down although no tick
    // saw the release: a focus loss between the release and the tick forgets the release.
    void endLostButtonMode();

    // Whether the temporary mode in use came from a middle or right press in this view.
    bool m_buttonMode = false;
};

} // namespace quorin::dusk
