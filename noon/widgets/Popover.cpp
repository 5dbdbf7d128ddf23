/*
 * Shows a popup panel beside an anchor widget, with a rounded frame, a painted shadow and a fade.
 * Opening and closing, however asked for, go through openSteps() and closeSteps(), which flip
 * m_opened first and then start a fade towards it; the window is hidden only once the fade-out has
 * ended. Placement tries the sides of the anchor in order and takes the first that fits on the
 * screen without covering the anchor. As a popup it also receives clicks made outside it, which it
 * hands on to the widget below. An event filter on the anchor and its window keeps the panel in
 * place and swallows the release of a click that has just closed it.
 */
#include "noon/widgets/Popover.h"

#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace quorin::noon {

namespace {

// The cast is unchecked, so call this only for events that are QKeyEvents: KeyPress, KeyRelease or
// ShortcutOverride.
bool isEscape(const QEvent* e) {
    return static_cast<const QKeyEvent*>(e)->key() == Qt::Key_Escape;
}

} // namespace

// --- PopoverFrame ---------------------------------------------------------------------------------

PopoverFrame::PopoverFrame(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    updateShape();
}

PopoverFrame::~PopoverFrame() = default;

void PopoverFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    updateShape();
}

// Builds the mask from a white pixmap with a black rounded rectangle: in a QBitmap black becomes a
// set bit, which stays visible, and white is clipped. With a border of 1, a frame of 200 by 100
// shows its inner 198 by 98 pixels, so the content cannot paint over the border that
// Popover::paintEvent draws beneath it. An empty size is skipped, as there is no pixmap to paint
// on.
void PopoverFrame::updateShape() {
    if (width() <= 0 || height() <= 0) return;
    const Theme* theme = themeOf(this);
    const int border = theme != nullptr ? theme->borderWidth : 1;
    const double radius = theme != nullptr ? theme->borderRadius : 0.0;
    QPixmap shape(size());
    shape.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixmap is converted to a bitmap.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing, true);
        drawRoundedRect(&painter, rect().adjusted(border, border, -border, -border), Qt::black, radius);
    }
    setMask(QBitmap(shape));
}

// --- Popover --------------------------------------------------------------------------------------

Popover::Popover(QWidget* parent) : QWidget(parent) {
    // Qt::Popup is what brings mouse presses outside the window to event(), where they close the
    // popover. The system's shadow is turned off because paintEvent draws its own.
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setBackgroundRole(QPalette::NoRole);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setWindowModality(Qt::NonModal);

    // Room around the frame for the shadow, which lies half a spacing lower.
    const int s = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // With a spacing of 8 the margins are 16, 16, 16 and 20. place() reads them back from the
    // layout to find where the frame lies in the window, so a change here moves the window to
    // match.
    layout->setContentsMargins(2 * s, 2 * s, 2 * s, 2 * s + s / 2);

    m_frame = new PopoverFrame(this);
    m_frame->setAutoFillBackground(false);
    m_frame->setAttribute(Qt::WA_TranslucentBackground, true);
    m_frame->setBackgroundRole(QPalette::NoRole);
    m_contentLayout = m_frame->contentLayout();
    layout->addWidget(m_frame);

    m_opacityAnimation.setDuration(style()->styleHint(QStyle::SH_Widget_Animation_Duration));
    // Both ends are zero so that the first fade(), which starts from the animation's current
    // value, begins fully transparent.
    m_opacityAnimation.setStartValue(0.0);
    m_opacityAnimation.setEndValue(0.0);
    setWindowOpacity(0.0);
    connect(&m_opacityAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setWindowOpacity(value.toDouble()); });
    connect(&m_opacityAnimation, &QVariantAnimation::finished, this, &Popover::fadeFinished);
}

// The animation stops first so that it no longer calls back while the popover is being destroyed.
// The anchor is a guarded pointer, null if it was deleted earlier.
Popover::~Popover() {
    m_opacityAnimation.stop();
    if (m_anchorWidget != nullptr) m_anchorWidget->removeEventFilter(this);
}

