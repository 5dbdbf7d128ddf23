#pragma once

#include <QDate>
#include <QTime>
#include <QWidget>

class QDateEdit;
class QTimeEdit;

namespace quorin::dusk {

// The date and the time of day that place the sun. The editors' changes are forwarded; the
// setters write without emitting.
class HeliodonDateTimeWidget : public QWidget {
    Q_OBJECT

public:
    explicit HeliodonDateTimeWidget(QWidget* parent = nullptr);

    void setDate(int day, int month, int year);
    void setTime(int hours, int minutes, int seconds);
    [[nodiscard]] QDateEdit* dateEditor() const { return m_date; }
    [[nodiscard]] QTimeEdit* timeEditor() const { return m_time; }

signals:
    void dateChanged(QDate date);
    void timeChanged(QTime time);

private:
    QDateEdit* m_date;
    QTimeEdit* m_time;
};

} // namespace quorin::dusk
