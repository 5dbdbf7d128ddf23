/*
 * Draws a rounded chip with a label and an optional close icon, and fades its colours between
 * states. Hover, press and enabled changes all lead to one transition, which runs three
 * animations, for background, text and border, from the colours now shown to those of the new
 * state; painting reads only the animations' current values. A change of theme, style or palette
 * takes another path that sets the colours without a fade. Size is measured with the chip's own
 * font, so each change of font must be followed by a new minimum height.
 */
#include "dusk/store/TagButton.h"

#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/paint/TextDrawing.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace quorin::dusk {

namespace {

// Null when the widget's style is not a NoonStyle; the colour functions then fall back to the
// palette.
const noon::Theme* noonTheme(const QWidget* widget) {
    const auto* style = qobject_cast<const noon::NoonStyle*>(widget->style());
    return style != nullptr ? &style->theme() : nullptr;
}

// Keeps the red, green and blue parts, so that a fade to or from this colour changes opacity
// without passing through another hue.
QColor transparent(QColor color) {
    color.setAlpha(0);
    return color;
}

} // namespace

TagButton::TagButton(const QString& text, bool closable, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setIcon(closable ? QIcon(QStringLiteral(":/dusk/resources/icons/8/Nav/Close.svg")) : QIcon());
    // The icon is half the style's small icon: 16 pixels give 8.
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize) / 2;
    setIconSize(QSize(side, side));
    // Polished now, so that the style's font for buttons comes before the chip's own, which its
    // size is measured with.
    ensurePolished();
    if (const noon::Theme* theme = noonTheme(this)) {
        setFont(theme->fontS1);
    }
    // The polish also held the button at its height in the style's font.
    setMinimumHeight(minimumSizeHint().height());
    const int duration = style()->styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, this);
    const std::pair<QVariantAnimation*, QColor> animations[] = {
        {&m_background, targetBackground()}, {&m_text, targetText()}, {&m_border, targetBorder()}};
    for (const auto& [animation, colour] : animations) {
        animation->setDuration(duration);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(colour);
        animation->setEndValue(colour);
        // A zero-length run settles the current value on the target at once.
        animation->start();
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    connect(this, &TagButton::hoveredChanged, this, &TagButton::startTransition);
    connect(this, &TagButton::enabledChanged, this, &TagButton::startTransition);
    connect(this, &QAbstractButton::pressed, this, &TagButton::startTransition);
    connect(this, &QAbstractButton::released, this, &TagButton::startTransition);
    // Half the height as radius makes the ring follow the chip's round ends; resizeEvent repeats
    // this for each new height.
    noon::showFocusRing(this, noon::RadiusesF(height() / 2.0));
}

TagButton::~TagButton() = default;

// Disabled wins over pressed, and pressed over hovered, so a chip held down under the pointer
// shows the pressed colour.
QColor TagButton::targetBackground() const {
    if (const noon::Theme* theme = noonTheme(this)) {
        if (!isEnabled()) {
            return transparent(theme->adaptativeColor1);
        }
        if (isDown()) {
            return theme->adaptativeColor3;
        }
        return m_hovered ? theme->adaptativeColor2 : theme->adaptativeColor1;
    }
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Button);
}

QColor TagButton::targetText() const {
    if (const noon::Theme* theme = noonTheme(this)) {
        return isEnabled() ? theme->neutralColor : theme->neutralColorDisabled;
    }
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
}

QColor TagButton::targetBorder() const {
    if (const noon::Theme* theme = noonTheme(this)) {
        return isEnabled() ? theme->borderColor2 : theme->borderColor1;
    }
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Dark);
}

void TagButton::startTransition() {
    const std::pair<QVariantAnimation*, QColor> animations[] = {
        {&m_background, targetBackground()}, {&m_text, targetText()}, {&m_border, targetBorder()}};
    for (const auto& [animation, colour] : animations) {
        // A fade cut short goes on from the colour on screen: leaving the chip halfway through the
        // hover fade turns back from there, with no jump to either end.
        const QVariant current = animation->currentValue();
        animation->stop();
        animation->setStartValue(current);
        animation->setEndValue(colour);
        animation->start();
    }
    update();
}

int TagButton::iconWidth() const { return icon().isNull() ? 0 : iconSize().width(); }

QSize TagButton::sizeHint() const { return minimumSizeHint(); }