QWidget* Popover::frame() const { return m_frame; }

// Takes ownership of the widget and deletes the one it replaces, so pointers to the old content
// are dead afterwards. Null just empties the popover.
void Popover::setContentWidget(QWidget* widget) {
    if (widget == m_contentWidget) return;
    if (m_contentWidget != nullptr) {
        const int index = m_contentLayout->indexOf(m_contentWidget);
        // takeAt() gives up the layout item, which the caller must delete; the widget itself is
        // deleted separately below.
        if (index >= 0) delete m_contentLayout->takeAt(index);
        delete m_contentWidget;
    }
    m_contentWidget = widget;
    if (widget != nullptr) {
        widget->setParent(this);
        widget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        // The layout belongs to the frame, so adding the widget makes it a child of the frame, and
        // the frame's mask then clips it.
        m_contentLayout->addWidget(widget);
    }
    placeIfVisible();
    emit contentWidgetChanged();
}

// Filters the anchor's events to follow its moves and to catch the release of a click that closed
// the popover. The anchor is not owned; null leaves the popover without one.
void Popover::setAnchorWidget(QWidget* widget) {
    if (widget == m_anchorWidget) return;
    if (m_anchorWidget != nullptr) m_anchorWidget->removeEventFilter(this);
    m_anchorWidget = widget;
    if (widget != nullptr) {
        widget->installEventFilter(this);
        // Moving or resizing the anchor's window moves the popover with it.
        if (QWidget* window = widget->window(); window != nullptr && window != widget) window->installEventFilter(this);
    }
    placeIfVisible();
    emit anchorWidgetChanged();
}

// Like the alignment, spacing and screen padding setters below, this stores the value, moves a
// visible popover and only then emits, so a listener finds the panel already in its new place. An
// unchanged value does nothing.
void Popover::setPreferredPosition(Position position) {
    if (position == m_preferredPosition) return;
    m_preferredPosition = position;
    placeIfVisible();
    emit preferredPositionChanged();
}

void Popover::setPreferredAlignment(Alignment alignment) {
    if (alignment == m_preferredAlignment) return;
    m_preferredAlignment = alignment;
    placeIfVisible();
    emit preferredAlignmentChanged();
}

void Popover::setHorizontalSpacing(int spacing) {
    if (spacing == m_horizontalSpacing) return;
    m_horizontalSpacing = spacing;
    placeIfVisible();
    emit horizontalSpacingChanged();
}

void Popover::setVerticalSpacing(int spacing) {
    if (spacing == m_verticalSpacing) return;
    m_verticalSpacing = spacing;
    placeIfVisible();
    emit verticalSpacingChanged();
}

void Popover::setScreenPadding(const QMargins& margins) {
    if (margins == m_screenPadding) return;
    m_screenPadding = margins;
    placeIfVisible();
    emit screenPaddingChanged();
}

// The padding has no field of its own: it is the contents margins of the frame's layout, which
// start at zero.
QMargins Popover::padding() const { return m_contentLayout->contentsMargins(); }

void Popover::setPadding(const QMargins& margins) {
    if (margins == m_contentLayout->contentsMargins()) return;
    m_contentLayout->setContentsMargins(margins);
    emit paddingChanged();
}

void Popover::setOpened(bool opened) {
    if (opened) {
        openSteps();
    } else {
        closeSteps();
    }
}

void Popover::openPopover() { openSteps(); }

void Popover::closePopover() { closeSteps(); }

// m_opened is set before anything else because show() comes back here through showEvent() and must
// find the work done. aboutToOpen() is emitted before place(), so content that a listener changes
// is measured at its new size, and placing comes before show(), so that the panel does not appear
// elsewhere first.
void Popover::openSteps() {
    if (m_opened) return;
    m_opened = true;
    emit aboutToOpen();
    place();
    show();
    fade();
    emit openedChanged();
}

