#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace quorin::dusk {

// A borderless, application-modal floating panel with rounded corners and a Cancel button,
// which keeps itself centred on its parent's window. Content added with addWidget stands above
// the button. It can delete itself 1500 ms after a final message.
class MessageWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDeleteDelayMs = 1500;
    // The object name of the deletion's timer.
    static constexpr const char* kDeleteTimerName = "deleteAfterDelay";

    explicit MessageWindow(QWidget* parent = nullptr);
    ~MessageWindow() override;

    // Adds `widget` above the button and above the widgets added before it.
    void addWidget(QWidget* widget);
    // Deletes the window 1500 ms from now; a window destroyed earlier is left alone.
    void deleteAfterDelay();

    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }

signals:
    void cancelClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_cancel;
    QVBoxLayout* m_layout;
};

} // namespace quorin::dusk
