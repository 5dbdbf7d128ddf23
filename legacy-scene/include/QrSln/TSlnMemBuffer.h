#pragma once

#include "QrSln/SlnExport.h"

#include <cstddef>

namespace QrSln {

// A heap array owned by a heap object whose one virtual operation is its deleting destructor, so
// that the memory is freed by the library that allocated it, whoever deletes the buffer.
template <typename T> class SLN_EXPORT TSlnMemBuffer {
public:
    // count elements, value-initialised (zero for characters).
    explicit TSlnMemBuffer(size_t count) : m_data(new T[count]()) {}
    virtual ~TSlnMemBuffer() { delete[] m_data; }
    TSlnMemBuffer(const TSlnMemBuffer&) = delete;
    TSlnMemBuffer& operator=(const TSlnMemBuffer&) = delete;

    [[nodiscard]] T* data() { return m_data; }
    [[nodiscard]] const T* data() const { return m_data; }

private:
    T* m_data;
};

// Instantiated inside the library, so that the destructor that runs is the library's.
extern template class TSlnMemBuffer<char>;
extern template class TSlnMemBuffer<wchar_t>;

} // namespace QrSln
