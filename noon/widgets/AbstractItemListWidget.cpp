/*
 * Draws a horizontal row of selectable items with text, icon and badge, and an indicator that
 * slides to the current one. Input events change the pressed, hovered, focused or current index;
 * retargetColors then starts the items' colour animations and moveIndicator the indicator's.
 * Painting reads the animations' present values, and the animations ask for a repaint as they run.
 * Item rectangles come from layOutItems, which runs on a resize, and serve both painting and hit
 * tests. Subclasses such as SegmentedControl supply colours and measures through the hook methods.
 */
#include "noon/widgets/AbstractItemListWidget.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/paint/TextDrawing.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleOptions.h"
#include "noon/theme/Theme.h"

#include <QEasingCurve>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace quorin::noon {

namespace {

int styleMetric(const QWidget* widget, QStyle::PixelMetric m) { return widget->style()->pixelMetric(m, nullptr, widget); }

int animationDuration(const QWidget* widget) {
    return widget->style()->styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, widget);
}

// The palette colours tell apart just disabled and not disabled, so without a theme hovering and
// pressing do not change an item's colour.
QPalette::ColorGroup groupOf(MouseState state) {
    return state == MouseState::Disabled ? QPalette::Disabled : QPalette::Active;
}

// Leaves the painter without a pen and with this brush, so code that draws text afterwards has to
// set its own. AbsoluteSize makes the radius a length and not a percentage of the rectangle.
void fillRounded(QPainter& painter, const QRect& rect, const QColor& color, double radius) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
}

} // namespace

AbstractItemListWidget::AbstractItemListWidget(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    const int small = styleMetric(this, QStyle::PM_SmallIconSize);
    setIconSize(QSize(small, small));
    // Without tracking, Qt sends move events just while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    // The list takes focus by the Tab key and not by a click.
    setFocusPolicy(Qt::TabFocus);

    // There are no items yet, so this rectangle has zero width. It gives the animation valid
    // values from the start, and indicatorRect does not use an animated rectangle of zero width.
    const QRect start = currentItemRect();
    m_indicatorAnimation.setStartValue(start);
    m_indicatorAnimation.setEndValue(start);
    m_indicatorAnimation.setDuration(animationDuration(this));
    m_indicatorAnimation.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_indicatorAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });

    const Theme* t = theme();
    showFocusRing(this, RadiusesF(t != nullptr ? t->borderRadius : 0.0));

    // Taken once: a later theme change does not renew it.
    m_badgeFont = t != nullptr ? t->font(Theme::S1) : font();
    m_badgeFont.setBold(true);
}

AbstractItemListWidget::~AbstractItemListWidget() { m_indicatorAnimation.stop(); }

const Theme* AbstractItemListWidget::theme() const {
    return themeOf(this);
}

// Turns an index outside the list into -1, the value for no item: with three items, 3 gives -1 and
// 2 stays 2.
int AbstractItemListWidget::validIndex(int index) const { return index >= 0 && index < itemCount() ? index : -1; }

