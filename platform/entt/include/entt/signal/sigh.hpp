// Signals and sinks: a signal keeps an ordered list of listeners and calls them with its
// arguments; a sink is the handle through which listeners are connected to and disconnected
// from one signal. A listener is a function chosen at compile time, optionally bound to an
// instance (a member function, or a free function that takes the instance first).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace entt {

template <typename Signature> class sigh;
template <typename Signature> class sink;

// A signal with the listener signature void(Args...).
//
// Listeners are called in the order in which they were connected. During a publish, listeners
// connected by a listener are not called by that publish, and listeners disconnected by a
// listener are not called by it either when their turn has not come yet; the list is compacted
// once the outermost publish returns. A listener that throws stops the publish; the exception
// reaches the publisher.
template <typename... Args> class sigh<void(Args...)> {
public:
    using size_type = std::size_t;

    // Calls every listener with the arguments.
    void publish(Args... args) {
        const publish_guard guard{*this};
        const size_type count = m_calls.size();
        for (size_type pos = 0; pos < count; ++pos) {
            const call entry = m_calls[pos];
            if (entry.function != nullptr) {
                entry.function(entry.instance, args...);
            }
        }
    }

    [[nodiscard]] size_type size() const noexcept {
        return static_cast<size_type>(
            std::count_if(m_calls.begin(), m_calls.end(), [](const call& entry) { return entry.function; }));
    }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }

private:
    friend class sink<void(Args...)>;

    using function_type = void (*)(const void*, Args...);

    struct call {
        function_type function;
        const void* instance;
    };

    struct publish_guard {
        explicit publish_guard(sigh& signal) noexcept : m_signal{signal} { ++m_signal.m_depth; }
        ~publish_guard() {
            if (--m_signal.m_depth == 0 && m_signal.m_dirty) {
                m_signal.compact();
            }
        }
        publish_guard(const publish_guard&) = delete;
        publish_guard& operator=(const publish_guard&) = delete;
        sigh& m_signal;
    };

    void add(const function_type function, const void* instance) {
        remove_if(
            [&](const call& entry) { return entry.function == function && entry.instance == instance; });
        m_calls.push_back(call{function, instance});
    }

    template <typename Predicate> void remove_if(Predicate predicate) {
        for (call& entry : m_calls) {
            if (entry.function != nullptr && predicate(entry)) {
                entry.function = nullptr;
                m_dirty = true;
            }
        }
        if (m_depth == 0 && m_dirty) {
            compact();
        }
    }

    void compact() {
        std::erase_if(m_calls, [](const call& entry) { return entry.function == nullptr; });
        m_dirty = false;
    }

    std::vector<call> m_calls;
    int m_depth = 0;
    bool m_dirty = false;
};

// Connects listeners to one signal and disconnects them. Connecting a listener that is already
// connected (same function, same instance) first removes the earlier connection, so it is
// called once, at its new place at the end of the list.
template <typename... Args> class sink<void(Args...)> {
    using signal_type = sigh<void(Args...)>;
    using function_type = typename signal_type::function_type;

public:
    explicit sink(signal_type& signal) noexcept : m_signal{&signal} {}

    // Connects a free function (or any constant invocable) called as Candidate(args...).
    template <auto Candidate> void connect() {
        static_assert(std::is_invocable_v<decltype(Candidate), Args...>,
                      "listener cannot take the arguments");
        m_signal->add(&free_thunk<Candidate>, nullptr);
    }

    // Connects Candidate bound to instance: a member function called on instance, or a free
    // function called as Candidate(instance, args...). The instance must outlive the connection.
    template <auto Candidate, typename Type> void connect(Type& instance) {
        static_assert(std::is_invocable_v<decltype(Candidate), Type&, Args...>,
                      "listener cannot take the instance and the arguments");
        m_signal->add(&bound_thunk<Candidate, Type>, &instance);
    }

    template <auto Candidate> void disconnect() { remove(&free_thunk<Candidate>, nullptr); }

    template <auto Candidate, typename Type> void disconnect(Type& instance) {
        remove(&bound_thunk<Candidate, Type>, &instance);
    }

    // Disconnects every listener bound to instance.
    template <typename Type> void disconnect(Type& instance) {
        const void* const address = &instance;
        m_signal->remove_if([address](const auto& entry) { return entry.instance == address; });
    }

    // Disconnects every listener.
    void disconnect() {
        m_signal->remove_if([](const auto&) { return true; });
    }

    [[nodiscard]] bool empty() const noexcept { return m_signal->empty(); }

private:
    template <auto Candidate> static void free_thunk(const void*, Args... args) {
        std::invoke(Candidate, std::forward<Args>(args)...);
    }

    template <auto Candidate, typename Type> static void bound_thunk(const void* instance, Args... args) {
        // The instance was given as Type&; the const_cast only undoes the storage as const void*.
        auto* const target = static_cast<Type*>(const_cast<void*>(instance));
        std::invoke(Candidate, *target, std::forward<Args>(args)...);
    }

    void remove(const function_type function, const void* instance) {
        m_signal->remove_if(
            [&](const auto& entry) { return entry.function == function && entry.instance == instance; });
    }

    signal_type* m_signal;
};

} // namespace entt
