/*
 * Turns left presses on the window's own surface into moves and resizes while it is frameless. A
 * press is classed by edgesAt and isMoveArea and offered to the window system; if that declines,
 * the press point and geometry are kept, and mouse moves apply the offset to them until the
 * release. With no drag running, mouse moves set the cursor for the edge below.
 */
#include "noon/widgets/FramelessWindow.h"

#include "noon/widgets/WindowsTitleBar.h"

#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

namespace quorin::noon {

FramelessWindow::FramelessWindow(QWidget* parent) : QMainWindow(parent), m_behavior(new FramelessWindowBehavior(this)) {
    m_behavior->setResizeMargins(QMargins(6, 6, 6, 6));
    m_behavior->setTitleBarHeight(32);
    // Without tracking, moves arrive only while a button is held, and the resize cursors would not
    // follow a hovering mouse.
    setMouseTracking(true);
}

FramelessWindow::~FramelessWindow() = default;

bool FramelessWindow::isFrameless() const { return isWindow() && windowFlags().testFlag(Qt::FramelessWindowHint); }

Qt::Edges FramelessWindow::edgesAt(const QPoint& pos) const {
    Qt::Edges edges;
    if (!isFrameless() || isMaximized() || isFullScreen() || !rect().contains(pos)) return edges;
    const QMargins m = m_behavior->resizeMargins();
    // With margins of 6 in a window 800 wide, x from 0 to 5 is the left edge and 794 to 799 the
    // right. A corner sets two flags.
    if (pos.x() < m.left()) edges |= Qt::LeftEdge;
    if (pos.x() >= width() - m.right()) edges |= Qt::RightEdge;
    if (pos.y() < m.top()) edges |= Qt::TopEdge;
    if (pos.y() >= height() - m.bottom()) edges |= Qt::BottomEdge;
    return edges;
}

bool FramelessWindow::isMoveArea(const QPoint& pos) const {
    // The resize margin wins over the strip: with the initial measures, y from 6 to 31 moves the
    // window.
    return isFrameless() && rect().contains(pos) && pos.y() < m_behavior->titleBarHeight() && edgesAt(pos) == 0;
}

void FramelessWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QMainWindow::mousePressEvent(e);
        return;
    }
    const Qt::Edges edges = edgesAt(e->pos());
    const bool move = isMoveArea(e->pos());
    if (edges == 0 && !move) {
        QMainWindow::mousePressEvent(e);
        return;
    }
    e->accept();
    // The window system moves and resizes where it can; elsewhere the window follows the mouse.
    if (QWindow* window = windowHandle(); window != nullptr) {
        // On success the drag state stays unset, so mouseMoveEvent does not move the window as
        // well.
        if (edges != 0 ? window->startSystemResize(edges) : window->startSystemMove()) return;
    }
    m_dragEdges = edges;
    m_moving = move;
    // Global, because positions within the window shift as the window itself moves.
    m_pressGlobal = e->globalPos();
    m_pressGeometry = geometry();
}

void FramelessWindow::mouseMoveEvent(QMouseEvent* e) {
    if (!m_moving && m_dragEdges == 0) {
        const Qt::Edges edges = edgesAt(e->pos());
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
            setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        } else if (horizontal) {
            setCursor(Qt::SizeHorCursor);
        } else if (vertical) {
            setCursor(Qt::SizeVerCursor);
        } else {
            unsetCursor();
        }
        QMainWindow::mouseMoveEvent(e);
        return;
    }
    e->accept();
    const QPoint delta = e->globalPos() - m_pressGlobal;
    if (m_moving) {
        move(m_pressGeometry.topLeft() + delta);
        return;
    }
    // Starts from the geometry at the press, so offsets do not add up from one event to the next.
    QRect g = m_pressGeometry;
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize()).expandedTo(QSize(1, 1));
    const QSize maximum = maximumSize();
    if (m_dragEdges & Qt::LeftEdge) {
        // QRect's right() is left + width - 1, hence the + 1: with right at 499 and a minimum
        // width of 200, left stops at 300. The opposite edge stays put.
        g.setLeft(std::clamp(g.left() + delta.x(), g.right() + 1 - maximum.width(), g.right() + 1 - minimum.width()));
    }
    if (m_dragEdges & Qt::RightEdge) {
        g.setRight(std::clamp(g.right() + delta.x(), g.left() - 1 + minimum.width(), g.left() - 1 + maximum.width()));
    }
    if (m_dragEdges & Qt::TopEdge) {
        g.setTop(std::clamp(g.top() + delta.y(), g.bottom() + 1 - maximum.height(), g.bottom() + 1 - minimum.height()));
    }
    if (m_dragEdges & Qt::BottomEdge) {
        g.setBottom(
            std::clamp(g.bottom() + delta.y(), g.top() - 1 + minimum.height(), g.top() - 1 + maximum.height()));
    }
    setGeometry(g);
}

void FramelessWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (m_moving || m_dragEdges != 0) {
        m_moving = false;
        m_dragEdges = {};
        e->accept();
        return;
    }
    QMainWindow::mouseReleaseEvent(e);
}

} // namespace quorin::noon
