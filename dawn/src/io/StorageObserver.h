#pragma once

#include "io/StorageManagerImpl.h"

#include "foundation/observer/SubjectObserver.h"

namespace quorin::dawn {

// Told whenever the storage manager's modified flag changes; it asks isModified() for the new
// value. Observers attach to one manager when constructed and detach when destroyed.
class StorageObserver : public foundation::SubjectObserver<StorageManagerImpl, StorageObserver> {
public:
    using SubjectObserver::SubjectObserver;
    virtual ~StorageObserver() = default;

    virtual void modifiedChanged() {}
};

} // namespace quorin::dawn
