/*
 * Turns a widget's show, hide and window-state events into calls of a bool callback, then lets the
 * base filter pass the event on.
 */
#include "dusk/widgets/EventFilter.h"

namespace vintra {

VisibilityEventFilter::VisibilityEventFilter(QWidget* target, std::function<void(bool)> callback)
    : QObject(target), m_callback(std::move(callback)), m_target(target) {
    target->installEventFilter(this);
}

bool VisibilityEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (m_callback) {
        switch (event->type()) {
        case QEvent::Show:
            m_callback(true);
            break;
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            // An equality, not a flag test: a window both minimised and maximised gives false.
            m_callback(m_target->windowState() == Qt::WindowMinimized);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vintra
