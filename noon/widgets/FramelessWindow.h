#pragma once

#include <QMainWindow>

namespace quorin::noon {

class FramelessWindowBehavior;

// The main-window base of the program's own windows. It sets no window flags; when a window
// makes itself frameless (Qt::FramelessWindowHint), the user can still move it by its title-bar
// strip and resize it from its edges, within the measures of behavior().
class FramelessWindow : public QMainWindow {
public:
    explicit FramelessWindow(QWidget* parent = nullptr);
    ~FramelessWindow() override;

    using QMainWindow::setCentralWidget;

    // The resize margins and title-bar height used while frameless (6-pixel margins, a 32-pixel strip).
    [[nodiscard]] FramelessWindowBehavior* behavior() const { return m_behavior; }
    // The window edges (Qt::Edges) under a point in window coordinates; none outside the margins,
    // when maximized or when the window has a frame.
    [[nodiscard]] Qt::Edges edgesAt(const QPoint& pos) const;
    // Whether a press at the point moves the window: inside the title-bar strip, off the edges.
    [[nodiscard]] bool isMoveArea(const QPoint& pos) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    [[nodiscard]] bool isFrameless() const;

    FramelessWindowBehavior* m_behavior{nullptr};
    Qt::Edges m_dragEdges;
    bool m_moving{false};
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};

} // namespace quorin::noon
