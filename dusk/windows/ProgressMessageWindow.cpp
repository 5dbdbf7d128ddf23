/*
 * Shows the progress of one engine task in a floating window. The content widget puts an indicator
 * and a label in the upper row and the rings, centred, in the lower one. The window registers with
 * the render engine as an observer when it is built, so the engine's calls to progress() drive all
 * that changes afterwards. Each call either updates label and rings or, once, stops the indicator
 * and starts the delayed deletion.
 */
#include "dusk/windows/ProgressMessageWindow.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/EngineController.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/ActivityIndicator.h"
#include "dusk/windows/ProgressBarWidget.h"

#include "render/RenderEngine.h"

#include "noon/widgets/Label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorin::dusk {

// The three children are created without a parent; the layouts below hand them to the row widgets,
// which then own them.
ProgressMessageWidget::ProgressMessageWidget(QWidget* parent)
    : QWidget(parent), m_progress(new ProgressBarWidget(ProgressBarWidget::Circular)),
      m_indicator(new ActivityIndicatorWidget(ActivityIndicator::Arcs)), m_label(new noon::Label) {
    m_progress->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_indicator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_indicator->setCompact(true);
    m_indicator->setRunning(true);

    auto* first = new QWidget;
    auto* firstLayout = new QHBoxLayout(first);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    firstLayout->addWidget(m_indicator);
    firstLayout->addWidget(m_label);

    auto* second = new QWidget;
    auto* secondLayout = new QHBoxLayout(second);
    secondLayout->setContentsMargins(0, 0, 0, 0);
    secondLayout->addStretch();
    secondLayout->addWidget(m_progress);
    secondLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    layout->addWidget(second);
}

ProgressMessageWidget::~ProgressMessageWidget() = default;

ProgressMessageWindow::ProgressMessageWindow(AppServices* controller, QWidget* parent)
    : MessageWindow(parent), RenderEngineObserver(controller->engineController().renderEngine()),
      m_content(new ProgressMessageWidget) {
    addWidget(m_content);
}

ProgressMessageWindow::~ProgressMessageWindow() = default;

void ProgressMessageWindow::progress(std::uint32_t kind, const std::vector<double>& fractions) {
    // Keeps deleteAfterDelay() to a single call and the last picture unchanged while the window
    // waits.
    if (m_ended) {
        return;
    }
    // The first fraction alone decides: {0.4, 1.0} is still running, {1.0, 0.3} has ended, and an
    // empty list also counts as the end.
    const bool running = !fractions.empty() && fractions.front() < 1.0;
    if (!running) {
        m_ended = true;
        m_content->indicator()->setRunning(false);
        deleteAfterDelay();
        return;
    }
    if (kind == dawn::RenderEngine::Rendering) {
        m_content->label()->setText(translate("Progress", "TXT_Render", "Render..."));
    } else if (kind == dawn::RenderEngine::Baking) {
        m_content->label()->setText(translate("Progress", "TXT_Baking", "Baking..."));
    } else {
        // Another kind of task gets no caption, but its rings are still updated.
        m_content->label()->clear();
    }
    m_content->progress()->setValues(fractions);
    m_content->indicator()->setRunning(true);
}

} // namespace quorin::dusk
