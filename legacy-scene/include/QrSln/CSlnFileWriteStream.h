#pragma once

#include "QrSln/ISlnStream.h"
#include "QrSln/SlnExport.h"

#include <cstdio>

namespace QrSln {

// Writes a file named by a UTF-8 path, created or truncated. A failed write is reported once on
// the standard output; from then on writes are skipped and gotError is true.
class SLN_EXPORT CSlnFileWriteStream final : public ISlnWriteStream {
public:
    explicit CSlnFileWriteStream(const char* path);
    ~CSlnFileWriteStream();
    CSlnFileWriteStream(const CSlnFileWriteStream&) = delete;
    CSlnFileWriteStream& operator=(const CSlnFileWriteStream&) = delete;

    void write(const void* buffer, size_t size) override;
    // Whether a write failed. Bytes still held in the C library's buffer are flushed first, so a
    // failure that only shows when they reach the file (a full disk) is reported too.
    [[nodiscard]] bool gotError() const;

private:
    void fail() const;

    FILE* m_file = nullptr;
    mutable bool m_error = false;
};

} // namespace QrSln
