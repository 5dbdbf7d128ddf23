#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace Quorin {

// A named thread whose body is the subclass's Run. The destructor waits for the body to end, so
// a subclass must make its Run return (and join in its own destructor when Run uses its members).
// The object may also be destroyed by its own thread inside Run (a reference-counted object
// whose thread held the last reference): the thread is then detached, and nothing of the object
// is touched once Run has returned.
class XCThread {
public:
    explicit XCThread(const char* name);
    XCThread(const XCThread& other);
    XCThread& operator=(const XCThread& other);
    virtual ~XCThread();

    void SetName(const char* name) { m_name = name ? name : ""; }
    [[nodiscard]] const std::string& GetName() const { return m_name; }
    // Starts Run on a new thread; false when the thread is already running.
    bool Start();
    [[nodiscard]] bool IsRunning() const { return m_running->load(); }
    // Waits for the body to end.
    void Join();
    static void Sleep(unsigned milliseconds);

protected:
    virtual void Run() = 0;

private:
    std::string m_name;
    std::thread m_thread;
    // Shared with the thread, which clears it after Run even when Run destroyed the object.
    std::shared_ptr<std::atomic<bool>> m_running = std::make_shared<std::atomic<bool>>(false);
};

} // namespace Quorin
