/*
 * Keeps one QVariantAnimation per displayed value and paints their current values as stacked bars
 * or nested rings, the first value also as text. setValues matches the animations to the new list
 * and starts them; their valueChanged signals then drive the repaints. Colours, thicknesses and
 * font are resolved from the theme afresh for each paint or size query. sizeHint and paintEvent
 * must agree on the same widths and gaps, or the text no longer fits.
 */
#include "dusk/windows/ProgressBarWidget.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>

namespace quorin::dusk {

// What one paint or size query needs from the theme. The first value uses main; the others
// alternate between odd and even by index.
struct ProgressBarWidget::Metrics {
    QColor main;
    QColor odd;
    QColor even;
    QColor track;
    int mainWidth;
    int secondaryWidth;
    int gap;
    QFont font;
};

namespace {

// Measured instead of the current text, so the layout does not shift as digits are added between
// 0.0% and 100.0%.
const QString kWidestText = QStringLiteral("100.0%");

// A current value that does not convert to a number counts as 0.0.
double valueOf(const QVariantAnimation* animation) {
    bool ok = false;
    const double value = animation->currentValue().toDouble(&ok);
    return ok ? value : 0.0;
}

// A round-capped stroke of width `w` at height `y` ending at `end`: the track, then the value.
void drawStroke(QPainter& painter, int w, int y, int end, double value, const QColor& colour,
                const QColor& track) {
    QPen pen(track, w);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Round caps reach half the width past both ends, so the line is inset by that much. With w =
    // 5, y = 0, end = 100 and value = 0.5 the track runs from 2 to 97 and the value from 2 to 49.
    // At value 0 the reach equals the start.
    const int start = w / 2;
    const int line = static_cast<int>(y + w / 2.0);
    painter.drawLine(start, line, static_cast<int>(end - w / 2.0), line);
    pen.setColor(colour);
    painter.setPen(pen);
    const int reach = static_cast<int>(static_cast<int>((end - w) * value) + w / 2.0);
    painter.drawLine(start, line, reach, line);
}

} // namespace

ProgressBarWidget::ProgressBarWidget(int kind, QWidget* parent) : QWidget(parent), m_kind(kind) {}

ProgressBarWidget::~ProgressBarWidget() {
    // The animations are also children of this widget; deleting them here takes them off its child
    // list, so QObject does not delete them again.
    for (QVariantAnimation* animation : m_animations) {
        animation->stop();
        delete animation;
    }
    m_animations.clear();
}

ProgressBarWidget::Metrics ProgressBarWidget::metrics() const {
    const noon::Theme* theme = noon::themeOf(this);
    Metrics m;
    m.main = theme ? theme->primaryColor : QColor(0x0c, 0xa2, 0x77);
    m.odd = theme ? theme->neutralAlternativeColor : QColor(0x91, 0x91, 0x91);
    m.even = theme ? theme->neutralAlternativeColorHovered : QColor(0x9b, 0x9b, 0x9b);
    m.track = theme ? theme->backgroundColorMain2 : QColor(0xf6, 0xf7, 0xf8);
    // Integer halves, so an odd theme thickness rounds down. Without a theme the fixed fallbacks
    // apply and the font stays the default QFont.
    m.mainWidth = theme ? theme->scrollBarThicknessFull / 2 : 5;
    m.secondaryWidth = theme ? theme->scrollBarThicknessSmall / 2 : 2;
    m.gap = theme ? theme->spacing / 2 : 2;
    if (theme) {
        m.font = theme->font(m_kind == Circular ? noon::Theme::H3 : noon::Theme::S1);
    }
    return m;
}

void ProgressBarWidget::setValues(const std::vector<double>& values) {
    const std::size_t wanted = values.size();
    // Surplus animations go from the back, so the main value and the earlier secondary ones keep
    // their animations.
    while (m_animations.size() > wanted) {
        QVariantAnimation* surplus = m_animations.back();
        m_animations.pop_back();
        surplus->stop();
        delete surplus;
    }
    for (std::size_t i = 0; i < m_animations.size(); ++i) {
        QVariantAnimation* animation = m_animations[i];
        // A running animation keeps its elapsed time and runs on between the new bounds.
        animation->setStartValue(animation->currentValue());
        animation->setEndValue(values[i]);
        // Restarts an animation that had finished; on one still running it has no effect.
        animation->start();
    }
    // Read for new animations; the reused ones above keep the duration they were created with.
    const int duration = style()->styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, this);
    // Continues after the reused animations; a newly added value climbs from 0.0 to its target.
    for (std::size_t i = m_animations.size(); i < wanted; ++i) {
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(values[i]);
        animation->setDuration(duration);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        m_animations.push_back(animation);
        animation->start();
    }
    // The number of values enters sizeHint, so the layout has to ask for it again.
    updateGeometry();
}

