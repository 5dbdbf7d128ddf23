#pragma once

#include <cstddef>
#include <cstdint>

// The byte streams through which the scene library reads and writes files. The legacy scene-file
// library implements them over files (its QrSln::CSlnFileReadStream and CSlnFileWriteStream).
// Streams are not deleted through these interfaces.
class ISlnReadStream {
public:
    // Reads up to size bytes; returns how many were read (short at the end).
    virtual size_t read(void* buffer, size_t size) = 0;
    // The byte position, -1 on failure.
    virtual int64_t getPosition() = 0;
    virtual void setPosition(int64_t position) = 0;

protected:
    ~ISlnReadStream() = default;
};

class ISlnWriteStream {
public:
    virtual void write(const void* buffer, size_t size) = 0;

protected:
    ~ISlnWriteStream() = default;
};
