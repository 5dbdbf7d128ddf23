/*
 * Builds a frameless, application-modal panel whose layout runs bottom to top with Cancel as its
 * first item, so widgets appended later stack above the button. Each resize recentres the panel,
 * and painting draws the rounded background itself. A click on Cancel just emits cancelClicked;
 * closing the panel is left to the receiver.
 */
#include "dusk/windows/MessageWindow.h"

#include "dusk/core/Translate.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace quorin::dusk {

MessageWindow::MessageWindow(QWidget* parent)
    : QWidget(parent), m_cancel(new QPushButton(translate("Progress", "TXT_Cancel", "Cancel"), this)),
      m_layout(new QVBoxLayout) {
    m_cancel->setDefault(true);
    m_cancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_layout->setDirection(QBoxLayout::BottomToTop);
    m_layout->setContentsMargins(16, 12, 16, 12);
    m_layout->setSpacing(12);
    m_layout->addWidget(m_cancel, 0, Qt::AlignRight);
    setLayout(m_layout);

    setFocusPolicy(Qt::NoFocus);
    // Qt::Dialog keeps the panel a top-level window even with a parent, so move() in resizeEvent
    // takes screen coordinates.
    Qt::WindowFlags flags = windowFlags() | Qt::Dialog | Qt::FramelessWindowHint;
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint |
               Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint);
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    // Without this the corners outside the rounded path would be painted opaque.
    setAttribute(Qt::WA_TranslucentBackground);

    connect(m_cancel, &QPushButton::clicked, this, &MessageWindow::cancelClicked);
}

MessageWindow::~MessageWindow() = default;

void MessageWindow::addWidget(QWidget* widget) {
    m_layout->addWidget(widget, 0);
}

void MessageWindow::deleteAfterDelay() {
    // A child of the window: a window destroyed first takes the pending deletion with it. A
    // second call leaves the first deadline as it is.
    if (findChild<QTimer*>(QString::fromLatin1(kDeleteTimerName), Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* timer = new QTimer(this);
    // The name is what the lookup above finds on a second call.
    timer->setObjectName(QString::fromLatin1(kDeleteTimerName));
    timer->setSingleShot(true);
    timer->setInterval(kDeleteDelayMs);
    connect(timer, &QTimer::timeout, this, &QObject::deleteLater);
    timer->start();
}

void MessageWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, palette().color(QPalette::Active, QPalette::Window));
}

void MessageWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPoint centre;
    if (QWidget* host = parentWidget()) {
        centre = host->window()->frameGeometry().center();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        centre = screen->geometry().center();
    }
    // rect().center() is half the panel's size: a 300 x 100 panel centred on (960, 540) moves to
    // (960 - 149, 540 - 49) = (811, 491).
    move(centre - rect().center());
}

} // namespace quorin::dusk
