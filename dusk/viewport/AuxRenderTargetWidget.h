#pragma once

#include "dusk/viewport/RenderTargetWidget.h"

#include "api/Auxiliary.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>

namespace quorin::dusk {

namespace view {

// The handle a drag in view `camera` acts as: the single-axis handle that points at the viewer
// of each view becomes the free move in that view's plane.
[[nodiscard]] std::uint32_t auxHandle(dawn::AuxiliaryCamera camera, std::uint32_t handle);
// The world units one device pixel of the view spans: the engine's parallel view spans `extent`
// across the longer side of the window of `windowSize` device pixels.
[[nodiscard]] float unitsPerDevicePixel(const glm::uvec2& windowSize, float extent);
// The camera moved in its own plane by `motion` (logical pixels, y down) so that the point under
// the cursor stays under it.
[[nodiscard]] dawn::TargetedTransform orthoPanTransform(const dawn::TargetedTransform& start, const glm::vec2& motion,
                                                        const glm::uvec2& windowSize, float extent,
                                                        double devicePixelRatio = 1.0);
// The view-plane offset of a drag from normalised view point `anchor` to `point` in a window of
// `windowSize` device pixels: the dragged item follows the cursor.
[[nodiscard]] glm::vec3 auxDragOffset(const dawn::TargetedTransform& cam, const glm::vec2& extent,
                                      const glm::vec2& anchor, const glm::vec2& point,
                                      const glm::uvec2& windowSize);
// Normalised view coordinates of a target pixel: both axes divided by the width.
[[nodiscard]] glm::vec2 normalisedViewPoint(const QPoint& pixel, const glm::uvec2& windowSize);

// Extent change per wheel degree, and with Control held.
inline constexpr float kAuxWheelStep = -0.1f;
inline constexpr float kAuxWheelStepFast = -1.0f;

} // namespace view

// The orthographic view of the auxiliary window on the engine's auxiliary target. Each tick it
// pans (middle button, or left with Shift), zooms with the wheel by changing the extent, and
// drags manipulator handles: items move in the view's plane, cameras and their targets and light
// targets move; Control keeps a moved camera or light aimed at the point it aimed at. Every
// change is written through the undoable setters, so a drag is one undo step.
class AuxRenderTargetWidget : public RenderTargetWidget {
    Q_OBJECT

public:
    explicit AuxRenderTargetWidget(AppServices* controller, QWidget* parent = nullptr);
    ~AuxRenderTargetWidget() override;

    using RenderTargetWidget::update;
    void update(float delta, bool inputActive) override;

    [[nodiscard]] bool targetMode() const { return m_targetMode; }

protected:
    // The 2D views move their own cameras, which have no lock: the main camera's lock does not
    // hold them.
    [[nodiscard]] bool navigationLocked() const override { return false; }
    // An object drag when pixel `p` lies on a handle and the selection holds what it moves.
    [[nodiscard]] std::optional<ObjectDrag> beginAuxObjectDrag(const QPoint& p);
    // Moves the dragged entity for the cursor at `p`, from the cursor at `origin` when the drag
    // has no anchor yet; false when nothing was done.
    bool auxObjectDrag(const QPoint& p, const QPoint& origin, const dawn::TargetedTransform& cam,
                       const glm::vec2& extent, dawn::AuxiliaryCamera view);
    [[nodiscard]] dawn::PickResult auxPickPivot(const QPoint& p);

private:
    // The drag in progress follows this tick's cursor motion to `p`.
    void dragStep(const QPoint& p, const QPoint& origin, dawn::TargetedTransform& cam,
                  const glm::vec2& extent, dawn::AuxiliaryCamera view);
    void setTargetColors(bool held);
    void moveLightTarget(const ObjectDrag& drag, const glm::vec3& offset);
    [[nodiscard]] glm::uvec2 windowSize() const;

    bool m_anchorReset = true;
    bool m_targetMode = false;
    glm::vec2 m_anchor{0.0f};
};

} // namespace quorin::dusk
