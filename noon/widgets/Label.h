#pragma once

#include "noon/theme/Theme.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QValidator>
#include <QLabel>
#include <QMargins>

#include <functional>
#include <optional>
#include <utility>

class QFrame;
class QLocale;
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

// What every numeric box of the interface does beyond Qt's own spin boxes. A point or a comma typed
// in a number is its decimal point, never a group separator (Qt drops group separators once the
// range reaches 1000, which made "1,5" fifteen). The box never drops a key the user typed: a text
// that is not yet a number is kept while typing, and the edit is judged whole when it is committed
// (Return, Enter, Tab or the focus leaving). A number, in the exponent form too ("1e3"), is taken;
// beyond the range it is clamped to the nearer bound, and a value kept other than typed (clamped,
// rounded to the box's decimals or to its owner's step) is said on the frame, in the warning
// colour, with the number typed and the value kept in its tool tip. Anything else (no number, or a
// fraction in a whole-number box) is refused as a whole: the box shows its value from before the
// typing again, reports no change, and shows why, in its frame's error colour and a tool tip, until
// the user types again or the owner shows another value. A Return or Enter that commits a refused
// or changed entry stays in the box, so that no dialog's default button runs on it unseen. Escape
// while an edit is pending puts back the value from before it and stores nothing
// (cancelsEditOnEscape). Once the box has committed, and until the user types again, the undo and
// redo keys are left to the window's shortcuts (the document's undo and redo) instead of undoing
// the box's text. The box also knows whether the user changed its value since its owner last showed
// one, so that an owner can tell a typed value from a shown one.
class NumericBoxBehaviour {
public:
    explicit NumericBoxBehaviour(QAbstractSpinBox* box);
    // Follows the box's line edit, once the box has given it the toolkit's LineEdit, which shows a
    // refusal.
    void attach();
    // Leaves the box's signals: the box outlives this part of it while it is destroyed.
    ~NumericBoxBehaviour();
    NumericBoxBehaviour(const NumericBoxBehaviour&) = delete;
    NumericBoxBehaviour& operator=(const NumericBoxBehaviour&) = delete;

    // The behaviour of a box of the toolkit (DoubleSpinBox or SpinBox); null for any other box.
    [[nodiscard]] static NumericBoxBehaviour* of(QAbstractSpinBox* box);

    // The field's own judgement of a typed text.
    using Judge = std::function<QValidator::State(QString&)>;
    // The rule for the separators of a number typed in any numeric field: a point or a comma in
    // the number (text[start, start + length)) becomes the locale's decimal point, and another
    // group separator of the locale is refused. The field's judge then validates the text; a
    // number with a decimal point in a field of whole numbers is judged without its point and is
    // at best Intermediate: it may be typed on or over, never committed.
    static QValidator::State validateNumber(QString& text, const QLocale& locale, bool whole,
                                            const Judge& judge, int start = 0, int length = -1);
    // True when the number holds a decimal point, as a whole-number field must refuse at commit.
    static bool holdsFraction(const QString& number, const QLocale& locale);
    // The number a committed text gives, a point or a comma as its decimal point and the exponent
    // form ("1e3") read; empty for a text that is no finite number.
    [[nodiscard]] static std::optional<double> readNumber(QString number, const QLocale& locale);
    // Why a number field refuses the committed text (nothing typed, no number, a fraction in a
    // whole-number field); nullopt for a text it takes. Every number field, a spin box or a line
    // edit that holds a number, judges a commit by this.
    [[nodiscard]] static std::optional<QString> refusalOfNumber(const QString& typed, const QLocale& locale,
                                                                bool whole);
    // A number as a box's words name it: without group separators, to twelve digits.
    [[nodiscard]] static QString readableNumber(double number, const QLocale& locale);

    // The box's judgement of a text while it is typed: the base class's, where a text it refuses
    // (not a number yet, a number beyond the range, an exponent) is Intermediate, kept as typed.
    [[nodiscard]] QValidator::State validate(QString& text, bool whole, const Judge& judge) const;
    [[nodiscard]] bool holdsFraction(const QString& text) const;
    // The value a committed text gives: the number typed, clamped to the range, or the value from
    // before the typing for a text the box refuses.
    [[nodiscard]] double committedValue(const QString& text, bool whole, double minimum,
                                        double maximum) const;
    // The box's value when the user started the edit: what a refused or cancelled edit gives back.
    [[nodiscard]] double valueBeforeEdit() const { return m_valueBeforeEdit; }

    // What the box does with an event before its base class: the undo keys passed to the window,
    // Escape cancelling a pending edit, a commit (Return, Enter, the focus leaving) judging the typed
    // text first; a Return or Enter whose entry is refused goes no further (isCommitKey). True when
    // the event is handled and must go no further.
    [[nodiscard]] bool handleEvent(QEvent* event, bool whole);
    // What the box does once its base class has handled the event: after a commit, whose value its
    // owner has stored and shown by then, it says so when that value is not the number typed (kept
    // within the range, rounded to the box's decimals or the owner's step), and keeps the Return.
    void afterEvent(QEvent* event);

