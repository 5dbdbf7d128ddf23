#include "dusk/shell/ScriptRunWatch.h"

#include "dusk/core/Translate.h"
#include "dusk/windows/MessageWindow.h"
#include "dusk/windows/ProgressMessageWindow.h"
#include "dusk/windows/ProgressBarWidget.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/Label.h"

#include <QApplication>
#include <QEventLoop>
#include <QShortcut>
#include <QTimer>

namespace quorin::dusk {

ScriptRunWatch::ScriptRunWatch(dawn::LuaEngine& lua, noon::Action* quit, QObject* parent)
    : QObject(parent), m_lua(lua), m_quit(quit) {
    m_lua.setRunWatch(this);
}

ScriptRunWatch::~ScriptRunWatch() {
    m_lua.setRunWatch(nullptr);
    delete m_box;
}

dawn::LuaEngine::RunWatch::Answer ScriptRunWatch::betweenSlices(std::int64_t runNanoseconds) {
    if (!m_quitting && runNanoseconds >= kBoxDelayNanoseconds && m_box == nullptr) {
        showBox();
    }
    if (!m_quitting) {
        // What waits is handled: input, painting, timers (the engine's tick does not start again
        // while one runs).
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Once the program was told to end, every event loop begun after it ends at once: a loop
        // that ends before its own first turn says so.
        QEventLoop probe;
        bool turnCame = false;
        QTimer::singleShot(0, &probe, [&probe, &turnCame] {
            turnCame = true;
            probe.quit();
        });
        probe.exec();
        m_quitting = !turnCame;
    }
    if (m_quitting) {
        return Answer::Quit;
    }
    return m_cancelled ? Answer::Cancel : Answer::GoOn;
}

void ScriptRunWatch::runEnded() {
    m_cancelled = false;
    if (m_box != nullptr) {
        // Hidden at once, so that its modality ends with the run; deleted from the event loop.
        m_box->hide();
        m_box->deleteLater();
        m_box = nullptr;
    }
}

void ScriptRunWatch::showBox() {
    auto* box = new MessageWindow(QApplication::activeWindow());
    box->setWindowTitle(QStringLiteral("Lua Script"));
    auto* content = new ProgressMessageWidget;
    content->progress()->hide();
    content->label()->setText(translate("Progress", "TXT_LuaScriptRunning", "Running Lua script..."));
    box->addWidget(content);
    connect(box, &MessageWindow::cancelClicked, this, [this] { m_cancelled = true; });
    if (m_quit != nullptr) {
        // The box is modal: the program's quit keys, which act on the main window, would not
        // reach the program while it shows.
        for (const QKeySequence& keys : m_quit->shortcuts()) {
            auto* shortcut = new QShortcut(keys, box);
            connect(shortcut, &QShortcut::activated, this, [this] {
                if (m_quit != nullptr) {
                    m_quit->trigger();
                }
            });
        }
    }
    m_box = box;
    box->show();
}

} // namespace quorin::dusk
