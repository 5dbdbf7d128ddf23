/*
 * Lays out a title bar and keeps its title clear of the other parts. The layout places the leading
 * widget, the content widget and the caption buttons, while the title label stays outside it and
 * is positioned by placeTitle() after each change of size, text or window type. The button theme
 * and window type are stored in the buttons themselves, and the bar reads them back from one
 * button. The second class here only stores frameless-window measures and signals when one
 * changes.
 */
#include "noon/widgets/WindowsTitleBar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace quorin::noon {

WindowsTitleBar::WindowsTitleBar(QWidget* parent)
    : QWidget(parent),
      m_layout(new QHBoxLayout(this)),
      m_leadingWidget(new QWidget(this)),
      m_contentWidget(new QWidget(this)),
      m_minimizeButton(new WindowsTitleBarButton(WindowsTitleBarButton::Minimize, this)),
      m_maximizeButton(new WindowsTitleBarButton(WindowsTitleBarButton::Maximize, this)),
      m_closeButton(new WindowsTitleBarButton(WindowsTitleBarButton::Close, this)),
      m_titleLabel(new QLabel(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_leadingWidget);
    // The stretch factor gives the content widget all free width, which pushes the buttons to the
    // right edge.
    m_layout->addWidget(m_contentWidget, 1);
    m_layout->addWidget(m_minimizeButton);
    m_layout->addWidget(m_maximizeButton);
    m_layout->addWidget(m_closeButton);
    m_leadingWidget->setFixedWidth(0);
    // window() is looked up at the click, so a bar moved to another window acts on the new one.
    connect(m_minimizeButton, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_maximizeButton, &QAbstractButton::clicked, this, &WindowsTitleBar::toggleMaximized);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { window()->close(); });
    setFixedHeight(m_closeButton->sizeHint().height());
    applyTitleColor();
}

void WindowsTitleBar::setBackgroundColor(const QColor& color) {
    if (color == m_backgroundColor) return;
    m_backgroundColor = color;
    update();
    emit backgroundColorChanged();
}

SystemTheme WindowsTitleBar::buttonsSystemTheme() const { return m_minimizeButton->systemTheme(); }

void WindowsTitleBar::setButtonsSystemTheme(SystemTheme theme) {
    // The minimize button stands for all three, so a theme set directly on a single button would
    // make this test and the title colour go wrong. Change the theme through the bar.
    if (theme == m_minimizeButton->systemTheme()) return;
    m_minimizeButton->setSystemTheme(theme);
    m_maximizeButton->setSystemTheme(theme);
    m_closeButton->setSystemTheme(theme);
    applyTitleColor();
    emit buttonsSystemThemeChanged();
}

SystemWindowType WindowsTitleBar::systemWindowType() const { return m_closeButton->systemWindowType(); }

void WindowsTitleBar::setSystemWindowType(SystemWindowType type) {
    if (type == m_closeButton->systemWindowType()) return;
    const bool mainWindow = type == SystemWindowType::MainWindow;
    // Visibility and button size are settled before placeTitle(), which measures both. The type is
    // passed to the close button alone, and systemWindowType() reads it from there.
    m_contentWidget->setVisible(mainWindow);
    m_minimizeButton->setVisible(mainWindow);
    m_maximizeButton->setVisible(mainWindow);
    m_closeButton->setSystemWindowType(type);
    placeTitle();
    emit systemWindowTypeChanged();
}

void WindowsTitleBar::applyTitleColor() {
    // The title reads like the glyphs: dark on a light bar, light on a dark one.
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, buttonsSystemTheme() == SystemTheme::Light ? Qt::black : Qt::white);
    m_titleLabel->setPalette(palette);
}

void WindowsTitleBar::setTitle(const QString& title) {
    m_titleLabel->setText(title);
    placeTitle();
}

