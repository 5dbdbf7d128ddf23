#include "RenderSupport.h"

#include "document/Document.h"
#include "document/observers/DocumentObserver.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace quorin::test {

LogCapture::LogCapture() {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
}

LogCapture::~LogCapture() {
    text();
}

std::string LogCapture::text() {
    if (m_open) {
        std::fflush(stdout);
        m_text = ::testing::internal::GetCapturedStdout();
        m_open = false;
    }
    return m_text;
}

int LogCapture::count(const std::string& needle) {
    const std::string& haystack = text();
    int found = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        ++found;
    }
    return found;
}

void SpyEngineDocument::resetToDefaults() {
    m_events.push_back("resetToDefaults");
    m_document.notify<dawn::DocumentObserver>(&dawn::DocumentObserver::defaultsCreated);
}

} // namespace quorin::test

// SDL's D-Bus connection and the system's OpenGL driver keep allocations until the process
// ends; they are not the program's. Every other leak still fails the test program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libX11.so\n";
}