// Several triggers can ask for the same close, such as a press, its release and the loss of focus;
// the first one flips m_opened and the others return at once. The window stays visible, and still
// gets events, until fadeFinished() hides it.
void Popover::closeSteps() {
    if (!m_opened) return;
    m_opened = false;
    emit aboutToClose();
    fade();
    emit openedChanged();
}

// Fades from the present opacity, so a change of mind halfway does not jump: reopened at 0.4 while
// closing, it runs from 0.4 to 1.0. Stopping a fade midway does not emit finished(), so the
// interrupted one never reaches fadeFinished(). The current value is read before the ends are set,
// because setting them can change it.
void Popover::fade() {
    m_opacityAnimation.stop();
    const QVariant current = m_opacityAnimation.currentValue();
    m_opacityAnimation.setStartValue(current.isValid() ? current.toDouble() : windowOpacity());
    m_opacityAnimation.setEndValue(m_opened ? 1.0 : 0.0);
    m_opacityAnimation.start();
}

void Popover::fadeFinished() {
    if (m_opened) {
        emit opened();
        return;
    }
    // Forgets a press on the anchor whose release never reached the filter, so that it cannot
    // swallow a later click. The hide() below re-enters closeSteps(), which returns because
    // m_opened is already false.
    m_pressedOnAnchor = false;
    emit closed();
    hide();
}

// Visible includes the time of the fade-out, so a closing popover still follows its anchor. A
// hidden one is placed by openSteps() instead.
void Popover::placeIfVisible() {
    if (isVisible()) place();
}

// Returns the global rectangle of the frame, without the shadow, for one side of the anchor,
// pushed inside the padded screen. The push may lay it over the anchor; place() checks for that.
// Without an anchor it is the top left corner of the padded screen.
QRect Popover::candidateRect(Position side, const QRect& screen) const {
    const QRect available = screen.marginsRemoved(m_screenPadding);
    const QSize z = m_frame->sizeHint().boundedTo(available.size());
    QRect r(available.topLeft(), z);
    if (const QWidget* anchor = m_anchorWidget; anchor != nullptr) {
        const int w = anchor->width();
        const int h = anchor->height();
        const int hs = m_horizontalSpacing;
        const int vs = m_verticalSpacing;
        const int W = z.width();
        const int H = z.height();
        // 0, 1 and 2 are Begin, Center and End. g is the matching point on the anchor's edge. For
        // a 100 by 30 anchor at (200, 300), a 160 by 80 frame and a vertical spacing of 4, Bottom
        // with Center gives g = (250, 330) and a top left of (170, 334).
        const int a = static_cast<int>(m_preferredAlignment);
        QPoint g;
        QPoint topLeft;
        switch (side) {
        case Position::Left:
            g = anchor->mapToGlobal(QPoint(0, a == 0 ? 0 : a == 1 ? h / 2 : h));
            topLeft = a == 0 ? QPoint(g.x() - hs - W, g.y() + vs)
                      : a == 1 ? QPoint(g.x() - hs - W, g.y() - H / 2)
                               : QPoint(g.x() - hs - W, g.y() + vs - H);
            break;
        case Position::Top:
            g = anchor->mapToGlobal(QPoint(a == 0 ? 0 : a == 1 ? w / 2 : w, 0));
            topLeft = a == 0 ? QPoint(g.x() + hs, g.y() - vs - H)
                      : a == 1 ? QPoint(g.x() - W / 2, g.y() - vs - H)
                               : QPoint(g.x() + hs - W, g.y() - vs - H);
            break;
        case Position::Right:
            g = anchor->mapToGlobal(QPoint(w, a == 0 ? 0 : a == 1 ? h / 2 : h));
            topLeft = a == 0 ? QPoint(g.x() + hs, g.y() + vs)
                      : a == 1 ? QPoint(g.x() + hs, g.y() - H / 2)
                               : QPoint(g.x() + hs, g.y() + vs - H);
            break;
        case Position::Bottom:
            g = anchor->mapToGlobal(QPoint(a == 0 ? 0 : a == 1 ? w / 2 : w, h));
            topLeft = a == 0 ? QPoint(g.x() + hs, g.y() + vs)
                      : a == 1 ? QPoint(g.x() - W / 2, g.y() + vs)
                               : QPoint(g.x() + hs - W, g.y() + vs);
            break;
        }
        r.moveTopLeft(topLeft);
    }
    // Kept inside, the bottom and right edges first.
    if (r.y() + r.height() > available.y() + available.height()) {
        r.moveTop(r.y() - (r.y() + r.height() - available.y() - available.height()));
    } else if (r.y() < available.y()) {
        r.moveTop(available.y());
    }
    if (r.x() + r.width() > available.x() + available.width()) {
        r.moveLeft(r.x() - (r.x() + r.width() - available.x() - available.width()));
    } else if (r.x() < available.x()) {
        r.moveLeft(available.x());
    }
    return r;
}