// Picks one of two placements: at the left, where a long title is cut to the free space, or
// centred on the whole bar, where a title that would collide is hidden.
void WindowsTitleBar::placeTitle() {
    // The buttons are measured where the layout puts them for the bar's present size; a bar not
    // shown yet has no layout pass behind it, and stale button places would let the title run
    // into the caption buttons.
    if (m_layout->geometry() != rect()) m_layout->setGeometry(rect());
    const SystemWindowType type = systemWindowType();
    const QSize hint = m_titleLabel->sizeHint();
    // A main window whose content widget has no width has nothing to centre the title over, so it
    // is treated like a dialog.
    const bool atLeft = type == SystemWindowType::Dialog ||
                        (type == SystemWindowType::MainWindow && m_contentWidget->width() == 0);
    if (atLeft) {
        m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const int x = m_layout->contentsMargins().left() + m_leadingWidget->sizeHint().width() + 5;
        int taken = m_closeButton->width();
        for (const QWidget* widget : {static_cast<QWidget*>(m_contentWidget), static_cast<QWidget*>(m_minimizeButton),
                                      static_cast<QWidget*>(m_maximizeButton)}) {
            if (!widget->isHidden()) taken += widget->width();
        }
        // With x at 5 in a dialog bar 400 wide and a close button of 40, 355 pixels are free: a
        // 120-pixel title keeps its width and a 500-pixel one gets 355.
        const int labelWidth = std::min(hint.width(), width() - taken - x);
        m_titleLabel->setGeometry(x, (height() - hint.height()) / 2, labelWidth, hint.height());
        // An earlier centred pass may have hidden the label.
        m_titleLabel->show();
        return;
    }
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // In a main-window bar 380 wide, a 100-pixel title starts at 140 and the guarded area covers
    // 124 to 243. Three buttons of 46 start at 242, so the title is hidden although its own last
    // pixel is 239.
    const QRect centred((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(), hint.height());
    m_titleLabel->setGeometry(centred);
    // A centred title that would run into the content or a button is hidden, not elided.
    const QRect guarded = centred.adjusted(-16, 0, 4, 0);
    // Whether a part is hidden is asked of the part itself: in a bar not shown yet nothing is
    // visible, yet the title must keep clear of what will be. The content widget takes the free
    // width of the bar; the title keeps clear of what it holds.
    const QRect content = m_contentWidget->childrenRect().translated(m_contentWidget->pos());
    // childrenRect() is relative to the content widget, hence the shift by its position before
    // comparing. An empty content widget never hides the title.
    bool overlaps = !m_contentWidget->isHidden() && m_contentWidget->width() >= 1 && !content.isEmpty() &&
                    guarded.intersects(content);
    for (const QWidget* button : {m_minimizeButton, m_maximizeButton, m_closeButton}) {
        overlaps = overlaps || (!button->isHidden() && guarded.intersects(button->geometry()));
    }
    // Decided afresh on each pass, so the title comes back once the bar is wide enough.
    m_titleLabel->setVisible(!overlaps);
}

void WindowsTitleBar::toggleMaximized() {
    QWidget* top = window();
    if (top->isMaximized()) {
        top->showNormal();
    } else {
        top->showMaximized();
    }
    // Read after the state change, because the tip names the action the next click will take.
    m_maximizeButton->setToolTip(m_maximizeButton->toolTipText());
}

void WindowsTitleBar::paintEvent(QPaintEvent*) {
    // The colour is invalid until one is set, and the bar then paints no background of its own.
    if (!m_backgroundColor.isValid()) return;
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}

void WindowsTitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTitle();
}

void WindowsTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // Dialog bars do not offer maximizing, so a double click leaves their window state alone.
    if (event->button() == Qt::LeftButton && systemWindowType() == SystemWindowType::MainWindow) toggleMaximized();
    QWidget::mouseDoubleClickEvent(event);
}

void WindowsTitleBar::contextMenuEvent(QContextMenuEvent* event) {
    // Accepting keeps the event from travelling on to the parent widget; showing a menu is left to
    // whoever listens to the signal.
    event->accept();
    emit systemMenuTriggered();
}

FramelessWindowBehavior::FramelessWindowBehavior(QObject* parent) : QObject(parent) {}

void FramelessWindowBehavior::setResizeMargins(const QMargins& margins) {
    if (margins == m_resizeMargins) return;
    m_resizeMargins = margins;
    emit resizeMarginsChanged();
}

void FramelessWindowBehavior::setMaximizedMargins(const QMargins& margins) {
    if (margins == m_maximizedMargins) return;
    m_maximizedMargins = margins;
    emit maximizedMarginsChanged();
}

void FramelessWindowBehavior::setTitleBarHeight(int height) {
    if (height == m_titleBarHeight) return;
    m_titleBarHeight = height;
    emit titleBarHeightChanged();
}

void FramelessWindowBehavior::setSystemMenuAreaWidth(int width) {
    // Clamped before the comparison, so setting -5 while 0 is stored changes nothing and emits
    // nothing.
    const int clamped = std::max(width, 0);
    if (clamped == m_systemMenuAreaWidth) return;
    m_systemMenuAreaWidth = clamped;
    emit systemMenuAreaWidthChanged();
}

} // namespace quorin::noon
