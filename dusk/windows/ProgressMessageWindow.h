#pragma once

#include "dusk/windows/MessageWindow.h"

#include "render/RenderEngineObserver.h"

namespace quorin::noon {
class Label;
}

namespace quorin::dusk {

class ActivityIndicatorWidget;
class AppServices;
class ProgressBarWidget;

// The content of the progress window: a busy indicator beside "Render..." or "Baking...", and
// rings of the progress values below.
class ProgressMessageWidget : public QWidget {
    Q_OBJECT

public:
    explicit ProgressMessageWidget(QWidget* parent = nullptr);
    ~ProgressMessageWidget() override;

    [[nodiscard]] ProgressBarWidget* progress() const { return m_progress; }
    [[nodiscard]] ActivityIndicatorWidget* indicator() const { return m_indicator; }
    [[nodiscard]] noon::Label* label() const { return m_label; }

private:
    ProgressBarWidget* m_progress;
    ActivityIndicatorWidget* m_indicator;
    noon::Label* m_label;
};

// The floating panel of a running render or bake: it follows the render engine's progress and
// ends itself 1500 ms after the task's final notification, whichever way the task ended. Its
// Cancel button only emits cancelClicked; whoever opened it cancels the task.
class ProgressMessageWindow : public MessageWindow, public dawn::RenderEngineObserver {
    Q_OBJECT

public:
    ProgressMessageWindow(AppServices* controller, QWidget* parent = nullptr);
    ~ProgressMessageWindow() override;

    // dawn::RenderEngineObserver
    void progress(std::uint32_t kind, const std::vector<double>& fractions) override;

    [[nodiscard]] ProgressMessageWidget* content() const { return m_content; }

private:
    ProgressMessageWidget* m_content;
    // Set by the task's final notification: the window then only waits to go, and the next task,
    // which gets a window of its own, leaves it as it is.
    bool m_ended = false;
};

} // namespace quorin::dusk
