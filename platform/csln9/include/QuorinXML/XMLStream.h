#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace QuorinXML {

// The streams through which whole documents and CDATA text pass.
class XIXMLReadStream {
public:
    // Reads up to count bytes; returns how many were delivered (0 at the end).
    virtual size_t read(void* buffer, size_t count) = 0;

protected:
    ~XIXMLReadStream() = default;
};

class XIXMLWriteStream {
public:
    // Writes count bytes; returns how many were accepted.
    virtual size_t write(const void* buffer, size_t count) = 0;

protected:
    ~XIXMLWriteStream() = default;
};

// A read stream over a C file opened by the caller; the stream closes it.
class CSimpleXMLReadStream final : public XIXMLReadStream {
public:
    explicit CSimpleXMLReadStream(FILE* file) : m_file(file) {}
    ~CSimpleXMLReadStream();
    CSimpleXMLReadStream(const CSimpleXMLReadStream&) = delete;
    CSimpleXMLReadStream& operator=(const CSimpleXMLReadStream&) = delete;

    size_t read(void* buffer, size_t count) override;

private:
    FILE* m_file;
};

// A read stream over bytes in memory, which the caller keeps alive.
class CMemoryXMLReadStream final : public XIXMLReadStream {
public:
    explicit CMemoryXMLReadStream(std::string_view bytes) : m_bytes(bytes) {}
    size_t read(void* buffer, size_t count) override;

private:
    std::string_view m_bytes;
    size_t m_at = 0;
};

// A write stream that appends to a string.
class CStringXMLWriteStream final : public XIXMLWriteStream {
public:
    size_t write(const void* buffer, size_t count) override;
    [[nodiscard]] const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace QuorinXML
