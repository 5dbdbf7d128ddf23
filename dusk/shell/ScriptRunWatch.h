#pragma once

#include "script/LuaEngine.h"

#include <QObject>
#include <QPointer>

namespace quorin::noon {
class Action;
}

namespace quorin::dusk {

class MessageWindow;

// Keeps the program answering while a script of the user's runs (a file given with "-s", one
// chosen with Tools > Run Lua script..., a step of its `task`): between two slices of the run it
// lets the event loop handle what is waiting; once the run has taken a second it shows a box with
// a moving indicator and Cancel, which is modal like every progress box. Cancel stops the run; so
// does the program's end (Quit, the last window closed). The quit keys on the box ask for the
// program's Quit, with its question about unsaved changes, as they do on the main window.
class ScriptRunWatch final : public QObject, public dawn::LuaEngine::RunWatch {
    Q_OBJECT

public:
    // How long a run goes before the box shows.
    static constexpr std::int64_t kBoxDelayNanoseconds = 1'000'000'000;

    // Watches the runs of `lua` until destroyed. `quit` is the program's Quit (null for none).
    ScriptRunWatch(dawn::LuaEngine& lua, noon::Action* quit, QObject* parent = nullptr);
    ~ScriptRunWatch() override;
    ScriptRunWatch(const ScriptRunWatch&) = delete;
    ScriptRunWatch& operator=(const ScriptRunWatch&) = delete;

    Answer betweenSlices(std::int64_t runNanoseconds) override;
    void runEnded() override;

private:
    void showBox();

    dawn::LuaEngine& m_lua;
    QPointer<noon::Action> m_quit;
    QPointer<MessageWindow> m_box;
    bool m_cancelled = false;
    // Set once the program's event loop was told to end: every run from then on stops.
    bool m_quitting = false;
};

} // namespace quorin::dusk
