#include "storage/support/DocumentSystem.h"

#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "engine/Engine.h"

#include "foundation/task/TaskList.h"

#include <thread>

namespace quorin::test {

DocumentSystem::DocumentSystem()
    // The storage tests run without a display: an engine that renders nothing.
    : m_system(std::make_unique<dawn::SystemImpl>(m_data.path() / "Org", m_temporary.path(),
                                                  &dawn::SystemImpl::makeHeadlessEngine)) {}

DocumentSystem::~DocumentSystem() = default;

void DocumentSystem::start() {
    static_cast<void>(m_system->engine().initialize());
}

bool DocumentSystem::settle() {
    // The wait for the loaded parts runs on a worker thread: yield to it between ticks.
    constexpr int kMaxTicks = 200000;
    for (int tick = 0; tick < kMaxTicks; ++tick) {
        if (document().tasks().empty() && document().assetLibraryImpl().tasks().empty()) {
            return true;
        }
        m_system->update(0.0);
        std::this_thread::yield();
    }
    return false;
}

} // namespace quorin::test
