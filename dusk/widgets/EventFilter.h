#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace vintra {

// Hands the events of one type that reach its target to a callback, whose answer decides whether
// the event stops there. The filter is a child of its target and dies with it.
template <QEvent::Type T>
class EventFilter : public QObject {
public:
    EventFilter(QObject* target, std::function<bool(QEvent*)> callback)
        : QObject(target), m_callback(std::move(callback)) {
        target->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == T && m_callback) {
            return m_callback(event);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent*)> m_callback;
};

// Tells a callback when its target widget is shown (true) or hidden or changes its window state
// (whether the state is exactly minimised); it never stops an event.
class VisibilityEventFilter : public QObject {
public:
    VisibilityEventFilter(QWidget* target, std::function<void(bool)> callback);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> m_callback;
    QWidget* m_target;
};

} // namespace vintra
