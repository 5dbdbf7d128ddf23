#pragma once

#include "render/RenderEngineObserver.h"

#include <QObject>
#include <QString>

#include <deque>
#include <utility>

namespace quorin::dusk {

class AppServices;

// Turns the render engine's messages about output files, and the reason of a bake that could not
// run, into modal message boxes. The engine
// sends them from inside its tick, where a modal box would run a nested event loop that ticks
// the engine again: the boxes are shown once the tick has returned, one per message, one after
// the other.
class RenderMessageWindow : public dawn::RenderEngineObserver {
public:
    enum Level : int { Warning = 2, Critical = 3 };

    explicit RenderMessageWindow(AppServices* controller);
    ~RenderMessageWindow();

    // dawn::RenderEngineObserver
    void message(std::uint32_t code, const std::string& text) override;
    void bakeFailed(const dawn::BakeFailure& failure) override;

    // The text of a message code with the argument filled in; empty for a code without one.
    [[nodiscard]] static QString messageText(std::uint32_t code, const QString& argument);
    // Why a bake did not run, and what makes it run.
    [[nodiscard]] static QString bakeFailureText(const dawn::BakeFailure& failure);
    // A modal box: "Fatal Error" and the critical icon at level 3, "Warning" otherwise.
    static void showMessage(int level, const QString& text);

    // The messages still waiting for their box.
    [[nodiscard]] std::size_t pendingCount() const { return m_pending.size(); }

private:
    void showPending();

    // Ends the queued showing with the window.
    QObject m_context;
    std::deque<std::pair<int, QString>> m_pending;
    bool m_showing = false;
};

} // namespace quorin::dusk
