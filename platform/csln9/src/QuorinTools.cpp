// The older utility library: throw helpers, the reporter, paths and threads.
#include "QuorinTools/CChemin.h"
#include "QuorinTools/FileURL.h"
#include "QuorinTools/QrThrow.h"
#include "QuorinTools/XCReporter.h"
#include "QuorinTools/XCThread.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <vector>

namespace Quorin {
namespace {

// Formats in two passes. The first vsnprintf only measures, on a copy because it uses up the
// argument list. For "%d-%s" with 42 and "ab" it gives 5, so the buffer is 6 bytes with the
// terminator and the string takes 5. A null format, a formatting error and empty output all give
// an empty string.
std::string formatV(const char* format, va_list args) {
    if (!format)
        return {};
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return std::string(text.data(), static_cast<size_t>(length));
}

// Built on first use, like sink() below, so a report made while other static objects are being
// initialised finds both ready.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

XCReporter::Sink& sink() {
    static XCReporter::Sink current;
    return current;
}

void report(int type, const std::string& text) {
    // The lock is held while the sink runs. A sink must therefore not report or call SetSink
    // itself, because the mutex is not recursive.
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(type, text);
        return;
    }
    std::cerr << (type == XCReporter::kWarning ? "Warning: " : "") << text << '\n';
}

} // namespace

namespace QrThrow {

void Signal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The text is complete before the throw, so the arguments need not outlive the call.
    std::string text = formatV(format, args);
    va_end(args);
    throw XCException(text);
}

void IfNULL(const void* pointer) {
    if (!pointer)
        throw XCException("NULL pointer");
}

void IfNULL(const void* pointer, const char* format, ...) {
    if (pointer)
        return;
    va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    throw XCException(text);
}

void IfFalse(bool condition, const char* format, ...) {
    if (condition)
        return;
    va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    throw XCException(text);
}

} // namespace QrThrow

void XCReporter::Warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    report(kWarning, text);
}

void XCReporter::Message(int type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    report(type, text);
}

// Hands back the previous sink so that a caller can restore it later. An empty sink sends reports
// to standard error again.
XCReporter::Sink XCReporter::SetSink(Sink newSink) {
    std::lock_guard lock(sinkMutex());
    Sink previous = std::move(sink());
    sink() = std::move(newSink);
    return previous;
}

CChemin::CChemin(const char* text) : CChemin(0, text) {}

CChemin::CChemin(int kind, const char* text) : m_kind(kind), m_text(text ? text : "") {}

// False for directories and for any failure of stat, not just for a missing file.
bool CChemin::FichierExiste() const {
    struct stat info {};
    return ::stat(m_text.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string CChemin::DonneURL() const {
    return FileURL::fromPath(m_text);
}

FILE* CChemin::OpenFile(const char* mode, std::string* errorText) const {
    FILE* file = std::fopen(m_text.c_str(), mode ? mode : "rb");
    // errno is read straight after fopen, before another call can change it. On success errorText
    // is left as it was.
    if (!file && errorText)
        *errorText = std::strerror(errno);
    return file;
}

XCThread::XCThread(const char* name) : m_name(name ? name : "") {}

// A copy takes the name alone; the running thread stays with the original.
XCThread::XCThread(const XCThread& other) : m_name(other.m_name) {}

XCThread& XCThread::operator=(const XCThread& other) {
    m_name = other.m_name;
    return *this;
}

XCThread::~XCThread() {
    // An object destroyed on its own thread cannot wait for itself, and destroying a joinable
    // std::thread would end the program, so the thread is let go.
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        Join();
}

bool XCThread::Start() {
    if (m_running->load())
        return false;
    // An earlier run that has finished must still be joined, because assigning to a joinable
    // std::thread ends the program.
    Join();
    // Set before the thread exists. Set afterwards, it could overwrite the false stored by a Run
    // that finishes quickly, and Start would refuse from then on.
    m_running->store(true);
    try {
        // The flag and the name are captured separately, so the store after Run does not go
        // through this object.
        m_thread = std::thread([this, running = m_running, name = m_name] {
            // The system keeps at most 15 bytes of a thread's name.
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            Run();
            running->store(false);
        });
    } catch (...) {
        m_running->store(false);
        throw;
    }
    return true;
}

// Does nothing if there is no thread to wait for or if called on the thread itself.
void XCThread::Join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void XCThread::Sleep(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace Quorin
