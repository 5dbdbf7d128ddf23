#pragma once

#include "QrSln/ISlnStream.h"
#include "QrSln/SlnExport.h"

#include <cstdint>
#include <cstdio>

namespace QrSln {

// Reads the bytes of a file named by a UTF-8 path. The stream owns the open file.
class SLN_EXPORT CSlnFileReadStream final : public ISlnReadStream {
public:
    // Opens the file for reading, bytes as they are. Invalid UTF-8 throws as CSlnUtfTool does; a
    // file that cannot be opened throws std::runtime_error "Unable to open file".
    explicit CSlnFileReadStream(const char* path);
    // Takes over an open file; null throws std::runtime_error "Unable to open file".
    explicit CSlnFileReadStream(FILE* file);
    ~CSlnFileReadStream();
    CSlnFileReadStream(const CSlnFileReadStream&) = delete;
    CSlnFileReadStream& operator=(const CSlnFileReadStream&) = delete;

    size_t read(void* buffer, size_t size) override;
    // The byte position, -1 on failure (reported once on the standard output).
    int64_t getPosition() override;
    void setPosition(int64_t position) override;

private:
    FILE* m_file = nullptr;
    bool m_error = false;
};

} // namespace QrSln
