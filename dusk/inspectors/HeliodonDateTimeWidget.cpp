#include "dusk/inspectors/HeliodonDateTimeWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/InspectorForms.h"

#include "noon/widgets/LineEdit.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimeEdit>
#include <QWheelEvent>

#include <optional>
#include <type_traits>
#include <utility>

namespace quorin::dusk {

namespace {

// The numeric forms a whole date may also be typed in beside the editor's own, in the order of
// day and month that the locale writes, then the international form.
QStringList numericDateFormats(const QLocale& locale) {
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    const bool dayFirst = shortFormat.indexOf('d') < shortFormat.indexOf('M');
    const QString dayMonth = dayFirst ? QStringLiteral("d%1M") : QStringLiteral("M%1d");
    QStringList formats;
    for (const QChar separator : {QChar('/'), QChar('.'), QChar('-')}) {
        formats << dayMonth.arg(separator) + separator + QStringLiteral("yyyy");
    }
    formats << QStringLiteral("yyyy-M-d");
    return formats;
}

// The forms a whole time of day may also be typed in beside the editor's own: an hour of one
// digit or two, with or without its seconds ("1:30:00", "7:45"); minutes and seconds have two
// digits, so that a time only begun ("07:4") is no time.
QStringList numericTimeFormats() {
    return {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")};
}

// Keys that only change what the next key types (modifiers, Caps Lock, dead keys): pressed in
// the middle of a value typed whole, they neither end nor change it.
bool isPartOfTyping(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key:
        return true;
    default:
        return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
    }
}

// Keys that move the cursor or the selection, or undo the typing, inside a text being typed.
bool editsTheTypedText(const QKeyEvent* event) {
    for (const QKeySequence::StandardKey key :
         {QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar, QKeySequence::MoveToStartOfLine,
          QKeySequence::MoveToEndOfLine, QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
          QKeySequence::SelectNextChar, QKeySequence::SelectPreviousChar, QKeySequence::SelectStartOfLine,
          QKeySequence::SelectEndOfLine, QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
          QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Copy,
          QKeySequence::Cut, QKeySequence::Paste, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfWord}) {
        if (event->matches(key)) {
            return true;
        }
    }
    const int key = event->key();
    return key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right;
}

// Keys that change the text: a character, Backspace, Delete, a cut or a paste.
bool changesTheText(const QKeyEvent* event) {
    const bool printable = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                           !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    return printable || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
           event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste);
}

} // namespace

