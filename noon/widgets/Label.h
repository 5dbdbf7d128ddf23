#pragma once

#include "noon/theme/Theme.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QMargins>

class QFrame;
class QLayout;
class QStyle;
class QWindow;

namespace quorin::noon {

// A label whose font and text colours follow a text role of the current theme. It watches the
// palette changes of the whole application, so that a theme change (which sets a new application
// palette) reaches it without any call.
class Label : public QLabel {
    Q_OBJECT
    Q_PROPERTY(quorin::noon::Theme::TextRole role READ role WRITE setRole NOTIFY roleChanged)

public:
    explicit Label(const QString& text, QWidget* parent = nullptr);
    explicit Label(QWidget* parent = nullptr);
    ~Label() override;

    [[nodiscard]] Theme::TextRole role() const { return m_role; }

public slots:
    void setRole(quorin::noon::Theme::TextRole role);

signals:
    void roleChanged();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void refresh();

    Theme::TextRole m_role{Theme::Body};
    bool m_refreshing{false};
};

// A double spin box that the mouse wheel steps by exactly one single step, finishing the edit at once.
class DoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// Separators as thick as the theme's border (1 pixel without the toolkit's style).
QFrame* createHorizontalSeparator(QWidget* parent, int maximumWidth = -1);
QFrame* createVerticalSeparator(QWidget* parent, int maximumHeight = -1);

// Centres the widget on its host (its parent widget when null), or on the first screen without one.
void centerWidget(QWidget* widget, QWidget* host = nullptr);
// Takes every item out of the layout, deleting its widgets at once and nested layouts recursively.
void clearLayout(QLayout* layout);
// The style's layout margins; zero for a null style.
[[nodiscard]] QMargins getLayoutMargins(const QStyle* style);
// The logical DPI of the widget's screen; 72 for a null widget or one without a screen.
[[nodiscard]] double getDpi(const QWidget* widget);
// The native window of the widget's top-level window, or null.
[[nodiscard]] QWindow* getWindowHandle(const QWidget* widget);

} // namespace quorin::noon
