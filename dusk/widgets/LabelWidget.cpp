/*
 * Draws single-line labels cut to their width, and plain labels in a secondary colour. LabelWidget
 * keeps the whole text in m_full while QLabel may hold a cut copy; painting and the width hint
 * work from the whole text, so the label can widen again.
 */
#include "dusk/widgets/LabelWidget.h"

#include "dusk/widgets/ThemeLookup.h"

#include "noon/theme/Theme.h"

#include <QPainter>

#include <algorithm>

namespace quorin::dusk {

namespace {

void paintSecondary(QLabel& label) {
    QPainter painter(&label);
    painter.setPen(themeFor(&label).neutralAlternativeColor);
    painter.setFont(label.font());
    painter.drawText(label.rect(), label.text());
}

} // namespace

void LabelWidget::setElidedText(const QString& text) {
    m_full = text;
    if (wordWrap()) {
        // A wrapping label shows the whole text on as many lines as it needs.
        setText(text);
        setToolTip(QString());
        updateGeometry();
        return;
    }
    const QString elided = fontMetrics().elidedText(text, Qt::ElideRight, width());
    setText(elided);
    if (elided.size() < text.size()) {
        setToolTip(text);
    }
    // m_full can change while the cut text stays the same, so the layout is told explicitly that
    // the hint may differ.
    updateGeometry();
}

QSize LabelWidget::sizeHint() const {
    QSize hint = QLabel::sizeHint();
    if (wordWrap()) {
        return hint;
    }
    // Measuring the cut text instead would keep the label at its narrow width. A label that never
    // got setElidedText() keeps QLabel's hint.
    if (!m_full.isNull()) {
        const QMargins margins = contentsMargins();
        hint.setWidth(fontMetrics().horizontalAdvance(m_full) + 2 * margin() + margins.left() +
                      margins.right());
    }
    return hint;
}

QSize LabelWidget::minimumSizeHint() const {
    QSize hint = QLabel::minimumSizeHint();
    if (wordWrap()) {
        return hint;
    }
    // Caps the minimum at two letters and an ellipsis; a shorter text keeps its own smaller width.
    hint.setWidth(std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("Mm\u2026"))));
    return hint;
}

void LabelWidget::setTextColor(const QColor& colour) {
    QPalette colours = palette();
    // paintEvent() reads this same palette role, so the two must change together.
    colours.setColor(QPalette::Text, colour);
    setPalette(colours);
    update();
}

void LabelWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const QString full = fullText();
    if (wordWrap()) {
        painter.drawText(rect(), static_cast<int>(alignment()) | Qt::TextWordWrap, full);
        return;
    }
    const QString elided = fontMetrics().elidedText(full, Qt::ElideRight, width());
    painter.drawText(rect(), static_cast<int>(alignment()), elided);
    if (elided.size() != full.size()) {
        setToolTip(full);
    }
}

void ProgressText::paintEvent(QPaintEvent* /*event*/) {
    paintSecondary(*this);
}

void StatusText::paintEvent(QPaintEvent* /*event*/) {
    paintSecondary(*this);
}

} // namespace quorin::dusk