// Appends an item and returns its index. The first item added becomes the current one without a
// call to select, so the focus index stays unset until the list gets focus or an item is selected.
int AbstractItemListWidget::addItem(const QString& text, const QIcon& icon, const QString& badge,
                                    const QVariant& data) {
    Item item;
    item.text = text;
    item.icon = icon;
    item.badge = badge;
    item.data = data;
    QVariantAnimation** animations[] = {&item.backgroundAnimation, &item.foregroundAnimation,
                                        &item.badgeBackgroundAnimation, &item.badgeForegroundAnimation};
    // The animations must exist before the item joins the list, because retargetColors uses them
    // for every item without a null check. They are children of the widget, which deletes them;
    // copies of an Item share the same pointers.
    for (QVariantAnimation** animation : animations) {
        *animation = new QVariantAnimation(this);
        connect(*animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    m_items.append(item);
    if (m_currentIndex == -1) m_currentIndex = 0;

    update();
    updateGeometry();
    retargetColors();
    moveIndicator(false);
    emit itemCountChanged();
    emit currentIndexChanged();
    emit currentDataChanged();

    // Start and end get the same colour, so the new item appears without a fade.
    const int index = itemCount() - 1;
    const ItemColors colors = itemColors(index, MouseState::Normal);
    const Item& added = m_items[index];
    const std::pair<QVariantAnimation*, QColor> pairs[] = {{added.backgroundAnimation, colors.background},
                                                           {added.foregroundAnimation, colors.foreground},
                                                           {added.badgeBackgroundAnimation, colors.badgeBackground},
                                                           {added.badgeForegroundAnimation, colors.badgeForeground}};
    for (const auto& [animation, color] : pairs) {
        animation->setDuration(animationDuration(this));
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setStartValue(color);
        animation->setEndValue(color);
    }
    return index;
}

QVariant AbstractItemListWidget::currentData() const {
    return m_currentIndex >= 0 ? m_items.at(m_currentIndex).data : QVariant();
}

// An index outside the list clears the selection: with three items, 5 becomes -1. Setting the
// present index again does nothing and emits no signal.
void AbstractItemListWidget::setCurrentIndex(int index) {
    index = validIndex(index);
    if (index != m_currentIndex) select(index);
}

// Selects the first item whose data is equal. Invalid data or data found in no item leaves the
// selection as it is.
void AbstractItemListWidget::setCurrentData(const QVariant& data) {
    if (!data.isValid()) return;
    for (int i = 0; i < itemCount(); ++i) {
        if (m_items.at(i).data == data) {
            setCurrentIndex(i);
            return;
        }
    }
}

void AbstractItemListWidget::setIconSize(const QSize& size) {
    if (size == m_iconSize) return;
    m_iconSize = size;
    updateGeometry();
    update();
    emit iconSizeChanged();
}

void AbstractItemListWidget::setItemsShouldExpand(bool expand) {
    if (expand == m_itemsShouldExpand) return;
    m_itemsShouldExpand = expand;
    // The items change place at once, so the indicator is put on its item without sliding, after
    // the new rectangles are known.
    layOutItems();
    moveIndicator(true);
    updateFocusFrame();
    emit itemsShouldExpandChanged();
}

void AbstractItemListWidget::moveToNextItem() {
    // Stops at the last item and does not wrap: with three items, 2 stays 2. With nothing
    // selected, -1 moves to 0.
    const int index = itemCount() == 0 ? -1 : std::min(m_currentIndex + 1, itemCount() - 1);
    if (index != m_currentIndex) select(index);
}

void AbstractItemListWidget::moveToPreviousItem() {
    const int index = itemCount() == 0 ? -1 : std::max(m_currentIndex - 1, 0);
    if (index != m_currentIndex) select(index);
}

// Expects an index that is valid or -1 and differs from the current one; the callers check this.
// The keyboard focus index follows the selection. Colours are computed again because they depend
// on which item is current, and the signals come last, so slots read the new state.
void AbstractItemListWidget::select(int index) {
    m_currentIndex = index;
    m_focusIndex = index;
    update();
    moveIndicator(false);
    retargetColors();
    emit currentIndexChanged();
    emit currentDataChanged();
}

// --- Hooks ----------------------------------------------------------------------------------------

QMargins AbstractItemListWidget::itemPadding() const {
    return {styleMetric(this, QStyle::PM_LayoutLeftMargin),
            static_cast<int>(std::ceil(styleMetric(this, QStyle::PM_LayoutTopMargin) * 0.375)),
            styleMetric(this, QStyle::PM_LayoutRightMargin),
            static_cast<int>(std::ceil(styleMetric(this, QStyle::PM_LayoutBottomMargin) * 0.375))};
}

// Takes the padding off the theme's large control height: 36 with 4 above and 4 below leaves 28.
// The result does not go below 0, and without a theme it is 0.
int AbstractItemListWidget::minimumItemHeight() const {
    const Theme* t = theme();
    const QMargins p = itemPadding();
    return std::max(0, (t != nullptr ? t->controlHeightLarge : 0) - p.top() - p.bottom());
}

int AbstractItemListWidget::contentSpacing() const { return styleMetric(this, QStyle::PM_LayoutHorizontalSpacing); }

double AbstractItemListWidget::itemRadius() const {
    const Theme* t = theme();
    return t != nullptr ? t->borderRadius : 0.0;
}

// This palette form is used when no theme is found; selected and unselected items then share a
// text colour.
QColor AbstractItemListWidget::itemForegroundColor(MouseState state, bool /*selected*/, const QPalette& palette) const {
    return palette.color(groupOf(state), QPalette::ButtonText);
}

QColor AbstractItemListWidget::itemBackgroundColor(MouseState state, const QPalette& palette) const {
    return palette.color(groupOf(state), QPalette::Button);
}

QMargins AbstractItemListWidget::padding() const {
    return {styleMetric(this, QStyle::PM_LayoutLeftMargin) / 4, styleMetric(this, QStyle::PM_LayoutTopMargin) / 4,
            styleMetric(this, QStyle::PM_LayoutRightMargin) / 4, styleMetric(this, QStyle::PM_LayoutBottomMargin) / 4};
}

int AbstractItemListWidget::itemSpacing() const { return styleMetric(this, QStyle::PM_LayoutHorizontalSpacing) / 2; }

// Adding the padding gives the outer corners the same centre as the item corners inside them:
// radius 6 with padding 4 makes 10.
double AbstractItemListWidget::backgroundRadius() const { return itemRadius() + padding().left(); }

QColor AbstractItemListWidget::backgroundColor(const QPalette& palette) const {
    return palette.color(QPalette::Window);
}

// Integer division drops the remainder: margins of 9 give 2 at the sides and 1 above and below.
QMargins AbstractItemListWidget::badgePadding() const {
    return {styleMetric(this, QStyle::PM_LayoutLeftMargin) / 4, styleMetric(this, QStyle::PM_LayoutTopMargin) / 8,
            styleMetric(this, QStyle::PM_LayoutRightMargin) / 4, styleMetric(this, QStyle::PM_LayoutBottomMargin) / 8};
}

QColor AbstractItemListWidget::badgeBackgroundColor(MouseState state, bool /*selected*/,
                                                    const QPalette& palette) const {
    return palette.color(groupOf(state), QPalette::Dark);
}

QColor AbstractItemListWidget::badgeForegroundColor(MouseState state, bool /*selected*/,
                                                    const QPalette& palette) const {
    return palette.color(groupOf(state), QPalette::BrightText);
}

QColor AbstractItemListWidget::indicatorColor(const QPalette& palette) const {
    return palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight);
}

QColor AbstractItemListWidget::indicatorColor(const Theme& theme) const {
    return theme.buttonBackgroundColor(isEnabled() ? MouseState::Normal : MouseState::Disabled, ColorRole::Primary);
}

bool AbstractItemListWidget::paintsHoverUnderIndicator() const { return true; }

QFont AbstractItemListWidget::itemFont() const { return font(); }

// --- Sizes and layout -----------------------------------------------------------------------------

int AbstractItemListWidget::badgeHeight() const {
    const QMargins b = badgePadding();
    return b.top() + QFontMetrics(m_badgeFont).height() + b.bottom();
}

// A badge is at least as wide as it is high, so a short text gets a round badge: at height 16, a
// text 6 wide with 2 on each side needs 10 but takes 16.
int AbstractItemListWidget::badgeWidth(const Item& item) const {
    const QMargins b = badgePadding();
    return std::max(badgeHeight(), b.left() + textWidth(QFontMetrics(m_badgeFont), item.badge) + b.right());
}

// Stores the preferred size in every item, although the method is const, so sizeHint can call it
// too. With side padding 8, gap 8, icon 16, text 40 and badge 20, the width is 16 + 76 + 2 * 8 =
// 108.
void AbstractItemListWidget::computeItemSizes() const {
    const QMargins p = itemPadding();
    const int g = contentSpacing();
    const QFontMetrics text(itemFont());
    const int bh = badgeHeight();
    // Icon and badge heights count even for items that lack them, so the items share one height.
    const int contentHeight = std::max({text.height(), m_iconSize.height(), bh});
    for (Item& item : m_items) {
        int width = p.left() + p.right();
        int parts = 0;
        if (!item.icon.isNull()) {
            width += m_iconSize.width();
            ++parts;
        }
        if (!item.text.isEmpty()) {
            width += textWidth(text, item.text);
            ++parts;
        }
        if (!item.badge.isEmpty()) {
            width += badgeWidth(item);
            ++parts;
        }
        if (parts > 1) width += (parts - 1) * g;
        item.sizeHint = QSize(width, p.top() + p.bottom() + contentHeight);
    }
}

// Measures the items anew, as their text, font or style may have changed since the last layout.
// Three items 50 wide with spacing 4 and padding 2 on each side give 4 + 150 + 8 = 162.
QSize AbstractItemListWidget::sizeHint() const {
    computeItemSizes();
    const QMargins m = padding();
    int width = m.left() + m.right();
    int height = minimumItemHeight();
    for (const Item& item : m_items) {
        width += item.sizeHint.width();
        height = std::max(height, item.sizeHint.height());
    }
    if (itemCount() > 1) width += (itemCount() - 1) * itemSpacing();
    return {width, m.top() + m.bottom() + height};
}

// Places the items in one of three ways: squeezed to equal widths if they do not fit, widened to
// fill the row if asked to, or else centred at their preferred widths. total is the width they
// would like, spacing included.
void AbstractItemListWidget::layOutItems() {
    computeItemSizes();
    const QMargins m = padding();
    const QRect c = rect().marginsRemoved(m);
    const int n = itemCount();
    const int s = itemSpacing();
    int total = 0;
    for (const Item& item : m_items) total += item.sizeHint.width();
    if (n > 1) total += (n - 1) * s;

    if (total > c.width() || m_itemsShouldExpand) {
        const bool shrink = total > c.width();
        int x = c.x();
        for (Item& item : m_items) {
            // Three items with spacing 4 in a width of 200 shrink to (200 - 8) / 3 = 64 each,
            // whatever their preferred widths. If they wanted 152 in all, expanding adds (200 -
            // 152) / 3 = 16 to each. The division by n is inside the loop, so an empty list does
            // not reach it.
            const int width = shrink ? (c.width() - (n - 1) * s) / n : item.sizeHint.width() + (c.width() - total) / n;
            item.rect = QRect(x, c.y(), width, c.height());
            x += width + s;
        }
        m_backgroundRect = rect();
        return;
    }
    // A total of 152 in a width of 200 starts 24 from the left. The background then surrounds just
    // the items and their padding, not the whole widget.
    const int start = c.x() + (c.width() - total) / 2;
    int x = start;
    for (Item& item : m_items) {
        item.rect = QRect(x, c.y(), item.sizeHint.width(), c.height());
        x += item.sizeHint.width() + s;
    }
    m_backgroundRect = QRect(start, c.y(), total, c.height()).marginsAdded(m);
}

// Returns the item under a point, or -1. The hit area reaches a little past each side, so the gaps
// between items respond too: with a spacing of 8, by 4 for the first item and 2 for the others.
// Where two areas overlap, the lower index wins. Vertically the whole widget height counts.
int AbstractItemListWidget::itemAt(const QPoint& pos) const {
    const int spacing = styleMetric(this, QStyle::PM_LayoutHorizontalSpacing);
    for (int i = 0; i < itemCount(); ++i) {
        const QRect& r = m_items.at(i).rect;
        const int margin = i == 0 ? spacing / 2 : spacing / 4;
        if (r.x() - margin <= pos.x() && pos.x() <= r.x() + r.width() + margin && 0 <= pos.y() && pos.y() <= height()) {
            return i;
        }
    }
    return -1;
}

// With nothing selected the rectangle has no width, so the indicator shrinks away.
QRect AbstractItemListWidget::currentItemRect() const {
    if (m_currentIndex >= 0) return m_items.at(m_currentIndex).rect;
    const QMargins p = padding();
    return {p.left(), p.top(), 0, height() - p.top() - p.bottom()};
}

// Before the first show, or while the animated rectangle has no width, the indicator sits directly
// on the current item.
QRect AbstractItemListWidget::indicatorRect() const {
    const QRect animated = m_indicatorAnimation.currentValue().toRect();
    if (!m_shown || animated.width() == 0) return currentItemRect();
    return animated;
}

// Sends the indicator to the current item. A slide that is interrupted goes on from where the
// indicator is now, so quick changes of selection do not make it jump. With immediate set, start
// and end are the same and it is there at once.
void AbstractItemListWidget::moveIndicator(bool immediate) {
    const QRect target = currentItemRect();
    // Read before the new start and end values are set, because setting them can change the
    // animation's current value.
    const QVariant current = m_indicatorAnimation.currentValue();
    m_indicatorAnimation.stop();
    if (immediate || !current.isValid() || !m_indicatorAnimation.startValue().isValid() || !m_shown) {
        m_indicatorAnimation.setStartValue(target);
    } else {
        m_indicatorAnimation.setStartValue(current);
    }
    m_indicatorAnimation.setEndValue(target);
    m_indicatorAnimation.start();
}

// --- Colours --------------------------------------------------------------------------------------

AbstractItemListWidget::ItemColors AbstractItemListWidget::itemColors(int index, MouseState state) const {
    // The colours depend on m_currentIndex, so a change of selection needs a call to
    // retargetColors. With a theme the Theme overloads of the hooks are asked, otherwise the
    // QPalette ones.
    const bool selected = index == m_currentIndex;
    if (const Theme* t = theme()) {
        return {itemBackgroundColor(state, *t), itemForegroundColor(state, selected, *t),
                badgeBackgroundColor(state, selected, *t), badgeForegroundColor(state, selected, *t)};
    }
    const QPalette& p = palette();
    return {itemBackgroundColor(state, p), itemForegroundColor(state, selected, p),
            badgeBackgroundColor(state, selected, p), badgeForegroundColor(state, selected, p)};
}

// The order sets the priority: disabled beats pressed, and pressed beats hovered. An item at rest
// is Transparent and not Normal, so its background hook can return a see-through colour. index
// must be valid.
MouseState AbstractItemListWidget::itemState(int index) const {
    if (!isEnabled() || !m_items.at(index).enabled) return MouseState::Disabled;
    if (index == m_pressedIndex) return MouseState::Pressed;
    if (index == m_hoveredIndex) return MouseState::Hovered;
    return MouseState::Transparent;
}

void AbstractItemListWidget::retargetColors() {
    // A hidden list takes its new colours at once, like every widget that animates its own state.
    const int duration = isVisible() ? animationDuration(this) : 0;
    for (int i = 0; i < itemCount(); ++i) {
        const ItemColors colors = itemColors(i, itemState(i));
        const Item& item = m_items.at(i);
        const std::pair<QVariantAnimation*, QColor> pairs[] = {{item.backgroundAnimation, colors.background},
                                                               {item.foregroundAnimation, colors.foreground},
                                                               {item.badgeBackgroundAnimation, colors.badgeBackground},
                                                               {item.badgeForegroundAnimation, colors.badgeForeground}};
        for (const auto& [animation, color] : pairs) {
            // The colour shown now becomes the start of the new fade, so a fade that is cut short
            // turns towards its new end without a jump.
            const QVariant current = animation->currentValue();
            animation->stop();
            animation->setDuration(duration);
            // A colour that has none yet starts where it ends.
            animation->setStartValue(current.isValid() ? current : QVariant(color));
            animation->setEndValue(color);
            animation->start();
        }
    }
}

QColor AbstractItemListWidget::backgroundColorNow() const {
    const Theme* t = theme();
    return t != nullptr ? backgroundColor(*t) : backgroundColor(palette());
}

// --- Events ---------------------------------------------------------------------------------------

void AbstractItemListWidget::setPressedIndex(int index) {
    // Without this test, each mouse move over the same item would restart the colour animations.
    if (index == m_pressedIndex) return;
    m_pressedIndex = index;
    retargetColors();
}

void AbstractItemListWidget::setHoveredIndex(int index) {
    if (index == m_hoveredIndex) return;
    m_hoveredIndex = index;
    retargetColors();
}

void AbstractItemListWidget::updateFocusFrame() {
    // The frame follows the widget's geometry itself; its ring is drawn from initFocusFrameOption.
    if (QFocusFrame* frame = focusFrameOf(this)) frame->update();
}

bool AbstractItemListWidget::event(QEvent* e) {
    // The animations hold finished colours and painting does not look at the palette for them, so
    // a palette change has to compute them again.
    if (e->type() == QEvent::PaletteChange) retargetColors();
    return QWidget::event(e);
}

void AbstractItemListWidget::changeEvent(QEvent* e) {
    // Enabling or disabling the widget changes the state of all items, as itemState checks the
    // widget first.
    if (e->type() == QEvent::EnabledChange) retargetColors();
    QWidget::changeEvent(e);
}

// A press just marks the item; mouseReleaseEvent selects it.
void AbstractItemListWidget::mousePressEvent(QMouseEvent* e) {
    QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) return;
    const int index = itemAt(e->pos());
    if (index >= 0 && m_items.at(index).enabled) setPressedIndex(index);
}

