#pragma once

#include "foundation/observer/Subject.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorin::dawn {

class SelectionObserver;

// The empty root of the selection manager's interface.
class BaseSelectionManager {};

// The current selection of every selection context of one document. A context is the mask of
// entity kinds of one place of the user interface (see SelectionContext); its selection is an
// ordered list of entity ids. The user interface, the render engine and the undoable select
// command read and change selections here, and learn of every change through SelectionObserver.
class SelectionManager : public BaseSelectionManager, public foundation::Subject<SelectionObserver> {
public:
    // How `select` combines the given ids with a context's stored selection.
    enum Mode : std::uint32_t {
        // The given ids become the selection.
        Replace = 0,
        // Given ids that are selected leave the selection, the others join it.
        Toggle = 1,
        // The given ids join the selection.
        Add = 2,
        // The given ids leave the selection.
        Remove = 3,
        // The selection is emptied; the given ids do not matter.
        Clear = 4,
    };

    SelectionManager() = default;
    virtual ~SelectionManager();

    // Applies `mode` with `ids` to the selection of `context`. Empty when the request is refused
    // (a mask that is no selection context, or a request the context does not take); otherwise
    // whether the selection changed. Observers are told only of a change.
    [[nodiscard]] virtual std::optional<bool> select(const std::vector<entt::entity>& ids,
                                                     std::uint64_t context, std::uint32_t mode) = 0;
    // A copy of the selection of `context`; empty for a context never selected.
    [[nodiscard]] virtual std::vector<entt::entity> selection(std::uint64_t context) const = 0;
    // Empties every selection.
    virtual void clear() = 0;
};

} // namespace quorin::dawn
