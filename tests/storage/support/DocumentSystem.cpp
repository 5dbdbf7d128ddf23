/*
 * Runs the application's system over temporary folders for tests, with time that passes only as
 * they say. Construction leaves the engine uninitialised until start; tick and settle then drive
 * the same update. The folder and the engine factory are kept so that a restart can build the next
 * system like the first.
 */
#include "storage/support/DocumentSystem.h"

#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "engine/HeadlessEngine.h"
#include "io/StorageManagerImpl.h"
#include "script/LuaEngineImpl.h"

#include "foundation/task/TaskList.h"

#include <filesystem>

#include <thread>

namespace quorin::test {

// The system is the last member, so it is built once the folders exist and destroyed before they
// are removed.
DocumentSystem::DocumentSystem(const dawn::SystemImpl::EngineFactory& makeEngine)
    // The tests run without a display: an engine that renders nothing.
    : m_temporaryFolder(m_temporary.path()), m_makeEngine(makeEngine),
      m_system(std::make_unique<dawn::SystemImpl>(m_data.path() / "Org", m_temporaryFolder, makeEngine)) {}

DocumentSystem::DocumentSystem(const std::filesystem::path& temporaryFolder)
    : m_temporaryFolder(temporaryFolder), m_makeEngine(&dawn::SystemImpl::makeHeadlessEngine),
      m_system(std::make_unique<dawn::SystemImpl>(m_data.path() / "Org", m_temporaryFolder, m_makeEngine)) {}

DocumentSystem::~DocumentSystem() = default;

dawn::HeadlessEngine& DocumentSystem::engine() {
    // Throws std::bad_cast when the factory made another kind of engine.
    return dynamic_cast<dawn::HeadlessEngine&>(m_system->engine());
}

dawn::LuaEngineImpl& DocumentSystem::lua() {
    return dynamic_cast<dawn::LuaEngineImpl&>(m_system->engine().luaEngine());
}

void DocumentSystem::start() {
    static_cast<void>(m_system->engine().initialize());
}

void DocumentSystem::tick(double seconds) {
    m_system->update(seconds);
}

void DocumentSystem::restartAfterACrash() {
    // Asked for first, while there is still a system to ask.
    const std::filesystem::path workingCopy = m_system->storageManagerImpl().workingCopyPath();
    const std::filesystem::path kept = m_files.path() / "working-copy-at-the-crash";
    // Ending the system in the ordinary way would clean up its working copy, so a copy is set
    // aside and moved back before the new system looks for a backup.
    std::filesystem::copy_file(workingCopy, kept, std::filesystem::copy_options::overwrite_existing);
    m_system.reset();
    // The folder may have gone with the old system; an existing one is left as it is.
    std::filesystem::create_directories(workingCopy.parent_path());
    std::filesystem::rename(kept, workingCopy);
    m_system = std::make_unique<dawn::SystemImpl>(m_data.path() / "Org", m_temporaryFolder, m_makeEngine);
}

bool DocumentSystem::settle() {
    // The wait for the loaded parts runs on a worker thread: yield to it between ticks.
    constexpr int kMaxTicks = 200000;
    for (int tick = 0; tick < kMaxTicks; ++tick) {
        // Checked before the tick, so a system with nothing to do returns true without an update.
        if (document().tasks().empty() && document().assetLibraryImpl().tasks().empty()) {
            return true;
        }
        m_system->update(0.0);
        std::this_thread::yield();
    }
    return false;
}

} // namespace quorin::test