// With a spacing of 8, an icon of 8 and a text 40 wide and 15 high, the chip is 3 * 8 + 8 + 40 =
// 72 wide, or 56 without the icon, unless kMaximumWidth is less. The padding above and below is 3
// * 8 / 4 = 6 each, so the height is 27. The third spacing is the gap between text and icon, and
// paintEvent must lay out with the same figures.
QSize TagButton::minimumSizeHint() const {
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const QFontMetrics metrics(font());
    const int icon = iconWidth();
    // The laid-out width of the text, fractions rounded up, so that a chip at its own size never
    // elides its label.
    const int width = std::min(kMaximumWidth, (icon > 0 ? 3 : 2) * spacing + icon + noon::textWidth(metrics, text()));
    const int height = std::max(metrics.height(), icon) + 2 * (3 * spacing / 4);
    return {width, height};
}

bool TagButton::event(QEvent* event) {
    const bool handled = QAbstractButton::event(event);
    // The style's polish gives every button the regular font: the chip keeps its own, which
    // its size was measured with.
    if (event->type() == QEvent::Polish) {
        followTheme();
    }
    return handled;
}

void TagButton::enterEvent(QEvent* event) {
    QAbstractButton::enterEvent(event);
    // The flag changes before the signal, because startTransition runs from it and picks the
    // background by this flag.
    m_hovered = true;
    emit hoveredChanged();
}

void TagButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    emit hoveredChanged();
}

void TagButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const noon::Theme* theme = noonTheme(this);
    const double radius = height() / 2.0;
    const int borderWidth = theme != nullptr ? theme->borderWidth : 1;
    noon::drawRoundedRect(&painter, rect(), m_background.currentValue().value<QColor>(), radius);
    noon::drawRoundedRectBorder(&painter, rect(), m_border.currentValue().value<QColor>(), borderWidth, radius);

    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const int icon = iconWidth();
    // The same padding as in minimumSizeHint: a chip 72 wide with a spacing of 8 leaves 56 here,
    // and 40 for the text once the icon and its gap are taken off.
    const QRect inner = rect().adjusted(spacing, 3 * spacing / 4, -spacing, -(3 * spacing / 4));
    const QRect textRect = icon > 0 ? inner.adjusted(0, 0, -(spacing + icon), 0) : inner;
    const QColor textColour = m_text.currentValue().value<QColor>();
    painter.setPen(textColour);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(font());
    // Shortens the label only when the chip is narrower than its text needs, as at the maximum
    // width.
    const QString elided = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    if (icon > 0) {
        // The icon takes the text's animated colour, so the two fade together.
        const QPixmap pixmap = noon::getColorizedPixmap(this->icon().pixmap(iconSize()), textColour);
        // QRect's right() is the last pixel inside, hence the + 1: with inner running from 8 to 63
        // and an icon of 8, the icon starts at 56 and ends on the inner edge.
        const QRect iconRect(inner.right() - icon + 1, (height() - iconSize().height()) / 2, icon,
                             iconSize().height());
        painter.drawPixmap(iconRect, pixmap);
    }
}

void TagButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    noon::showFocusRing(this, noon::RadiusesF(height() / 2.0));
}

void TagButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // Enabling or disabling is a change of state and fades through enabledChanged; a new palette
    // or style goes to followTheme and does not fade.
    if (event->type() == QEvent::EnabledChange) {
        emit enabledChanged();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        followTheme();
    }
}

void TagButton::followTheme() {
    // A new theme is no state change: the chip takes the new theme's font and colours at once.
    if (const noon::Theme* theme = noonTheme(this); theme != nullptr && font() != theme->fontS1) {
        // Done only when the font differs. The minimum height is measured after the font is set,
        // and updateGeometry tells the layout that the size hint has changed.
        setFont(theme->fontS1);
        setMinimumHeight(minimumSizeHint().height());
        updateGeometry();
    }
    const std::pair<QVariantAnimation*, QColor> animations[] = {
        {&m_background, targetBackground()}, {&m_text, targetText()}, {&m_border, targetBorder()}};
    for (const auto& [animation, colour] : animations) {
        // Any fade under way is dropped; with equal start and end values, the new run shows the
        // target colour throughout.
        animation->stop();
        animation->setStartValue(colour);
        animation->setEndValue(colour);
        animation->start();
    }
    update();
}

} // namespace quorin::dusk