void AbstractItemListWidget::mouseMoveEvent(QMouseEvent* e) {
    QWidget::mouseMoveEvent(e);
    const int index = itemAt(e->pos());
    setHoveredIndex(index);
    // A press moves along with the pointer: dragging from item 0 to item 1 marks 1, and releasing
    // there selects 1. Leaving the items sets it to -1, and this test then keeps it from coming
    // back on return.
    if (m_pressedIndex != -1 && index != m_pressedIndex) setPressedIndex(index);
}

void AbstractItemListWidget::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    const int index = itemAt(e->pos());
    // Kept before the reset, since retargetColors must already see no pressed item while the test
    // at the end still needs to know which one it was.
    const int pressed = m_pressedIndex;
    m_pressedIndex = -1;
    if (index == -1) m_hoveredIndex = -1;
    retargetColors();
    // Releasing on the item that is already current ends the press and emits nothing.
    if (index != -1 && index == pressed && index != m_currentIndex) select(index);
}

// Left and Right move the keyboard focus without selecting; Space, Return and Enter mark the
// focused item, and their release selects it. The base class is called first because it ignores
// the event, and accept must come after that.
void AbstractItemListWidget::keyPressEvent(QKeyEvent* e) {
    QWidget::keyPressEvent(e);
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left: {
        // Stops at both ends. In an empty list Right gives -1 and Left gives 0, which validIndex
        // also turns into -1.
        const int moved = e->key() == Qt::Key_Right ? std::min(m_focusIndex + 1, itemCount() - 1)
                                                    : std::max(m_focusIndex - 1, 0);
        const int index = validIndex(moved);
        if (index != m_focusIndex) {
            m_focusIndex = index;
            updateFocusFrame();
        }
        e->accept();
        break;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!e->isAutoRepeat()) setPressedIndex(validIndex(m_focusIndex));
        // Left unaccepted: the key also reaches the parent.
        e->ignore();
        break;
    default: e->ignore(); break;
    }
}