// A date or time editor that takes the value typed into it whole, and that can show no value.
//
// However the user came into it (a click that leaves a cursor, Tab or Shift+Tab, which select its
// whole text, a selection made by hand), the first key that changes its text makes the text the
// user's: from then on the editor is a plain text box, whose keys edit the text where the cursor
// stands, until Return, Tab, another key that is no part of typing, or focus out, when the text is
// read whole: in the editor's own format, for a date in a numeric form, for a time with an hour of
// one digit. A value that reads is set at once (one change). Anything else is refused whole, as a
// number box refuses: the editor puts back what it showed and says why on its frame, and keeps the
// Return. Escape puts back what the editor showed. Qt's own editor would take the keys section by
// section, completing each section and keeping those whose keys it refused (the minutes and
// seconds of "10:30:00" typed after Tab, a time typed into the year of a date). Tab leaves the
// editor, as it leaves every value box, rather than moving between its sections; once the typing is
// committed, the undo and redo keys are the window's, as in every number box.
//
// Blank, it stands at its minimum with a blank special text, and its steps (arrow and page keys,
// the wheel) do nothing: there is no value to step from. Its owner announces nothing from a blank
// editor, since whatever it holds then was not read from the entity shown; a whole value typed
// into it is announced even when it equals the minimum.
template <class Edit> class BlankableEdit : public Edit {
public:
    template <class... Args> explicit BlankableEdit(Args&&... args) : Edit(std::forward<Args>(args)...) {
        // The toolkit's line edit, which can show a refusal.
        this->setLineEdit(new noon::LineEdit(this));
        this->setDateTime(this->dateTime());
    }

    // Shows why a typed value was refused; an empty reason takes it back.
    void showRefusal(const QString& why) { static_cast<noon::LineEdit*>(this->lineEdit())->showRefusal(why); }
    [[nodiscard]] QString refusal() const {
        return static_cast<const noon::LineEdit*>(this->lineEdit())->refusal();
    }

    [[nodiscard]] bool isBlank() const { return m_blank; }

    void setBlank(bool blank) {
        m_blank = blank;
        // An empty special text would show the minimum itself.
        this->setSpecialValueText(blank ? QStringLiteral(" ") : QString());
    }

    void stepBy(int steps) override {
        if (m_typingWhole) {
            // A step starts from the typed value, or from the value shown when it is refused.
            commitWholeValue();
        }
        if (!m_blank) {
            Edit::stepBy(steps);
        }
    }

    // While a whole value is typed, every text is the user's to finish; the editor's own check
    // would reshape it into the sections it holds.
    QValidator::State validate(QString& text, int& position) const override {
        if (!m_typingWhole) {
            return Edit::validate(text, position);
        }
        QString reshaped = text;
        int at = position;
        const QValidator::State state = Edit::validate(reshaped, at);
        return state == QValidator::Acceptable && reshaped == text ? state : QValidator::Intermediate;
    }

protected:
    QAbstractSpinBox::StepEnabled stepEnabled() const override {
        return m_blank ? QAbstractSpinBox::StepNone : Edit::stepEnabled();
    }

    bool event(QEvent* event) override {
        if (noon::leavesUndoToTheWindow(event, m_typingWhole)) {
            return true;
        }
        return Edit::event(event);
    }

    // Tab and Shift+Tab leave the editor whichever section holds the cursor.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    void focusInEvent(QFocusEvent* event) override {
        Edit::focusInEvent(event);
        // Come by the keyboard, the whole value is selected to be typed over, as in a number box;
        // a click leaves the cursor where it fell.
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
            this->lineEdit()->selectAll();
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit* edit = this->lineEdit();
        if (!m_typingWhole && changesTheText(event)) {
            beginWholeValue();
        }
        if (m_typingWhole) {
            if (changesTheText(event) || editsTheTypedText(event)) {
                // The line edit's own keys: the text is edited as in any text box.
                QCoreApplication::sendEvent(edit, event);
                event->accept();
                return;
            }
            // A keyboard sends Shift before a capital or ":", AltGr before "/" on some layouts:
            // such a key is part of what is being typed, not its end.
            if (isPartOfTyping(event->key())) {
                event->accept();
                return;
            }
            if (event->key() == Qt::Key_Escape) {
                abandonWholeValue();
                event->accept();
                return;
            }
            if (!commitWholeValue() && noon::isCommitKey(event)) {
                // The refusal keeps the key: a dialog's default button would run with the value
                // from before.
                event->accept();
                return;
            }
        }
        Edit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override {
        if (m_typingWhole) {
            commitWholeValue();
        }
        Edit::focusOutEvent(event);
    }

    void wheelEvent(QWheelEvent* event) override {
        if (m_typingWhole) {
            commitWholeValue();
        }
        Edit::wheelEvent(event);
    }

private:
    [[nodiscard]] std::optional<QDateTime> readWholeValue(QString text) const {
        int position = 0;
        if (Edit::validate(text, position) == QValidator::Acceptable) {
            return this->dateTimeFromText(text);
        }
        if constexpr (std::is_same_v<Edit, QDateEdit>) {
            for (const QString& format : numericDateFormats(this->locale())) {
                const QDate date = QDate::fromString(text, format);
                if (date.isValid() && date >= this->minimumDate() && date <= this->maximumDate()) {
                    return QDateTime(date, this->time());
                }
            }
        } else {
            for (const QString& format : numericTimeFormats()) {
                const QTime time = QTime::fromString(text, format);
                if (time.isValid()) {
                    return QDateTime(this->date(), time);
                }
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] QString refusalOf(const QString& text) const {
        if constexpr (std::is_same_v<Edit, QDateEdit>) {
            return text.isEmpty()
                       ? translate("Environment", "TXT_TypeADate", "Type a date.")
                       : translate("Environment", "TXT_NotADate-%1", "\u201c%1\u201d is not a date.")
                             .arg(text);
        } else {
            return text.isEmpty()
                       ? translate("Environment", "TXT_TypeATime", "Type a time of day.")
                       : translate("Environment", "TXT_NotATime-%1", "\u201c%1\u201d is not a time of day.")
                             .arg(text);
        }
    }

    // The text becomes the user's. Qt's editor follows the cursor from section to section and puts
    // a section's value back when the cursor leaves it: that is left off until the typing ends.
    void beginWholeValue() {
        m_typingWhole = true;
        QLineEdit* edit = this->lineEdit();
        QObject::disconnect(edit, SIGNAL(cursorPositionChanged(int,int)), this,
                            SLOT(_q_editorCursorPositionChanged(int,int)));
        if (m_blank) {
            edit->selectAll();
        }
    }

    void endWholeValue() {
        m_typingWhole = false;
        QObject::connect(this->lineEdit(), SIGNAL(cursorPositionChanged(int,int)), this,
                         SLOT(_q_editorCursorPositionChanged(int,int)), Qt::UniqueConnection);
    }

    // Puts back what the editor showed before the typing began.
    void abandonWholeValue() {
        endWholeValue();
        this->setDateTime(this->dateTime());
    }

    // Reads the typed text whole: true when it is stored, false when it is refused.
    bool commitWholeValue() {
        endWholeValue();
        const QString text = this->lineEdit()->text().trimmed();
        const std::optional<QDateTime> typed = readWholeValue(text);
        if (!typed) {
            this->setDateTime(this->dateTime());
            showRefusal(refusalOf(text));
            return false;
        }
        if (m_blank) {
            setBlank(false);
            // The minimum the blank editor stood at may be the very value typed: step aside
            // silently, so that setting it is a change that is announced.
            const QSignalBlocker blocker(this);
            this->setDateTime(*typed == this->minimumDateTime() ? this->maximumDateTime()
                                                                : this->minimumDateTime());
        }
        this->setDateTime(*typed);
        return true;
    }

    bool m_blank = false;
    bool m_typingWhole = false;
};

HeliodonDateTimeWidget::HeliodonDateTimeWidget(QWidget* parent)
    : QWidget(parent), m_date(new BlankableEdit<QDateEdit>(QDate::currentDate(), this)),
      m_time(new BlankableEdit<QTimeEdit>(QTime::currentTime(), this)) {
    m_time->setDisplayFormat("hh:mm:ss");
    // A typed value is announced once, when the edit is committed, not at every keystroke.
    m_date->setKeyboardTracking(false);
    m_time->setKeyboardTracking(false);
    for (QWidget* editor : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_time)}) {
        editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_date->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_time->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* form = createInspectorForm(this, 12);
    addInspectorFormRow(form, translate("Environment", "TXT_Date", "Date"), m_date);
    addInspectorFormRow(form, translate("Environment", "TXT_Time", "Time"), m_time);
    connect(m_date, &QDateEdit::dateChanged, this, [this](QDate date) {
        if (!m_date->isBlank()) {
            emit dateChanged(date);
        }
    });
    connect(m_time, &QTimeEdit::timeChanged, this, [this](QTime time) {
        if (!m_time->isBlank()) {
            emit timeChanged(time);
        }
    });
}

QDateEdit* HeliodonDateTimeWidget::dateEditor() const {
    return m_date;
}

QTimeEdit* HeliodonDateTimeWidget::timeEditor() const {
    return m_time;
}

void HeliodonDateTimeWidget::setDate(int day, int month, int year) {
    const QDate date(year, month, day);
    const bool representable =
        date.isValid() && date >= m_date->minimumDate() && date <= m_date->maximumDate();
    const QSignalBlocker blocker(m_date);
    m_date->showRefusal(QString());
    m_date->setBlank(!representable);
    m_date->setDate(representable ? date : m_date->minimumDate());
}

void HeliodonDateTimeWidget::setTime(int hours, int minutes, int seconds) {
    const QTime time(hours, minutes, seconds, 0);
    const QSignalBlocker blocker(m_time);
    m_time->showRefusal(QString());
    m_time->setBlank(!time.isValid());
    m_time->setTime(time.isValid() ? time : m_time->minimumTime());
}

} // namespace quorin::dusk
