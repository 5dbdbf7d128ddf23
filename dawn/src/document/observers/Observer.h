#pragma once

#include "api/Archetype.h"

#include "foundation/observer/SubjectObserver.h"

#include "entt/entt.hpp"

#include <string>

namespace quorin::dawn {

// The four notifications that every entity-kind observer interface shares. Each interface
// `Interface` derives from Observer<Document, Interface>, which attaches it to the document's
// list of that interface for its whole life. Every operation has an empty default: an observer
// overrides what it needs. The interfaces have no virtual destructor; a class that derives from
// one declares its own.
template <typename SubjectType, typename Interface>
class Observer : public foundation::SubjectObserver<SubjectType, Interface> {
public:
    using foundation::SubjectObserver<SubjectType, Interface>::SubjectObserver;

    // The entity's name changed.
    virtual void nameChanged(entt::entity /*entity*/, const std::string& /*name*/) {}
    // The entity was locked or unlocked.
    virtual void lockChanged(entt::entity /*entity*/, bool /*locked*/) {}
    // The entity became part of the document: created, or brought back from soft deletion.
    virtual void added(entt::entity /*entity*/, Archetype::Type /*type*/) {}
    // The entity left the document by soft deletion; it is still alive when this is told.
    virtual void removed(entt::entity /*entity*/, Archetype::Type /*type*/) {}

protected:
    ~Observer() = default;
};

} // namespace quorin::dawn