void Popover::place() {
    adjustSize();
    // One row for each preferred side, indexed by the value of Position, so the rows must keep the
    // order of that enum. Each row tries the preferred side, then the opposite one, then the other
    // two.
    static constexpr Position orders[4][4] = {
        {Position::Left, Position::Right, Position::Top, Position::Bottom},
        {Position::Top, Position::Bottom, Position::Left, Position::Right},
        {Position::Right, Position::Left, Position::Top, Position::Bottom},
        {Position::Bottom, Position::Top, Position::Left, Position::Right},
    };
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    const QRect s = screen->availableVirtualGeometry();
    const QMargins shadow = layout()->contentsMargins();
    QRect anchorRect;
    if (m_anchorWidget != nullptr) {
        anchorRect = m_anchorWidget->rect().translated(m_anchorWidget->mapToGlobal(QPoint(0, 0)));
    }
    for (const Position side : orders[static_cast<int>(m_preferredPosition)]) {
        const QRect r = candidateRect(side, s);
        // A side without enough room shows itself by overlap. With the area ending at 1910, a
        // frame 160 wide, right of an anchor spanning 1800 to 1900, is pushed back to 1750, over
        // the anchor, so the left side is tried and gives 1640.
        if (s.contains(r) && (m_anchorWidget == nullptr || !r.intersects(anchorRect))) {
            // The rectangle is the frame's, while the window starts earlier by the shadow margins:
            // with margins of 16, a frame at (170, 334) puts the window at (154, 318).
            setGeometry(r.translated(-shadow.left(), -shadow.top()));
            return;
        }
    }
    // No side was free of the anchor, so the frame is centred on the padded screen even if it
    // covers it.
    const QRect available = s.marginsRemoved(m_screenPadding);
    QRect r(QPoint(0, 0), m_frame->sizeHint().boundedTo(available.size()));
    r.moveCenter(available.center());
    setGeometry(r.translated(-shadow.left(), -shadow.top()));
}

// Sends a copy of the event, in the target's own coordinates, to the widget under the cursor.
// Delivery is immediate, so a click on the anchor runs through eventFilter() before this returns.
// The popover and its children are left out, so the event cannot come back here.
void Popover::passMouseEventOn(QMouseEvent* e) {
    QWidget* target = QApplication::widgetAt(e->globalPos());
    if (target != nullptr && target != this && !isAncestorOf(target)) {
        QMouseEvent passed(e->type(), target->mapFromGlobal(e->globalPos()), e->windowPos(), e->screenPos(),
                           e->button(), e->buttons(), e->modifiers());
        QCoreApplication::sendEvent(target, &passed);
    }
    e->accept();
}

