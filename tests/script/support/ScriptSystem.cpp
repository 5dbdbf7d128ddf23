/*
 * Builds a SystemImpl over temporary folders, the flag choosing its engine factory, and advances
 * it only when asked. open() starts a load and hands over to settle(), which ticks with zero
 * seconds until the task lists of both document and asset library are empty.
 */
#include "script/support/ScriptSystem.h"

#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "engine/HeadlessEngine.h"
#include "script/LuaEngineImpl.h"

#include "foundation/task/TaskList.h"

#include <thread>

namespace quorin::test {

// The folders are declared before m_system, so they exist when it is built and outlive it.
ScriptSystem::ScriptSystem(bool scripting)
    : m_system(std::make_unique<dawn::SystemImpl>(m_data.path() / "Org", m_temporary.path(),
                                                  scripting ? &dawn::SystemImpl::makeScriptingHeadlessEngine
                                                            : &dawn::SystemImpl::makeHeadlessEngine)) {}

ScriptSystem::~ScriptSystem() = default;

dawn::HeadlessEngine& ScriptSystem::engine() {
    return dynamic_cast<dawn::HeadlessEngine&>(m_system->engine());
}

dawn::LuaEngineImpl& ScriptSystem::lua() {
    // A reference cast throws std::bad_cast when the engine is of another type.
    return dynamic_cast<dawn::LuaEngineImpl&>(m_system->engine().luaEngine());
}

void ScriptSystem::start() {
    static_cast<void>(m_system->engine().initialize());
}

void ScriptSystem::tick(double seconds) {
    m_system->update(seconds);
}

bool ScriptSystem::settle() {
    // Loading waits for its parts on a worker thread: yield to it between ticks.
    constexpr int kMaxTicks = 200000;
    for (int tick = 0; tick < kMaxTicks; ++tick) {
        // Looked at before ticking, so an idle system gets no tick.
        if (document().tasks().empty() && document().assetLibraryImpl().tasks().empty()) {
            return true;
        }
        m_system->update(0.0);
        std::this_thread::yield();
    }
    return false;
}

bool ScriptSystem::open(const std::filesystem::path& path) {
    return document().open(path) && settle();
}

} // namespace quorin::test
