#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;

namespace quorin::dusk {

class LabelWidget;
class ProgressText;

// The content of a running task's row: title, percentage, progress bar, step and description,
// and the function that cancels the task.
class ProgressItemWidget : public QWidget {
    Q_OBJECT

public:
    explicit ProgressItemWidget(QWidget* parent = nullptr);
    ~ProgressItemWidget() override;

    void setTitle(const QString& text);
    // p ≥ 0: the bar and the percentage show ⌊p × 100⌋; otherwise the percentage hides.
    void setProgress(double progress);
    // "Step 2 (40%)".
    void setStep(unsigned step, double progress);
    void setStepText(const QString& text);
    void setDescription(const QString& text);
    // A busy bar (range 0 to 0) or a bar of 0 to 100.
    void setBusy(bool busy);
    void setCancelFunction(std::function<void()> cancel) { m_cancel = std::move(cancel); }
    [[nodiscard]] std::function<void()> cancelFunction() const { return m_cancel; }

    [[nodiscard]] LabelWidget* titleLabel() const { return m_title; }
    [[nodiscard]] QLabel* stepLabel() const { return m_step; }
    [[nodiscard]] QLabel* descriptionLabel() const { return m_description; }
    [[nodiscard]] QLabel* percentLabel() const;
    [[nodiscard]] QProgressBar* bar() const { return m_bar; }

private:
    LabelWidget* m_title;
    QLabel* m_step;
    QLabel* m_description;
    ProgressText* m_percent;
    QProgressBar* m_bar;
    std::function<void()> m_cancel;
};

} // namespace quorin::dusk
