#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace quorin::test {

// Answers the next message box that runs modally: `poll` looks at every pass of the event loop
// until one is the active modal widget, hands it to `answer` once and stops. The box's own event
// loop keeps the polling going while it runs.
inline void answerNextMessageBox(QTimer& poll, std::function<void(QMessageBox&)> answer) {
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&poll, answer = std::move(answer)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        poll.stop();
        answer(*box);
    });
    poll.start();
}

} // namespace quorin::test
