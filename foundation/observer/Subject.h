#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quorin::foundation {

// A list of observer interfaces, for a subject that has one list per interface.
template <typename... Interfaces> struct TypeSet {};

template <typename SubjectType, typename Interface> class SubjectObserver;

namespace detail {

// The empty base through which a subject's list holds an observer of `Interface`. The list
// stores this base rather than the interface because an observer attaches in its base-class
// constructor, before the interface part of the object exists and can be pointed at; the
// conversion to the interface happens when notifying, once the observer is complete.
template <typename Interface> class ObserverEntry {};

} // namespace detail

// The observers of one interface, in the order in which they attached; each appears once. The
// list owns none of them. Observers enter and leave it only through their SubjectObserver base.
template <typename Interface> class ObserverList {
public:
    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    // Calls `operation` with `arguments` on every observer, in order of attachment. The walk reads
    // the list's length on every step, so an observer leaving the list during the walk cannot
    // make it read past the end (it may skip the observer behind it).
    template <typename Operation, typename... Arguments>
    void notify(Operation operation, const Arguments&... arguments) const {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            (at(i)->*operation)(arguments...);
        }
    }

    [[nodiscard]] std::size_t size() const { return m_entries.size(); }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    [[nodiscard]] Interface* at(std::size_t i) const { return static_cast<Interface*>(m_entries[i]); }

private:
    template <typename SubjectType, typename ObserverInterface> friend class SubjectObserver;

    using Entry = detail::ObserverEntry<Interface>;

    void attach(Entry* entry) {
        if (std::find(m_entries.begin(), m_entries.end(), entry) == m_entries.end()) {
            m_entries.push_back(entry);
        }
    }

    void detach(Entry* entry) {
        const auto found = std::find(m_entries.begin(), m_entries.end(), entry);
        if (found != m_entries.end()) {
            m_entries.erase(found);
        }
    }

    std::vector<Entry*> m_entries;
};

// A subject over one observer interface, or over a TypeSet of them with one list per interface.
// It owns no observer: destroying it only frees its lists, and every observer must be destroyed
// before its subject.
template <typename Observed> class Subject;

template <typename... Interfaces>
class Subject<TypeSet<Interfaces...>> : private ObserverList<Interfaces>... {
public:
    using Observers = TypeSet<Interfaces...>;

    Subject() = default;
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    template <typename Interface> [[nodiscard]] const ObserverList<Interface>& observers() const {
        return *this;
    }

    template <typename Interface> [[nodiscard]] ObserverList<Interface>& observers() { return *this; }

    // Calls `operation` on every observer of `Interface`, in order of attachment. The interface is
    // named explicitly because an operation may be declared by a base the interfaces share.
    template <typename Interface, typename Operation, typename... Arguments>
    void notify(Operation operation, const Arguments&... arguments) const {
        observers<Interface>().notify(operation, arguments...);
    }

protected:
    ~Subject() = default;
};

template <typename Interface> class Subject : public Subject<TypeSet<Interface>> {
    using Lists = Subject<TypeSet<Interface>>;

public:
    // The forms that name the interface stay usable, so generic code treats both kinds alike.
    using Lists::notify;
    using Lists::observers;

    [[nodiscard]] const ObserverList<Interface>& observers() const {
        return Lists::template observers<Interface>();
    }

    [[nodiscard]] ObserverList<Interface>& observers() { return Lists::template observers<Interface>(); }

    template <typename Operation, typename... Arguments>
    void notify(Operation operation, const Arguments&... arguments) const {
        observers().notify(operation, arguments...);
    }

protected:
    ~Subject() = default;
};

} // namespace quorin::foundation
