// Scene files are untrusted input: the stand-in scene library must refuse or read any bytes
// without a fault, and whatever it reads must write out and read back to the same text. After
// any input the same manager must read a good scene, as the next open of a good file does.
#include "CSln9/ISlnMgr.h"
#include "CSln9/TSlnComPtr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class MemoryStream final : public ISlnReadStream {
public:
    MemoryStream(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    size_t read(void* buffer, size_t size) override {
        const size_t n = std::min(size, m_size - m_at);
        if (n > 0)
            std::memcpy(buffer, m_data + m_at, n);
        m_at += n;
        return n;
    }
    int64_t getPosition() override { return static_cast<int64_t>(m_at); }
    void setPosition(int64_t position) override { m_at = std::min(static_cast<size_t>(position), m_size); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

class StringStream final : public ISlnWriteStream {
public:
    void write(const void* buffer, size_t size) override {
        text.append(static_cast<const char*>(buffer), size);
    }
    std::string text;
};

std::string writeOut(ISlnMgr& manager) {
    StringStream out;
    manager.write(out, 0);
    return out.text;
}

TSlnComPtr<ISlnMgr> newManager() {
    TSlnComPtr<ISlnMgr> manager;
    ISlnMgr::newSlnMgr(manager.receive(), eSlnVersion50, nullptr);
    return manager;
}

// A good scene: what a new manager writes.
const std::string& goodScene() {
    static const std::string text = writeOut(*newManager());
    return text;
}

// Whatever the manager read before, it reads a good scene, which writes out as it came in.
void readGoodScene(ISlnMgr& manager) {
    const std::string& good = goodScene();
    MemoryStream input(reinterpret_cast<const std::uint8_t*>(good.data()), good.size());
    if (!manager.read(input, 0) || writeOut(manager) != good)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto manager = newManager();
    MemoryStream input(data, size);
    if (manager->read(input, 0)) {
        const std::string first = writeOut(*manager);
        auto again = newManager();
        MemoryStream written(reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
        if (!again->read(written, 0) || writeOut(*again) != first)
            std::abort();
    }
    readGoodScene(*manager);
    return 0;
}
