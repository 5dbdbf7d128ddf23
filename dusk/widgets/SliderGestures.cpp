#include "dusk/widgets/SliderGestures.h"

#include "dusk/widgets/WidgetHelpers.h"

#include "foundation/command/CommandStack.h"

#include <QSlider>
#include <QEvent>
#include <QMouseEvent>

namespace quorin::dusk {

SliderGestures::SliderGestures(foundation::CommandStack& history, QObject* parent)
    : QObject(parent), m_history(history) {}

SliderGestures::~SliderGestures() {
    release();
}

bool SliderGestures::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // A slider, not a scroll bar: scrolling edits nothing.
        auto* slider = qobject_cast<QSlider*>(watched);
        if (slider != nullptr && slider->isEnabled() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            hold(slider);
        }
    } else if (type == QEvent::MouseButtonRelease && m_held &&
               static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
        release();
    }
    return QObject::eventFilter(watched, event);
}

void SliderGestures::hold(QSlider* slider) {
    if (m_held) {
        return;
    }
    // A value typed and not yet committed (the longitude beside the latitude's slider, a colour's
    // red beside its green slider) is stored before the slider edits the same value, which would
    // show the stored value again in its box and throw the typing away.
    commitPendingEdit();
    m_held = true;
    m_sliderGone = connect(slider, &QObject::destroyed, this, [this] { release(); });
    // Opened before the slider reads the press, which may already move it.
    m_history.beginGesture();
}

void SliderGestures::release() {
    if (!m_held) {
        return;
    }
    m_held = false;
    disconnect(m_sliderGone);
    m_history.endGesture();
}

} // namespace quorin::dusk
