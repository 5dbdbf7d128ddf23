/*
 * Sends each drag through one replaceable runner kept for the whole process: setDragRunner swaps
 * it and returns the previous one, and while none is set runDrag executes the drag itself.
 */
#include "dusk/browsers/DragSeam.h"

#include <QDrag>

namespace quorin::dusk {

namespace {

DragRunner& currentRunner() {
    static DragRunner runner;
    return runner;
}

} // namespace

Qt::DropAction runDrag(QDrag& drag, Qt::DropActions actions) {
    if (const DragRunner& runner = currentRunner()) {
        return runner(drag, actions);
    }
    return drag.exec(actions);
}

DragRunner setDragRunner(DragRunner runner) {
    DragRunner previous = std::move(currentRunner());
    currentRunner() = std::move(runner);
    return previous;
}

} // namespace quorin::dusk
