#pragma once

#include <cstddef>
#include <stdexcept>

namespace QrSln {

// count elements that live inside the object when count is at most N, on the heap otherwise.
// Every access is checked.
template <typename T, size_t N> class TSlnStackArray {
public:
    explicit TSlnStackArray(size_t count) : m_data(count <= N ? m_room : new T[count]()), m_count(count) {}
    ~TSlnStackArray() {
        if (m_data != m_room)
            delete[] m_data;
    }
    TSlnStackArray(const TSlnStackArray&) = delete;
    TSlnStackArray& operator=(const TSlnStackArray&) = delete;

    T& operator[](size_t index) {
        check(index);
        return m_data[index];
    }
    const T& operator[](size_t index) const {
        check(index);
        return m_data[index];
    }
    [[nodiscard]] T* data() { return m_data; }
    [[nodiscard]] const T* data() const { return m_data; }
    [[nodiscard]] size_t size() const { return m_count; }
    [[nodiscard]] bool onHeap() const { return m_data != m_room; }

private:
    void check(size_t index) const {
        if (index >= m_count)
            throw std::out_of_range("TSlnStackArray: Index out of bound");
    }

    T m_room[N] = {};
    T* m_data;
    size_t m_count;
};

} // namespace QrSln
