#include "dusk/inspectors/HeliodonDateTimeWidget.h"

#include "dusk/app/Translate.h"
#include "dusk/inspectors/InspectorForms.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace quorin::dusk {

HeliodonDateTimeWidget::HeliodonDateTimeWidget(QWidget* parent)
    : QWidget(parent), m_date(new QDateEdit(QDate::currentDate(), this)),
      m_time(new QTimeEdit(QTime::currentTime(), this)) {
    m_time->setDisplayFormat("hh:mm:ss");
    for (QWidget* editor : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_time)}) {
        editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_date->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_time->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* form = createInspectorForm(this, 12);
    addInspectorFormRow(form, translate("Environment", "TXT_Date", "Date"), m_date);
    addInspectorFormRow(form, translate("Environment", "TXT_Time", "Time"), m_time);
    connect(m_date, &QDateEdit::dateChanged, this, &HeliodonDateTimeWidget::dateChanged);
    connect(m_time, &QTimeEdit::timeChanged, this, &HeliodonDateTimeWidget::timeChanged);
}

void HeliodonDateTimeWidget::setDate(int day, int month, int year) {
    const QSignalBlocker blocker(m_date);
    m_date->setDate(QDate(year, month, day));
}

void HeliodonDateTimeWidget::setTime(int hours, int minutes, int seconds) {
    const QSignalBlocker blocker(m_time);
    m_time->setTime(QTime(hours, minutes, seconds, 0));
}

} // namespace quorin::dusk
