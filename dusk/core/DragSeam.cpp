/*
 * Sends drags through one replaceable runner shared by the whole process, with the drag's own exec
 * while none is set.
 */
#include "dusk/core/DragSeam.h"

#include <QDrag>
#include <QPointer>

namespace quorin::dusk {

namespace {

DragRunner& currentRunner() {
    static DragRunner runner;
    return runner;
}

} // namespace

Qt::DropAction runDrag(QDrag* drag, Qt::DropActions actions) {
    // Qt may delete the drag during the run; the guard is null then and no second deletion is
    // scheduled.
    const QPointer<QDrag> guard(drag);
    const DragRunner& runner = currentRunner();
    const Qt::DropAction result = runner ? runner(*drag, actions) : drag->exec(actions);
    if (guard) {
        guard->deleteLater();
    }
    return result;
}

DragRunner setDragRunner(DragRunner runner) {
    DragRunner previous = std::move(currentRunner());
    currentRunner() = std::move(runner);
    return previous;
}

} // namespace quorin::dusk
