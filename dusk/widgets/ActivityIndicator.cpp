/*
 * Runs a looping animation whose integer value is an angle and draws either two arcs or an icon
 * turned by it. Each new value is stored in m_angle and announced with update(); nothing is
 * painted until whoever listens calls paint(), which only reads the stored state. The widget form
 * listens itself: it ties update() to its own repaint and paints over its whole rectangle. Colours
 * and sizes come from the style's theme, with fixed ones when the style is not a NoonStyle.
 */
#include "dusk/widgets/ActivityIndicator.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace quorin::dusk {

namespace {

const char* const kSpinnerIcon = ":/dusk/resources/icons/16/Type/Spinner.svg";

// Null for a null style or one of another class, so callers must have a fallback for each value
// they read.
const noon::Theme* styleTheme(const QStyle* style) {
    const auto* noonStyle = qobject_cast<const noon::NoonStyle*>(style);
    return noonStyle ? &noonStyle->theme() : nullptr;
}

// `diameter` is that of the pen's centre line: half of `width` falls outside it. Qt takes arc
// angles in sixteenths of a degree, hence the factor 16; the arc spans 200 degrees.
void drawArc(QPainter& painter, const QRect& rect, int diameter, int width, const QColor& colour,
             int startDegrees) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QRectF square(0, 0, diameter, diameter);
    square.moveCenter(QRectF(rect).center());
    painter.drawArc(square, startDegrees * 16, 200 * 16);
}

} // namespace

ActivityIndicator::ActivityIndicator(int kind, QStyle* style) : m_kind(kind) {
    m_animation.setStartValue(0);
    m_animation.setEndValue(kEndAngle);
    m_animation.setDuration(kDurationMs);
    // Loops until stopped. 5760 is a multiple of 360, so the jump back to 0 does not show.
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toInt();
        emit update();
    });
    const noon::Theme* theme = styleTheme(style);
    m_arcWidth = theme ? theme->scrollBarThicknessSmall / 2 : 2;
    m_gap = theme ? theme->spacing / 4 : 1;
}

ActivityIndicator::~ActivityIndicator() {
    m_animation.stop();
}

// Asking for the state it is already in does nothing. A start after a stop begins again at angle
// 0.
void ActivityIndicator::setRunning(bool running) {
    const bool isRunning = m_animation.state() == QAbstractAnimation::Running;
    if (running && !isRunning) {
        m_animation.start();
    } else if (!running && isRunning) {
        m_animation.stop();
    }
}

// The save and restore keep the pen, hints and transform from leaking into a delegate's painter.
// An unknown kind, or the spinner without a style, draws nothing.
void ActivityIndicator::paint(QPainter* painter, const QRect& rect, QStyle* style) const {
    const noon::Theme* theme = styleTheme(style);
    painter->save();
    if (m_kind == Arcs) {
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor outer = theme ? theme->primaryColor : QColor(0x0c, 0xa2, 0x77);
        const QColor inner = theme ? theme->neutralAlternativeColorHovered : QColor(0x9b, 0x9b, 0x9b);
        const int side = std::min(rect.width(), rect.height());
        // With a side of 40, an arc width of 4 and a gap of 2 the centre lines have diameters 36
        // and 28, and the outer arc just touches the rectangle's edge.
        drawArc(*painter, rect, side - m_arcWidth, m_arcWidth, outer, m_angle);
        drawArc(*painter, rect, side - 2 * (m_gap + m_arcWidth), m_arcWidth, inner, -m_angle);
    } else if (m_kind == Spinner && style) {
        const int extent = style->pixelMetric(QStyle::PM_SmallIconSize);
        const QPixmap icon = QIcon(QString::fromLatin1(kSpinnerIcon)).pixmap(QSize(extent, extent));
        const QColor colour = theme ? theme->neutralAlternativeColor : QColor(0x91, 0x91, 0x91);
        const QPixmap pixmap = noon::getColorizedPixmap(icon, colour);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const double cx = rect.x() + rect.width() / 2;
        const double cy = rect.y() + rect.height() / 2;
        QTransform transform;
        // Turns about the rectangle's centre instead of the painter's origin.
        transform.translate(cx, cy);
        transform.rotate(m_angle);
        transform.translate(-cx, -cy);
        const int sx = pixmap.width() > 0 ? std::max(1, rect.width() / pixmap.width()) : 1;
        const int sy = pixmap.height() > 0 ? std::max(1, rect.height() / pixmap.height()) : 1;
        transform.scale(sx, sy);
        // Combined with the painter's own transform, so that an offset set by the caller still
        // holds.
        painter->setTransform(transform, true);
        painter->drawPixmap(rect, pixmap);
    }
    painter->restore();
}

ActivityIndicatorWidget::ActivityIndicatorWidget(int kind, QWidget* parent)
    : QWidget(parent), m_indicator(kind, style()) {
    connect(&m_indicator, &ActivityIndicator::update, this, qOverload<>(&QWidget::update));
}

ActivityIndicatorWidget::~ActivityIndicatorWidget() = default;

void ActivityIndicatorWidget::setCompact(bool compact) {
    const noon::Theme* theme = styleTheme(style());
    if (compact) {
        m_indicator.setArcWidth(theme ? theme->scrollBarThicknessSmall / 2 : 2);
        m_indicator.setGap(theme ? theme->spacing / 4 : 1);
    } else {
        m_indicator.setArcWidth(theme ? theme->scrollBarThicknessFull : 10);
        m_indicator.setGap(theme ? theme->spacing / 2 : 2);
    }
}

// Follows the current metrics: without a theme, compact gives 4 * (2 + 1) = 12 and the thick form
// 4 * (10 + 2) = 48.
QSize ActivityIndicatorWidget::sizeHint() const {
    const int side = 4 * (m_indicator.arcWidth() + m_indicator.gap());
    return {side, side};
}

void ActivityIndicatorWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_indicator.paint(&painter, rect(), style());
}

} // namespace quorin::dusk
