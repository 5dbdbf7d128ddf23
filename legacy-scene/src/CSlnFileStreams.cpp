// The file streams: files named by UTF-8 paths.
#include "QrSln/CSlnFileReadStream.h"
#include "QrSln/CSlnFileWriteStream.h"
#include "QrSln/CSlnUtfTool.h"
#include "foundation/system/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace QrSln {
CSlnFileReadStream::CSlnFileReadStream(const char* path) {
    // The path must be valid UTF-8 (the conversion throws otherwise); the file system takes the
    // UTF-8 bytes as they are.
    const std::unique_ptr<TSlnMemBuffer<wchar_t>> checked(CSlnUtfTool::_toUtf16(path));
    // Only a regular file is opened: a folder yields no bytes, a FIFO would keep the open waiting
    // for a writer, a device would be read without end.
    m_file = quorin::foundation::openRegularFile(path).file.release();
    if (!m_file)
        throw std::runtime_error("Unable to open file");
    setPosition(0);
}

CSlnFileReadStream::CSlnFileReadStream(FILE* file) : m_file(file) {
    if (!m_file)
        throw std::runtime_error("Unable to open file");
}

CSlnFileReadStream::~CSlnFileReadStream() {
    std::fclose(m_file);
}

size_t CSlnFileReadStream::read(void* buffer, size_t size) {
    return std::fread(buffer, 1, size, m_file);
}

int64_t CSlnFileReadStream::getPosition() {
    const off_t position = ftello(m_file);
    if (position < 0) {
        if (!m_error)
            std::fputs("CSlnFileReadStream::getPosition (Can't get pos)", stdout);
        m_error = true;
        return -1;
    }
    return position;
}

void CSlnFileReadStream::setPosition(int64_t position) {
    if (fseeko(m_file, static_cast<off_t>(position), SEEK_SET) != 0) {
        if (!m_error)
            std::fputs("CSlnFileReadStream::setPosition (Can't set pos)", stdout);
        m_error = true;
    }
}

CSlnFileWriteStream::CSlnFileWriteStream(const char* path) {
    const std::unique_ptr<TSlnMemBuffer<wchar_t>> checked(CSlnUtfTool::_toUtf16(path));
    errno = 0;
    m_file = std::fopen(path, "wb");
    if (m_file)
        return;
    if (errno != 0)
        throw std::runtime_error("CSlnFileWriteStream::CSlnFileWriteStream: Unable to open file with wb "
                                 "permission - _wfopen_s returned "
                                 "error: " +
                                 std::to_string(errno));
    throw std::runtime_error("Unable to open file");
}

CSlnFileWriteStream::~CSlnFileWriteStream() {
    std::fclose(m_file);
}

void CSlnFileWriteStream::fail() const {
    if (!m_error)
        std::fputs("CSlnFileWriteStream::write - Unable to write in file\n", stdout);
    m_error = true;
}

void CSlnFileWriteStream::write(const void* buffer, size_t size) {
    if (m_error)
        return;
    if (std::fwrite(buffer, 1, size, m_file) < size)
        fail();
}

bool CSlnFileWriteStream::gotError() const {
    if (!m_error && std::fflush(m_file) != 0)
        fail();
    return m_error;
}

} // namespace QrSln
