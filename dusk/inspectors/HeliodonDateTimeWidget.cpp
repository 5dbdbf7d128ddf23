#include "dusk/inspectors/HeliodonDateTimeWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/InspectorForms.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace quorin::dusk {

// A date or time editor that can show no value. Blank, it stands at its minimum with a blank
// special text, and its steps (arrow and page keys, the wheel) do nothing: there is no value to
// step from. Its owner announces nothing from a blank editor, since whatever it holds then was
// not read from the entity shown.
template <class Edit> class BlankableEdit : public Edit {
public:
    using Edit::Edit;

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

protected:
    QAbstractSpinBox::StepEnabled stepEnabled() const override {
        return m_blank ? QAbstractSpinBox::StepNone : Edit::stepEnabled();
    }

private:
    bool m_blank = false;
};

HeliodonDateTimeWidget::HeliodonDateTimeWidget(QWidget* parent)
    : QWidget(parent), m_date(new BlankableEdit<QDateEdit>(QDate::currentDate(), this)),
      m_time(new BlankableEdit<QTimeEdit>(QTime::currentTime(), this)) {
    m_time->setDisplayFormat("hh:mm:ss");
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
    m_date->setBlank(!representable);
    m_date->setDate(representable ? date : m_date->minimumDate());
}

void HeliodonDateTimeWidget::setTime(int hours, int minutes, int seconds) {
    const QTime time(hours, minutes, seconds, 0);
    const QSignalBlocker blocker(m_time);
    m_time->setBlank(!time.isValid());
    m_time->setTime(time.isValid() ? time : m_time->minimumTime());
}

} // namespace quorin::dusk
