#include "dusk/inspectors/HeliodonDateTimeWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/InspectorForms.h"

#include "noon/widgets/LineEdit.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimeEdit>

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

} // namespace

// A date or time editor that takes a whole value typed over it and that can show no value.
//
// Typed over a selection of its whole text (or over an empty editor), the text is the user's
// until Return, Tab, another key that is no part of typing, or focus out, when it is read whole:
// in the editor's own format, for a date in a numeric form, for a time with an hour of one digit.
// A value that reads is set at once (one change). Anything else is refused whole, as a number box
// refuses: the editor puts back what it showed and says why on its frame. Escape puts back what
// the editor showed. Qt's own editor would take such typing section by section, keeping the
// sections whose keys it refused (the day of "15 Mar 2023" typed over "21 Jun 2024").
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

    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit* edit = this->lineEdit();
        const bool printable = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                               !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        const bool wholeSelected = edit->hasSelectedText() && edit->selectedText() == edit->text();
        if (!m_typingWhole && printable && (m_blank || wholeSelected)) {
            m_typingWhole = true;
            edit->selectAll();
        }
        if (m_typingWhole) {
            if (printable) {
                edit->insert(event->text());
                event->accept();
                return;
            }
            if (event->key() == Qt::Key_Backspace) {
                edit->backspace();
                event->accept();
                return;
            }
            if (event->key() == Qt::Key_Delete) {
                edit->del();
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
            commitWholeValue();
        }
        Edit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override {
        if (m_typingWhole) {
            commitWholeValue();
        }
        Edit::focusOutEvent(event);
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

    // Puts back what the editor showed before the typing began.
    void abandonWholeValue() {
        m_typingWhole = false;
        this->setDateTime(this->dateTime());
    }

    void commitWholeValue() {
        m_typingWhole = false;
        const QString text = this->lineEdit()->text().trimmed();
        const std::optional<QDateTime> typed = readWholeValue(text);
        if (!typed) {
            abandonWholeValue();
            showRefusal(refusalOf(text));
            return;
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
