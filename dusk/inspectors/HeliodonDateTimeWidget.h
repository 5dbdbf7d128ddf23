#pragma once

#include <QDate>
#include <QTime>
#include <QWidget>

class QDateEdit;
class QTimeEdit;

namespace quorin::dusk {

template <class Edit> class BlankableEdit;

// The date and the time of day that place the sun. The editors' changes are forwarded, a typed
// value once when its edit is committed and whole (a date typed over the editor's text is read
// as one date, a time with an hour of one digit as that time); a text that reads as no date or
// time is refused whole, with its reason on the editor as a number box gives it. The setters
// write without emitting. A date or a time that the editors cannot
// represent (31 February, 25:61:00) is shown as an empty editor that steps nowhere and forwards
// nothing, so nothing shown or written ever comes from the value the editor held before; the
// next value set fills it again, and so does a whole date or time the user types into it.
class HeliodonDateTimeWidget : public QWidget {
    Q_OBJECT

public:
    explicit HeliodonDateTimeWidget(QWidget* parent = nullptr);

    void setDate(int day, int month, int year);
    void setTime(int hours, int minutes, int seconds);
    [[nodiscard]] QDateEdit* dateEditor() const;
    [[nodiscard]] QTimeEdit* timeEditor() const;

signals:
    void dateChanged(QDate date);
    void timeChanged(QTime time);

private:
    BlankableEdit<QDateEdit>* m_date;
    BlankableEdit<QTimeEdit>* m_time;
};

} // namespace quorin::dusk
