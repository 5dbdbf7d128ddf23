#pragma once

#include "document/SelectionManager.h"

#include "foundation/observer/SubjectObserver.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <vector>

namespace quorin::dawn {

// Told of every change of a selection. Observers attach to one selection manager when
// constructed and detach when destroyed. The interface has no virtual destructor; a class that
// derives from it declares its own.
class SelectionObserver : public foundation::SubjectObserver<SelectionManager, SelectionObserver> {
public:
    using SubjectObserver::SubjectObserver;

    // `selection` is the whole new selection of `context`.
    virtual void selectionChanged(const std::vector<entt::entity>& selection, std::uint64_t context) = 0;

protected:
    ~SelectionObserver() = default;
};

} // namespace quorin::dawn