// Follows the animated value, not the target, so the text counts along with the bar: 0.3333 gives
// "33.3%", and no values give "0.0%".
QString ProgressBarWidget::percentText() const {
    const double value = m_animations.empty() ? 0.0 : valueOf(m_animations.front());
    return QString::number(value * 100.0, 'f', 1) + QLatin1Char('%');
}

QSize ProgressBarWidget::sizeHint() const {
    // Rings are as large before the first value as with one, so that a window laid out before
    // its first progress report does not draw that report's "0.0%" in a box too small for it.
    const bool sized = m_kind == Circular || (m_kind == Linear && !m_animations.empty());
    if (!sized) {
        return {10, 10};
    }
    const Metrics m = metrics();
    const QFontMetrics fm(m.font);
    const int tw = fm.horizontalAdvance(kWidestText);
    const int th = fm.height();
    const int count = std::max(1, static_cast<int>(m_animations.size()));
    if (m_kind == Circular) {
        // The text's width plus the rings on both sides. With tw = 50, widths 5 and 2, gap 2 and
        // three values: 50 + 2 * 7 = 64, then 4 * 4 = 16 more, giving 80. paintEvent uses up 14, 8
        // and 8 of that, which leaves exactly 50 for the text.
        int side = tw + 2 * (m.mainWidth + m.gap);
        if (count > 1) {
            side += (2 * count - 2) * (m.secondaryWidth + m.gap);
        }
        return {side, side};
    }
    // The text line holds the main bar; each secondary bar adds its width and a gap. A 20-pixel
    // font and three values give 20 + 2 * 4 = 28.
    int height = th;
    if (count > 1) {
        height += (count - 1) * (m.secondaryWidth + m.gap);
    }
    return {std::max(150, height), height};
}

void ProgressBarWidget::paintEvent(QPaintEvent* /*event*/) {
    if (m_animations.empty()) {
        return;
    }
    const Metrics m = metrics();
    const QString text = percentText();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m.font);
    const QFontMetrics fm(m.font);
    const auto colourOf = [&m](std::size_t i) {
        return i == 0 ? m.main : (i % 2 == 1 ? m.odd : m.even);
    };

    if (m_kind == Linear) {
        const QSize box(fm.horizontalAdvance(kWidestText), fm.height());
        const QRect textBox(width() - box.width(), 0, box.width(), box.height());
        painter.setPen(m.even);
        painter.setBrush(Qt::NoBrush);
        painter.drawText(textBox, Qt::AlignRight | Qt::TextSingleLine | Qt::TextHideMnemonic, text);
        // The main bar shares the text's line, centred on its height and ending one gap before the
        // text box; the secondary bars below use the full width.
        drawStroke(painter, m.mainWidth, (box.height() - m.mainWidth) / 2, width() - m.gap - box.width(),
                   valueOf(m_animations[0]), m.main, m.track);
        int y = m.gap + box.height();
        for (std::size_t i = 1; i < m_animations.size(); ++i) {
            drawStroke(painter, m.secondaryWidth, y, width(), valueOf(m_animations[i]), colourOf(i), m.track);
            y += m.secondaryWidth + m.gap;
        }
        return;
    }
    if (m_kind != Circular) {
        return;
    }
    // The outer diameter left for the next ring, reduced on both sides after each one.
    int d = std::min(width(), height());
    for (std::size_t i = 0; i < m_animations.size(); ++i) {
        const int w = i == 0 ? m.mainWidth : m.secondaryWidth;
        // The pen straddles its path, so the path is one pen width smaller than d and the stroke's
        // outer edge lands on d.
        const double s = d - w;
        const QRectF square((width() - s) / 2.0, (height() - s) / 2.0, s, s);
        QPen pen(m.track, w);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(width() / 2.0, height() / 2.0), s / 2.0, s / 2.0);
        pen.setColor(colourOf(i));
        painter.setPen(pen);
        const int span = static_cast<int>(valueOf(m_animations[i]) * 360.0);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at
        // 90 * 16 puts the start at the top, and the negative span runs clockwise: 0.25 gives 90
        // degrees, passed as -1440.
        painter.drawArc(square, 90 * 16, -span * 16);
        d -= 2 * (m.gap + w);
    }
    const QSize textSize(fm.horizontalAdvance(text), fm.height());
    const QRect textBox((width() - textSize.width()) / 2, (height() - textSize.height()) / 2,
                        textSize.width(), textSize.height());
    painter.setPen(m.even);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, text);
}

} // namespace quorin::dusk
