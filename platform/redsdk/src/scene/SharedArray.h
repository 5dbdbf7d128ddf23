#pragma once

// Vertex and index arrays of the shapes. An array is reference counted: meshes that share it
// hold the same array, which lives as long as one of them does. The kit remembers every live
// array by the address of its first value, so that a pointer handed out by GetArray can later be
// shared instead of copied.

#include <cstdint>
#include <memory>
#include <vector>

namespace RED::detail {

template <class T> class SharedArray : public std::enable_shared_from_this<SharedArray<T>> {
public:
    SharedArray(std::vector<T> values, int components);
    ~SharedArray();
    SharedArray(const SharedArray&) = delete;
    SharedArray& operator=(const SharedArray&) = delete;

    [[nodiscard]] const std::vector<T>& values() const { return m_values; }
    // Writable values: the caller must hold the only reference (see writable()).
    [[nodiscard]] T* mutableData() {
        ++m_version;
        return m_values.data();
    }
    [[nodiscard]] int components() const { return m_components; }
    [[nodiscard]] int count() const { return m_components > 0 ? int(m_values.size()) / m_components : 0; }
    // Changes each time the values are written in place (the GPU copy follows it).
    [[nodiscard]] std::uint64_t version() const { return m_version; }

private:
    std::vector<T> m_values;
    int m_components;
    std::uint64_t m_version = 0;
};

using FloatArray = SharedArray<float>;
using IndexArray = SharedArray<int>;
using FloatArrayPtr = std::shared_ptr<FloatArray>;
using IndexArrayPtr = std::shared_ptr<IndexArray>;

// The live array whose first value is at data, when its size fits count values.
[[nodiscard]] FloatArrayPtr findFloatArray(const void* data, std::size_t count);
[[nodiscard]] IndexArrayPtr findIndexArray(const int* data, std::size_t count);

// The array itself when only holder holds it, else a private copy stored back into holder.
template <class T> SharedArray<T>& writable(std::shared_ptr<SharedArray<T>>& holder);

} // namespace RED::detail
