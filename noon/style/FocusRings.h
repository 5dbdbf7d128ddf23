#pragma once

#include "noon/paint/PaintingPrimitives.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

namespace quorin::noon {

class WidgetAnimationManager;

// The focus rings of the controls the style polishes: a control's ring is drawn by a focus frame
// over it, and that frame exists only while the ring shows, from the moment the control takes the
// focus until its ring has faded after it lost it. A frame kept for every control would be a
// sibling of its own for each of the hundreds of controls of a window: each one is painted,
// clipped against and moved with every layout and repaint of that window although it draws
// nothing unless its control has the focus.
class FocusRings : public QObject {
public:
    FocusRings(WidgetAnimationManager& animations, QObject* parent);
    ~FocusRings() override;

    // The control shows a ring when it has the focus (the style asks this while polishing it);
    // forget() undoes it. A control that shapes its ring itself gives the ring's corner radii.
    void follow(QWidget* control);
    void follow(QWidget* control, const RadiusesF& radii);
    void forget(QWidget* control);

    // The frame that draws the control's ring now, or null while the control shows none.
    [[nodiscard]] QFocusFrame* frameOf(const QWidget* control) const;

    // How long a ring takes to fade out after its control lost the focus.
    void setFadeDuration(int milliseconds) { m_fadeMs = milliseconds; }

private:
    void focusMoved(QWidget* now);
    void show(QWidget* control);
    void fade(QWidget* control, QFocusFrame* frame);
    void drop(const QWidget* control);

    WidgetAnimationManager& m_animations;
    QHash<const QWidget*, QPointer<QFocusFrame>> m_frames;
    int m_fadeMs{0};
};

} // namespace quorin::noon
