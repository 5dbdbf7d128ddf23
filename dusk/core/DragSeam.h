#pragma once

#include <Qt>

#include <functional>

class QDrag;

// Runs the drags that the browsers start inside a mouse press. QDrag::exec runs a nested event
// loop until the drop; tests replace the runner to see the drag and answer it at once.
namespace quorin::dusk {

using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions)>;

// Runs the drag with the current runner (QDrag::exec by default), then deletes it later.
Qt::DropAction runDrag(QDrag* drag, Qt::DropActions actions);
// Replaces the runner; an empty one restores QDrag::exec. Returns the previous one.
DragRunner setDragRunner(DragRunner runner);

} // namespace quorin::dusk
