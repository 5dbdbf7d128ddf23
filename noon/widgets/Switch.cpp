/*
 * Draws a toggle whose look lives in three animations: groove colour, handle colour and handle
 * position. Press, release, hover, checked, enabled, style and palette changes lead to
 * updateAnimations(), which works out targets from the present state and starts each animation
 * from wherever it stands. Each value change requests a repaint, and paintEvent() reads the
 * animated values rather than the targets. With no theme, sizes fall back to fixed numbers and
 * colours to the style's standard palette.
 */
#include "noon/widgets/Switch.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/paint/TextDrawing.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleOptions.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace quorin::noon {

namespace {

} // namespace

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(false);
    setAutoRepeat(false);

    // Equal start and end values give currentValue() a valid result for the first paint, before
    // any animation has been started.
    const auto setUp = [this](QVariantAnimation& animation, const QVariant& value) {
        animation.setDuration(0);
        animation.setEasingCurve(QEasingCurve::OutCubic);
        animation.setStartValue(value);
        animation.setEndValue(value);
        connect(&animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    };
    setUp(m_grooveColorAnimation, grooveColor());
    setUp(m_handleColorAnimation, handleColor());
    // The colours depend on isDown(), so press and release need new targets as well as a toggle.
    connect(this, &QAbstractButton::pressed, this, &Switch::updateAnimations);
    connect(this, &QAbstractButton::released, this, &Switch::updateAnimations);
    connect(this, &QAbstractButton::toggled, this, &Switch::updateAnimations);
    setUp(m_positionAnimation, 0.0);

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const Theme* theme = themeOf(this);
    // Without a theme the margin keeps its declared value of 2.
    if (theme != nullptr) m_handleMargin = 2 * theme->borderWidth;
    showFocusRing(this, RadiusesF(theme != nullptr ? theme->borderRadius : 0.0));
}

Switch::~Switch() {
    m_handleColorAnimation.stop();
    m_grooveColorAnimation.stop();
    m_positionAnimation.stop();
}

// The groove sits at the left edge, centred vertically: without a theme it is 28x16, so in a
// widget 24 high its top lies 4 pixels down. sizeHint() works from the same two measures, so
// change them together.
QRect Switch::grooveRect() const {
    const Theme* theme = themeOf(this);
    const int w = theme != nullptr ? theme->controlHeightLarge : 28;
    const int h = theme != nullptr ? theme->controlHeightSmall : 16;
    const QRect r = rect();
    return {r.left(), r.top() + (r.height() - h) / 2, w, h};
}

QSize Switch::sizeHint() const {
    const Theme* theme = themeOf(this);
    const QSize groove(theme != nullptr ? theme->controlHeightLarge : 28, theme != nullptr ? theme->controlHeightSmall : 16);
    const QFontMetrics metrics(font());
    int width = groove.width();
    const int advance = textWidth(metrics, text());
    // With no text, no spacing is added and the width is exactly the groove's.
    if (advance > 0) width += advance + style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const int height =
        std::max({metrics.height(), groove.height(), theme != nullptr ? theme->controlHeightMedium : 0});
    return {width, height};
}

// The colour to head for, which differs from the one on screen during a transition. Without a
// theme only the enabled state counts; hover, press and checked state make no difference.
QColor Switch::grooveColor() const {
    if (const Theme* theme = themeOf(this)) {
        return theme->switchGrooveColor(getMouseState(isDown(), m_hovered, isEnabled()), getColorRole(isChecked()));
    }
    return style()->standardPalette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Button);
}

QColor Switch::handleColor() const {
    if (const Theme* theme = themeOf(this)) {
        return theme->switchHandleColor(getMouseState(isDown(), m_hovered, isEnabled()), getColorRole(isChecked()));
    }
    return style()->standardPalette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                            QPalette::ButtonText);
}

QColor Switch::textColor() const {
    if (const Theme* theme = themeOf(this)) {
        return theme->labelForegroundColor(getMouseState(isDown(), m_hovered, isEnabled()));
    }
    return style()->standardPalette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
}

// The groove is grown by half of each margin, then shifted by the full margins, which suits a
// frame whose origin lies that far left of and above the switch. With both margins 4, a 28x16
// groove at (0, 4) becomes 32x20 at (2, 6), with radius 8.
void Switch::initFocusFrameOption(FocusFrameOption& option) const {
    const int h = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this);
    const int v = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, &option, this);
    const QRect groove = grooveRect();
    option.rect = groove.adjusted(-(h / 2), -(v / 2), h / 2, v / 2).translated(h, v);
    option.radiuses = RadiusesF(groove.height() * 0.5);
}