void AbstractItemListWidget::keyReleaseEvent(QKeyEvent* e) {
    QWidget::keyReleaseEvent(e);
    // A held key sends repeated releases; skipping them keeps the item pressed and selects it
    // once, when the key is let go.
    if (e->isAutoRepeat()) return;
    if (m_pressedIndex != -1) {
        m_pressedIndex = -1;
        retargetColors();
    }
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        setCurrentIndex(m_focusIndex);
    }
}

void AbstractItemListWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The first time the list gets focus with no item selected through select, the ring starts on
    // the first item. Later it returns to the item it was on.
    if (m_focusIndex == -1 && itemCount() > 0) m_focusIndex = 0;
    updateFocusFrame();
}

void AbstractItemListWidget::enterEvent(QEvent* e) {
    QWidget::enterEvent(e);
    update();
}

void AbstractItemListWidget::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    // Set directly and not through the two setters, so the colours are computed once for both
    // changes.
    m_hoveredIndex = -1;
    m_pressedIndex = -1;
    retargetColors();
}

void AbstractItemListWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The order matters: moveIndicator and the focus frame read the rectangles computed here. The
    // indicator does not slide, as it would trail behind the items during a resize.
    layOutItems();
    moveIndicator(true);
    updateFocusFrame();
}

void AbstractItemListWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // From here on moveIndicator may slide; before it, there was no position on screen to slide
    // from.
    m_shown = true;
}

