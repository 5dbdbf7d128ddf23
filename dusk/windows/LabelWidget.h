#pragma once

#include <QLabel>

namespace quorin::dusk {

// A label that elides its text at the right to its width, showing the whole text as tooltip
// when it had to cut it.
class LabelWidget : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    void setElidedText(const QString& text);
    void setTextColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label painted in the theme's secondary text colour (the percentage of a progress row).
class ProgressText : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The same for the title of a finished task's row.
class StatusText : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorin::dusk