void Switch::updateAnimations() {
    // A hidden switch gets duration 0, so it jumps to its target and is first shown in its final
    // state.
    const int duration = isVisible() ? style()->styleHint(QStyle::SH_Widget_Animation_Duration) : 0;
    const std::pair<QVariantAnimation*, QVariant> targets[] = {
        {&m_grooveColorAnimation, grooveColor()},
        {&m_handleColorAnimation, handleColor()},
        {&m_positionAnimation, isChecked() ? 1.0 : 0.0},
    };
    for (const auto& [animation, target] : targets) {
        // Read before the start value and duration change, since those setters recompute the
        // current value. A handle caught at 0.4 on its way to 1.0 thus turns back from 0.4 without
        // a jump.
        const QVariant current = animation->currentValue();
        animation->stop();
        animation->setDuration(duration);
        animation->setStartValue(current);
        animation->setEndValue(target);
        // The animations are members, so Qt must not delete them when they stop.
        animation->start(QAbstractAnimation::KeepWhenStopped);
    }
}

void Switch::enterEvent(QEvent* e) {
    QAbstractButton::enterEvent(e);
    // Set before updateAnimations(), because the target colours read it.
    m_hovered = true;
    updateAnimations();
}

void Switch::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    m_hovered = false;
    updateAnimations();
}

void Switch::changeEvent(QEvent* e) {
    QAbstractButton::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange: updateAnimations(); break;
    case QEvent::StyleChange: {
        // Another style brings other measures and colours.
        const Theme* theme = themeOf(this);
        // Both cases are written out here, so that losing a theme also resets the margin.
        m_handleMargin = theme != nullptr ? 2 * theme->borderWidth : 2;
        showFocusRing(this, RadiusesF(theme != nullptr ? theme->borderRadius : 0.0));
        updateAnimations();
        break;
    }
    // A theme change arrives as a new palette: the colours follow it.
    case QEvent::PaletteChange: updateAnimations(); break;
    default: break;
    }
}

// QAbstractButton calls this from setChecked(), so the handle follows a change made in code even
// while signals are blocked and toggled is not delivered.
void Switch::checkStateSet() {
    QAbstractButton::checkStateSet();
    updateAnimations();
}

void Switch::paintEvent(QPaintEvent* /*e*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int s = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const QRect r = rect();
    const QRect g = grooveRect();
    const double radius = g.height() * 0.5;
    const QColor groove = m_grooveColorAnimation.currentValue().value<QColor>();
    const QColor handle = m_handleColorAnimation.currentValue().value<QColor>();
    const QColor textColour = textColor();

    painter.setPen(Qt::NoPen);
    painter.setBrush(groove);
    painter.drawRoundedRect(g, radius, radius, Qt::AbsoluteSize);

    const int m = m_handleMargin;
    const double p = m_positionAnimation.currentValue().toDouble();
    // The diameter is what the margins leave of the groove height, and the travel is what margins
    // and handle leave of its width. For a 28x16 groove with margin 2 the handle is 12 wide and
    // travels 12, so its left edge runs from 2 to 14.
    const double d = g.height() - 2 * m;
    painter.setBrush(handle);
    painter.drawEllipse(QRectF(g.x() + m + (g.width() - 2 * m - d) * p, g.y() + m, d, d));

    int x = g.x() + g.width() + s;
    int available = r.width() - s - g.width();
    const int e = iconSize().height();
    // The icon is drawn whole or not at all; if it does not fit, the text takes its place. With
    // width 100, groove 28, spacing 8 and icon 16, 64 pixels are available, and 40 remain for the
    // text after the icon.
    if (!icon().isNull() && available >= e) {
        const QPixmap pixmap = getColorizedPixmap(icon().pixmap(e, QIcon::Normal, QIcon::Off), textColour);
        painter.drawPixmap(QRect(x, r.y() + (r.height() - e) / 2, e, e), pixmap);
        x += e + s;
        available -= e + s;
    }
    if (!text().isEmpty() && available >= 1) {
        painter.setFont(font());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(textColour);
        const QString elided = fontMetrics().elidedText(this->text(), Qt::ElideRight, available, Qt::TextSingleLine);
        painter.drawText(QRect(x, r.y(), available, r.height()), Qt::AlignLeft | Qt::AlignVCenter, elided);
    }
}

} // namespace quorin::noon
