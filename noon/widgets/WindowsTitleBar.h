/*
 * Declares a title bar widget and a separate holder for frameless-window measures. The bar owns
 * its parts and hands out pointers to them, so callers fill the leading and content widgets while
 * the bar keeps the title placed and the buttons in step. The two classes do not refer to each
 * other, so code using both has to carry values such as the height between them.
 */
#pragma once

#include "noon/widgets/WindowsTitleBarButton.h"

#include <QColor>
#include <QWidget>

// Forward declarations keep this header light; code that uses titleLabel() has to include QLabel
// itself.
class QHBoxLayout;
class QLabel;

namespace quorin::noon {

// A client-side title bar: a leading widget, a content widget, the window title and the three
// caption buttons, which act on the bar's window.
class WindowsTitleBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(quorin::noon::SystemTheme buttonsSystemTheme READ buttonsSystemTheme WRITE setButtonsSystemTheme NOTIFY
                   buttonsSystemThemeChanged)
    Q_PROPERTY(quorin::noon::SystemWindowType systemWindowType READ systemWindowType WRITE setSystemWindowType NOTIFY
                   systemWindowTypeChanged)

public:
    explicit WindowsTitleBar(QWidget* parent = nullptr);

    [[nodiscard]] const QColor& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // Not a field of the bar: the answer comes from the minimize button.
    [[nodiscard]] SystemTheme buttonsSystemTheme() const;
    void setButtonsSystemTheme(SystemTheme theme);
    [[nodiscard]] SystemWindowType systemWindowType() const;
    void setSystemWindowType(SystemWindowType type);

    // These parts are children of the bar and are deleted with it. The pointers are set once in
    // the constructor, so callers must not delete the widgets behind them.
    [[nodiscard]] QWidget* leadingWidget() const { return m_leadingWidget; }
    [[nodiscard]] QWidget* contentWidget() const { return m_contentWidget; }
    [[nodiscard]] WindowsTitleBarButton* minimizeButton() const { return m_minimizeButton; }
    [[nodiscard]] WindowsTitleBarButton* maximizeButton() const { return m_maximizeButton; }
    [[nodiscard]] WindowsTitleBarButton* closeButton() const { return m_closeButton; }
    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    // Use this rather than setting the label's text directly, since it also measures and places
    // the title again.
    void setTitle(const QString& title);

signals:
    // The three change signals fire only when a setter receives a different value, after the new
    // state is in place.
    void backgroundColorChanged();
    void buttonsSystemThemeChanged();
    void systemWindowTypeChanged();
    // Carries no position, so a listener that opens a menu must find the place itself.
    void systemMenuTriggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void placeTitle();
    void applyTitleColor();
    void toggleMaximized();

    // Invalid by default, which means no background is painted.
    QColor m_backgroundColor;
    QHBoxLayout* m_layout;
    QWidget* m_leadingWidget;
    QWidget* m_contentWidget;
    WindowsTitleBarButton* m_minimizeButton;
    WindowsTitleBarButton* m_maximizeButton;
    WindowsTitleBarButton* m_closeButton;
    // Created last, as members are initialised in this order, so the label is stacked above its
    // sibling widgets.
    QLabel* m_titleLabel;
};

// The measures a frameless window needs: resize margins, margins while maximized, title-bar
// height and the width of the system-menu area.
class FramelessWindowBehavior : public QObject {
    Q_OBJECT
    Q_PROPERTY(QMargins resizeMargins READ resizeMargins WRITE setResizeMargins NOTIFY resizeMarginsChanged)
    Q_PROPERTY(QMargins maximizedMargins READ maximizedMargins WRITE setMaximizedMargins NOTIFY maximizedMarginsChanged)
    Q_PROPERTY(int titleBarHeight READ titleBarHeight WRITE setTitleBarHeight NOTIFY titleBarHeightChanged)
    Q_PROPERTY(int systemMenuAreaWidth READ systemMenuAreaWidth WRITE setSystemMenuAreaWidth NOTIFY
                   systemMenuAreaWidthChanged)

public:
    explicit FramelessWindowBehavior(QObject* parent = nullptr);

    // Returns a reference to the stored margins, so copy them if they must outlive this object or
    // a later change.
    [[nodiscard]] const QMargins& resizeMargins() const { return m_resizeMargins; }
    void setResizeMargins(const QMargins& margins);
    [[nodiscard]] const QMargins& maximizedMargins() const { return m_maximizedMargins; }
    void setMaximizedMargins(const QMargins& margins);
    [[nodiscard]] int titleBarHeight() const { return m_titleBarHeight; }
    void setTitleBarHeight(int height);
    [[nodiscard]] int systemMenuAreaWidth() const { return m_systemMenuAreaWidth; }
    void setSystemMenuAreaWidth(int width);

signals:
    void resizeMarginsChanged();
    void maximizedMarginsChanged();
    void titleBarHeightChanged();
    void systemMenuAreaWidthChanged();
    void scaleFactorChanged();

private:
    QMargins m_resizeMargins;
    QMargins m_maximizedMargins;
    // Equal to the height hint of a main-window caption button, but not linked to it.
    int m_titleBarHeight{32};
    // Never negative, as the setter raises lower values to 0.
    int m_systemMenuAreaWidth{0};
};

} // namespace quorin::noon
