/*
 * Tallies the wheel events sent to one widget through an event filter installed in the constructor
 * and removed in the destructor, so the widget must outlive the counter.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace quorin::test {

// Counts the wheel events that reach a widget.
class WheelCounter : public QObject {
public:
    explicit WheelCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~WheelCounter() override { m_widget->removeEventFilter(this); }
    WheelCounter(const WheelCounter&) = delete;
    WheelCounter& operator=(const WheelCounter&) = delete;

    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Wheel) {
            ++count;
        }
        // False lets the widget still receive the event, so counting changes nothing.
        return false;
    }

private:
    QWidget* m_widget;
};

} // namespace quorin::test
