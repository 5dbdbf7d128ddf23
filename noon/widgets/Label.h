#pragma once

#include "noon/theme/Theme.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QValidator>
#include <QLabel>
#include <QMargins>

#include <optional>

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

// What every numeric box of the interface does beyond Qt's own spin boxes. A number typed beyond
// the range is taken while typing and clamped to the nearer bound when the edit is committed
// (Return or focus out), instead of the keystroke being refused. Once the box has committed, and
// until the user types again, the undo and redo keys are left to the window's shortcuts (the
// document's undo and redo) instead of undoing the box's text.
class NumericBoxBehaviour {
public:
    explicit NumericBoxBehaviour(QAbstractSpinBox* box);
    // Leaves the box's signals: the box outlives this part of it while it is destroyed.
    ~NumericBoxBehaviour();
    NumericBoxBehaviour(const NumericBoxBehaviour&) = delete;
    NumericBoxBehaviour& operator=(const NumericBoxBehaviour&) = delete;

    // The state of a text the base class judged: an out-of-range number becomes Intermediate.
    [[nodiscard]] QValidator::State validate(const QString& text, QValidator::State judged, double minimum,
                                             double maximum) const;
    // The bound a text beyond the range is clamped to; nullopt for a text within the range or no number.
    [[nodiscard]] std::optional<double> clampedValue(const QString& text, double minimum, double maximum) const;
    // True when the event is a shortcut override of the undo or redo keys that the box must let
    // through to the window.
    [[nodiscard]] bool passesUndoKeys(QEvent* event) const;

private:
    [[nodiscard]] std::optional<double> typedNumber(QString text) const;

    QAbstractSpinBox* m_box;
    bool m_typing = false;
    QMetaObject::Connection m_edited;
    QMetaObject::Connection m_finished;
};

// A double spin box that the mouse wheel steps by exactly one single step, finishing the edit at
// once, and that behaves as every numeric box (NumericBoxBehaviour).
class DoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    NumericBoxBehaviour m_behaviour;
};

// A whole-number spin box that behaves as every numeric box (NumericBoxBehaviour).
class SpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit SpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;

protected:
    bool event(QEvent* event) override;

private:
    NumericBoxBehaviour m_behaviour;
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
