#pragma once

#include "foundation/observer/Subject.h"

namespace quorin::foundation {

// The base of every observer interface: it ties the observer to one subject for the observer's
// whole life. Constructing it appends the observer to the subject's list of `Interface` (unless
// it is already there); destroying it erases the observer's first entry, keeping the order of
// the others. `Interface` derives from SubjectObserver<SubjectType, Interface>, and the subject
// must outlive the observer.
template <typename SubjectType, typename Interface>
class SubjectObserver : public detail::ObserverEntry<Interface> {
public:
    explicit SubjectObserver(SubjectType& subject) : m_subject(&subject) { list().attach(this); }
    ~SubjectObserver() { list().detach(this); }

    // A copy would either share the original's entry or need a subject of its own; observers
    // are attached once, for life.
    SubjectObserver(const SubjectObserver&) = delete;
    SubjectObserver& operator=(const SubjectObserver&) = delete;

    [[nodiscard]] SubjectType& subject() const { return *m_subject; }

private:
    ObserverList<Interface>& list() const { return m_subject->template observers<Interface>(); }

    SubjectType* m_subject;
};

} // namespace quorin::foundation