bool Popover::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (isEscape(e)) {
            closeSteps();
            e->accept();
            return true;
        }
        break;
    default: break;
    }
    // Escape presses above close the popover even when sent by code; the cases below act only on
    // events from the window system.
    if (!e->spontaneous()) return QWidget::event(e);
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        if (isEscape(e)) {
            closeSteps();
            e->accept();
            return true;
        }
        break;
    case QEvent::Shortcut:
        if (static_cast<QShortcutEvent*>(e)->key() == QKeySequence(Qt::Key_Escape)) {
            closeSteps();
            e->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        // Noted before closing, for eventFilter() to recognise the release that belongs to this
        // press.
        m_pressedOnAnchor = m_anchorWidget != nullptr &&
                            m_anchorWidget->rect().contains(m_anchorWidget->mapFromGlobal(me->globalPos()));
        if (rect().contains(me->pos())) break;
        closeSteps();
        passMouseEventOn(me);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        // The press was tested against the whole window, shadow margins included, but the release
        // against the frame: a click on the shadow closes the popover when the button comes up.
        if (m_frame->geometry().contains(me->pos())) break;
        closeSteps();
        passMouseEventOn(me);
        return true;
    }
    default: break;
    }
    return QWidget::event(e);
}

bool Popover::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize: placeIfVisible(); break;
    case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(e);
        const bool inside = m_anchorWidget != nullptr && m_anchorWidget->rect().contains(me->pos());
        const bool pressed = m_pressedOnAnchor;
        // Cleared on any release seen here, so one press swallows at most one.
        m_pressedOnAnchor = false;
        if (pressed && inside) {
            // The click on the anchor that closed the popover must not open it again; the press
            // that reached a button is taken back so that it does not stay down.
            if (auto* button = qobject_cast<QAbstractButton*>(m_anchorWidget.data()); button != nullptr) {
                button->setDown(false);
            }
            e->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, e);
}

void Popover::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    QWidget* focus = QApplication::focusWidget();
    // Focus moving to a child of the popover keeps it open; no focus widget at all, as when the
    // application loses focus, closes it.
    if (focus == nullptr || (focus != this && !isAncestorOf(focus))) closeSteps();
}

// A plain show() thus runs the same opening steps and fade as openPopover().
void Popover::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    openSteps();
}

// Covers a hide from elsewhere, which would otherwise leave m_opened true and make the next
// openSteps() return without showing.
void Popover::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    closeSteps();
}

void Popover::paintEvent(QPaintEvent* /*e*/) {
    const Theme* theme = themeOf(this);
    const int s = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    const double radius = theme != nullptr ? theme->borderRadius : 0.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The shadow is rebuilt only when the window's size differs from the cached one. The cached
    // size starts invalid, so the first paint builds it.
    if (m_shadowCacheSize != size()) {
        QPixmap shape(m_frame->size());
        shape.fill(Qt::transparent);
        {
            QPainter shapePainter(&shape);
            shapePainter.setRenderHint(QPainter::Antialiasing, true);
            drawRoundedRect(&shapePainter, m_frame->rect(), Qt::black, radius);
        }
        m_shadowCache = getDropShadowPixmap(shape, s, theme != nullptr ? theme->shadowColor1 : QColor(0, 0, 0, 64));
        m_shadowCacheSize = size();
    }
    const QRect f = m_frame->geometry();
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    // Centres the shadow on the frame and lowers it by half a spacing. For a frame 160 wide at x =
    // 16 and a shadow 192 wide, x is 16 + (160 - 192) / 2 = 0.
    painter.drawPixmap(f.x() + (f.width() - m_shadowCache.width()) / 2,
                       f.y() + (f.height() - m_shadowCache.height()) / 2 + s / 2, m_shadowCache);
    painter.setCompositionMode(mode);
    painter.end();

    // Background and border are painted here, not by the frame widget, whose mask would cut the
    // border off.
    const QRect r = m_frame->rect().translated(m_frame->pos());
    QPainter framePainter(this);
    framePainter.setRenderHint(QPainter::Antialiasing, true);
    drawRoundedRect(&framePainter, r, palette().color(QPalette::Active, QPalette::Window), radius);
    drawRoundedRectBorder(&framePainter, r, theme != nullptr ? theme->borderColor2 : palette().color(QPalette::Mid),
                          theme != nullptr ? theme->borderWidth : 1, radius);
}

} // namespace quorin::noon
