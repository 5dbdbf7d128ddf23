#pragma once

// The kit's table of live objects: it owns every object the kit made, answers whether a pointer
// still designates a live object, and keeps the OpenGL names to delete once a context is current.

#include "RED/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace RED::detail {

class Registry {
public:
    static Registry& instance();

    template <class T, class... Args> T* make(Args&&... args) {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = object.get();
        adopt(std::move(object));
        return raw;
    }

    void adopt(std::unique_ptr<Object> object);
    [[nodiscard]] bool contains(const Object* object) const;
    // Destroys a live object; false (and nothing happens) for an unknown pointer. The object is
    // taken out of the table before its destructor runs, so destructors may destroy others.
    bool destroy(const Object* object);
    [[nodiscard]] std::size_t size() const;

    // Texture names of deleted images; any window deletes them when it next draws.
    void deferTextureDeletion(unsigned int name);
    [[nodiscard]] std::vector<unsigned int> takeTextureDeletions();
    // Forgets pending names (their context is gone).
    void dropTextureDeletions();

private:
    Registry() = default;

    mutable std::mutex m_mutex;
    std::unordered_map<const Object*, std::unique_ptr<Object>> m_objects;
    std::vector<unsigned int> m_textureDeletions;
};

// A non-owning reference to a kit object that knows when the object is gone.
template <class T> class Handle {
public:
    Handle() = default;
    explicit Handle(T* object)
        : m_object(object), m_base(object), m_serial(object ? m_base->GetSerial() : 0) {}

    [[nodiscard]] T* get() const {
        if (!m_base || !Registry::instance().contains(m_base) || m_base->GetSerial() != m_serial) {
            return nullptr;
        }
        return m_object;
    }
    [[nodiscard]] T* raw() const { return m_object; }
    [[nodiscard]] bool empty() const { return m_object == nullptr; }
    void reset() { *this = Handle(); }

private:
    T* m_object = nullptr;
    const Object* m_base = nullptr;
    std::uint64_t m_serial = 0;
};

} // namespace RED::detail