// The ring goes around the focused item, or around the whole widget if there is none. The focus
// frame reaches past the widget by the two margins, so the item's rectangle is shifted into its
// coordinates: x 4 with a margin of 3 becomes 7.
void AbstractItemListWidget::initFocusFrameOption(FocusFrameOption& option) const {
    const int h = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this);
    const int v = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, &option, this);
    const QRect r = m_focusIndex >= 0 ? m_items.at(m_focusIndex).rect : rect();
    option.rect = r.translated(h, v);
    option.radiuses = RadiusesF(itemRadius());
}

// --- Painting -------------------------------------------------------------------------------------

void AbstractItemListWidget::paintEvent(QPaintEvent* /*e*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Painted from back to front: the shared background, the item backgrounds, the indicator over
    // them, and last the contents, so the current item's text stays readable on the indicator.
    paintBackground(painter);
    for (const Item& item : m_items) paintItemBackground(painter, item);
    paintIndicator(painter);
    for (const Item& item : m_items) paintItem(painter, item);
}

void AbstractItemListWidget::paintBackground(QPainter& painter) {
    fillRounded(painter, m_backgroundRect, backgroundColorNow(), backgroundRadius());
}

void AbstractItemListWidget::paintItemBackground(QPainter& painter, const Item& item) {
    // Compares the left edges, so the item's background is left out while the indicator rests on
    // it and drawn again as soon as the indicator slides away.
    if (!paintsHoverUnderIndicator() && item.rect.x() == indicatorRect().x()) return;
    fillRounded(painter, item.rect, item.backgroundAnimation->currentValue().value<QColor>(), itemRadius());
}

void AbstractItemListWidget::paintIndicator(QPainter& painter) {
    const Theme* t = theme();
    fillRounded(painter, indicatorRect(), t != nullptr ? indicatorColor(*t) : indicatorColor(palette()), itemRadius());
}

// Fits icon, text and badge into the item and drops parts when room is short. The boxes and the
// three shown flags are settled first; drawing follows at the end.
void AbstractItemListWidget::paintItem(QPainter& painter, const Item& item) {
    const QMargins p = itemPadding();
    const int g = contentSpacing();
    const QMargins b = badgePadding();
    const QColor f = item.foregroundAnimation->currentValue().value<QColor>();
    const int bh = badgeHeight();
    const int bw = badgeWidth(item);
    const int iw = m_iconSize.width();
    const int ih = m_iconSize.height();

    const int w = std::min(item.rect.width(), item.sizeHint.width());
    // The contents keep their preferred width, centred in a wider item: 100 in an item of 120
    // starts 10 from its left. In a squeezed item they get the item's width.
    const QRect k(item.rect.x() + (item.rect.width() - w) / 2, item.rect.y(), w, item.rect.height());

    QRect iconBox(k.x() + p.left(), k.y() + (k.height() - ih) / 2, iw, ih);
    const bool iconShown = !item.icon.isNull() && iconBox.width() < k.width();
    int textStart = k.x() + p.left();
    if (iconShown) textStart += iw + g;
    // In a content width of 100 with padding 8, icon 16 and gap 8, the text has 100 - 16 - 24 =
    // 60. A badge 20 wide fits and leaves 60 - 28 = 32.
    int available = k.width() - p.left() - p.right() - (iconShown ? iw + g : 0);

    QRect badgeBox(k.x() + k.width() - p.right() - bw, k.y() + (k.height() - bh) / 2, bw, bh);
    bool badgeShown = !item.badge.isEmpty() && bw < available;
    if (badgeShown) available -= bw + g;

    QRect textBox(textStart, k.y(), available, k.height());
    const bool wantsText = !item.text.isEmpty() || (item.icon.isNull() && item.badge.isEmpty());
    // Beside an icon the text needs a little room to be worth eliding, or room for all of it: a
    // short word at its item's preferred width is shown whole.
    const bool textShown =
        wantsText && (iconShown ? available > 3 * g || available >= textWidth(QFontMetrics(itemFont()), item.text)
                                : item.rect.width() > 0);

    if (!iconShown && textShown) {
        // Without an icon, a badge stays if it takes at most 40 percent of the content width or
        // four gaps, whichever is more: for width 100 and gap 8 the limit is 40.
        const bool keepBadge = badgeShown && bw <= std::max(static_cast<int>(k.width() / 2.5), 4 * g);
        if (!keepBadge) {
            badgeShown = false;
            // With no badge beside it, the text is centred in the whole item. With gap 8, an item
            // 60 wide leaves 52, which is over 32, so another 8 comes off each side and 36 remain;
            // an item 40 wide keeps its 32.
            textBox = item.rect.adjusted(g / 2, 0, -(g / 2), 0);
            if (textBox.width() > 4 * g) textBox = textBox.adjusted(g, 0, -g, 0);
        }
    }
    // The text has been dropped, so what is left is centred again. An icon of 16, a gap of 8 and a
    // badge of 20 make a group of 44, which starts 28 into a width of 100.
    if (iconShown && !textShown) {
        if (badgeShown) {
            const int group = iw + g + bw;
            const int x = k.x() + (k.width() - group) / 2;
            iconBox.moveLeft(x);
            badgeBox.moveLeft(x + iw + g);
        } else {
            iconBox.moveLeft(k.x() + (k.width() - iw) / 2);
        }
    }

    if (iconShown) {
        const QPixmap pixmap = item.icon.pixmap(ih, QIcon::Normal, QIcon::Off);
        // The icon is coloured with the animated text colour, so the two fade together.
        painter.drawPixmap(iconBox, getColorizedPixmap(pixmap, f));
    }
    if (badgeShown) {
        // Half the height as radius gives the badge fully round ends.
        fillRounded(painter, badgeBox, item.badgeBackgroundAnimation->currentValue().value<QColor>(), bh / 2);
        painter.setFont(m_badgeFont);
        painter.setPen(item.badgeForegroundAnimation->currentValue().value<QColor>());
        painter.setBrush(Qt::NoBrush);
        painter.drawText(badgeBox.marginsRemoved(b), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         item.badge);
    }
    if (textShown) {
        const QFont font = itemFont();
        const QString text =
            QFontMetrics(font).elidedText(item.text, Qt::ElideRight, textBox.width(), Qt::TextSingleLine);
        painter.setFont(font);
        painter.setPen(f);
        painter.setBrush(Qt::NoBrush);
        painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

// --- SegmentedControl -----------------------------------------------------------------------------

SegmentedControl::SegmentedControl(QWidget* parent) : AbstractItemListWidget(parent) {}

SegmentedControl::~SegmentedControl() = default;

void SegmentedControl::initFocusFrameOption(FocusFrameOption& option) const {
    AbstractItemListWidget::initFocusFrameOption(option);
    const int h = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this);
    const int v = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, &option, this);
    // Widens the base class's ring by half of each margin on every side; a margin of 3 adds 1, as
    // the division drops the remainder.
    option.rect = option.rect.adjusted(-(h / 2), -(v / 2), h / 2, v / 2);
}

// Normal, Transparent and Disabled share the see-through colour, so an item at rest or disabled
// shows the list's background.
QColor SegmentedControl::itemBackgroundColor(MouseState state, const Theme& theme) const {
    switch (state) {
    case MouseState::Hovered: return theme.adaptativeColor4;
    case MouseState::Pressed: return theme.adaptativeColor5;
    default: return theme.adaptativeColor1Transparent;
    }
}

// The selected item lies on the indicator, which is filled with a primary colour, so its text
// takes the colours meant for a primary background.
QColor SegmentedControl::itemForegroundColor(MouseState state, bool selected, const Theme& theme) const {
    switch (state) {
    case MouseState::Hovered: return selected ? theme.primaryColorForegroundHovered : theme.neutralColor;
    case MouseState::Pressed: return selected ? theme.primaryColorForegroundPressed : theme.neutralColor;
    case MouseState::Disabled: return selected ? theme.primaryColorForegroundDisabled : theme.neutralColorDisabled;
    default: return selected ? theme.primaryColorForeground : theme.neutralColor;
    }
}

// On the selected item the badge swaps the colours around it: filled with the primary foreground
// colour, with text in the primary colour from badgeForegroundColor. A disabled badge has the same
// fill whether selected or not.
QColor SegmentedControl::badgeBackgroundColor(MouseState state, bool selected, const Theme& theme) const {
    if (state == MouseState::Disabled) return theme.adaptativeColor1;
    return selected ? theme.primaryColorForeground : theme.adaptativeColor2;
}

QColor SegmentedControl::badgeForegroundColor(MouseState state, bool selected, const Theme& theme) const {
    if (state == MouseState::Disabled) return selected ? theme.primaryColorDisabled : theme.neutralColorDisabled;
    return selected ? theme.primaryColor : theme.neutralColor;
}

QColor SegmentedControl::backgroundColor(const Theme& theme) const {
    return isEnabled() ? theme.backgroundColorMain3 : theme.backgroundColorMain1;
}

} // namespace quorin::noon
