/*
 * Registers each non-empty array under the address of its first value, so that find can turn a raw
 * pointer back into a shared reference. Construction, destruction and lookup take the same lock,
 * one per value type.
 */
#include "scene/SharedArray.h"

#include <mutex>
#include <unordered_map>

namespace RED::detail {

namespace {
template <class T> struct Library {
    std::mutex mutex;
    std::unordered_map<const void*, SharedArray<T>*> arrays;
};

template <class T> Library<T>& library() {
    // Never deleted, so an array destroyed during program exit can still reach the lock and the
    // map.
    static Library<T>* instance = new Library<T>();
    return *instance;
}

template <class T> std::shared_ptr<SharedArray<T>> find(const void* data, std::size_t count) {
    if (!data) {
        return nullptr;
    }
    Library<T>& lib = library<T>();
    const std::lock_guard lock(lib.mutex);
    const auto found = lib.arrays.find(data);
    // Reading the size is sound under the lock: a destructor must take it to remove the entry
    // before its values go.
    if (found == lib.arrays.end() || found->second->values().size() < count) {
        return nullptr;
    }
    // Empty while the array is being destroyed: the caller then copies.
    return found->second->weak_from_this().lock();
}
} // namespace

template <class T>
SharedArray<T>::SharedArray(std::vector<T> values, int components)
    : m_values(std::move(values)), m_components(components) {
    if (!m_values.empty()) {
        Library<T>& lib = library<T>();
        const std::lock_guard lock(lib.mutex);
        // The key stays valid because the vector is not resized after this.
        lib.arrays[m_values.data()] = this;
    }
}

template <class T> SharedArray<T>::~SharedArray() {
    if (!m_values.empty()) {
        Library<T>& lib = library<T>();
        const std::lock_guard lock(lib.mutex);
        const auto found = lib.arrays.find(m_values.data());
        if (found != lib.arrays.end() && found->second == this) {
            lib.arrays.erase(found);
        }
    }
}

template <class T> SharedArray<T>& writable(std::shared_ptr<SharedArray<T>>& holder) {
    // Two meshes sharing an array give a count of 2: the one that writes gets a copy, the other
    // keeps the old values. holder must not be null.
    if (holder.use_count() > 1) {
        holder = std::make_shared<SharedArray<T>>(holder->values(), holder->components());
    }
    return *holder;
}

template class SharedArray<float>;
template class SharedArray<int>;
template SharedArray<float>& writable(std::shared_ptr<SharedArray<float>>&);
template SharedArray<int>& writable(std::shared_ptr<SharedArray<int>>&);

FloatArrayPtr findFloatArray(const void* data, std::size_t count) {
    return find<float>(data, count);
}

IndexArrayPtr findIndexArray(const int* data, std::size_t count) {
    return find<int>(data, count);
}

} // namespace RED::detail