    // The user is typing: the text is theirs until the edit is committed.
    [[nodiscard]] bool typing() const { return m_typing; }
    // The user typed or stepped since the last forgetChange.
    [[nodiscard]] bool changed() const { return m_changed; }
    // The user steps the value (a step key, a button, the wheel): called before the value changes.
    void noteChange();
    // The owner shows a stored value: an edit not finished is dropped, a refusal shown is cleared.
    void forgetChange();
    // Why the last committed text was refused; empty while no refusal is shown.
    [[nodiscard]] QString refusal() const;
    // What the box says of a value kept other than typed; empty while it says nothing.
    [[nodiscard]] QString notice() const;
    // The owner refuses the value the box gave (a target at the very point it is aimed from): the
    // box, which the owner has set back to the stored value, shows why as it shows its own refusals.
    void refuse(const QString& why);

private:
    // Where the number lies in the box's text: after the prefix, before the suffix.
    [[nodiscard]] std::pair<int, int> numberSpan(const QString& text) const;
    [[nodiscard]] std::optional<double> typedNumber(const QString& text) const;
    [[nodiscard]] double boxValue() const;
    [[nodiscard]] double boxMinimum() const;
    [[nodiscard]] double boxMaximum() const;
    // A number committed, and its text as typed.
    struct TypedNumber {
        double value;
        QString text;
    };
    // Shows a notice when the value shown after a commit is not the number typed; true when it did.
    bool tellWhatWasKept(const TypedNumber& typed);
    void setBoxValue(double value);
    void beginEdit();
    // Why the box refuses the typed text; nullopt for a text it takes.
    [[nodiscard]] std::optional<QString> refusalOf(const QString& text, bool whole) const;
    // Refuses the typed text whole when it is no number the box can take; true when it did.
    bool judgeTyping(bool whole);
    // Puts back the value from before the edit, which then counts as no change.
    void cancelEdit();
    void showRefusal(const QString& why);

    QAbstractSpinBox* m_box;
    QLineEdit* m_edit = nullptr;
    bool m_typing = false;
    bool m_changed = false;
    // An edit (typing or steps) begun and not yet committed or cancelled.
    bool m_pending = false;
    double m_valueBeforeEdit = 0.0;
    // The number of the text being committed, until the commit has been handled, and the event that
    // commits it: the events the box is sent while its base class handles that one (the input
    // method's queries as the text is selected) are not the commit.
    std::optional<TypedNumber> m_committing;
    const QEvent* m_commitEvent = nullptr;
    // A number committed as typed, until the owner shows the value it stored.
    std::optional<TypedNumber> m_awaitingShow;
    // The value a notice on show speaks of.
    std::optional<double> m_notice;
    QMetaObject::Connection m_edited;
    QMetaObject::Connection m_finished;
};

// A double spin box that the mouse wheel steps by exactly one single step, finishing the edit at
// once, and that behaves as every numeric box (NumericBoxBehaviour).
//
// An owner that edits a value held elsewhere (a document's) gives it with setStoredValue: the box
// shows it rounded to its decimals but keeps it as it is, and takeEdit, called when an edit
// finishes, answers a value only when the user typed or stepped to one other than the stored value.
//
// A box may carry a unit instead of a suffix: the unit follows the number while the box has room
// for the whole text in its edit field; where it has not (a far coordinate in a narrow box), the
// box shows the number alone, never fewer of its digits, with the whole text in its tool tip. The
// unit counts in the box's size hint whether it shows or not, so boxes laid out side by side keep
// their widths when one of them drops it.
class DoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);

    [[nodiscard]] NumericBoxBehaviour& behaviour() { return m_behaviour; }

    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;
    void stepBy(int steps) override;
    [[nodiscard]] QSize sizeHint() const override;

    void setUnit(const QString& unit);
    // The least width at which the box draws the text whole: the text as the line edit measures
    // it, with the style's frame and padding around the edit field, the line edit's margins and a
    // pixel for the cursor.
    [[nodiscard]] int widthShowing(const QString& text) const;

    // Shows the value, bounded by the range, without emitting, and keeps it unrounded.
    void setStoredValue(double value);
    // The value last stored or taken from an edit, unrounded.
    [[nodiscard]] double storedValue() const { return m_stored; }
    // The value the user committed when they changed the box since the value was stored and
    // committed a value other than the stored one, which it then becomes; empty otherwise.
    [[nodiscard]] std::optional<double> takeEdit();

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Shows the unit when the whole text fits and drops it when it does not; never while the user
    // is typing, whose text it would replace.
    void fitUnit();
    // The width the edit field leaves for the text when the box is `width` pixels wide.
    [[nodiscard]] int textRoom(int width) const;

    NumericBoxBehaviour m_behaviour;
    double m_stored = 0.0;
    QString m_unit;
};

// A whole-number spin box that behaves as every numeric box (NumericBoxBehaviour).
class SpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit SpinBox(QWidget* parent = nullptr);

    [[nodiscard]] NumericBoxBehaviour& behaviour() { return m_behaviour; }

    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;
    void stepBy(int steps) override;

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
