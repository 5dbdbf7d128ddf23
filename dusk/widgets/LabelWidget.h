#pragma once

#include <QLabel>

namespace quorin::dusk {

// A label that elides its text at the right to its width, showing the whole text as tooltip
// when it had to cut it; with word wrap on, it shows the whole text on as many lines as needed.
class LabelWidget : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // Sets the text elided to the current width; the whole text is kept and elided again to
    // the width at each paint, so a label laid out wider later shows more of it.
    void setElidedText(const QString& text);
    void setTextColor(const QColor& colour);
    [[nodiscard]] QString fullText() const { return m_full.isNull() ? text() : m_full; }

    // As wide as the whole text, and able to shrink to a few characters.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_full;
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
