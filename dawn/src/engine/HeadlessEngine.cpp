/*
 * Ticks a document without rendering, gated by one suspended flag. Document notifications drive
 * the flag: clearing sets it, defaultsCreated and loaded lift it. initialize binds any script
 * state to the task list that update polls.
 */
#include "engine/HeadlessEngine.h"

#include "document/Document.h"
#include "engine/EngineDocument.h"
#include "script/LuaEngine.h"

#include "foundation/command/CommandStack.h"

#include <stdexcept>

namespace quorin::dawn {

HeadlessEngine::HeadlessEngine(System& /*system*/, Document& document, EngineDocument& documentServices,
                               std::unique_ptr<LuaEngine> lua)
    : DocumentObserver(document), m_document(&document), m_services(&documentServices),
      m_lua(std::move(lua)) {}

// Defined here because deleting the script state needs LuaEngine's full type.
HeadlessEngine::~HeadlessEngine() = default;

bool HeadlessEngine::initialize() {
    if (m_initialized) {
        return true;
    }
    // Set first, so a nested call made while the defaults are built returns at once.
    m_initialized = true;
    // Sends "defaults created" at its end, which resumes the engine.
    m_services->resetToDefaults();
    if (m_lua) {
        m_lua->bindDocument(*m_document, m_tasks);
    }
    return true;
}

// Unfinished tasks stay in the list, unpolled; a later defaultsCreated or loaded would resume
// them.
void HeadlessEngine::shutdown() {
    m_suspended = true;
}

void HeadlessEngine::update(double seconds) {
    if (!m_suspended) {
        m_document->commandStack().processRequests();
        m_tasks.update(seconds);
        if (m_lua) {
            m_scripts.run(*m_document, m_tasks);
        }
        m_services->autoSave(seconds);
    }
    // Runs even when suspended: newDocument queues its build on the document's list, and that
    // build must progress for the suspension to end.
    m_services->runAssetTasks();
    m_services->updateTasks();
}

void HeadlessEngine::clearing() {
    m_suspended = true;
    m_scripts.cancelAll();
}

void HeadlessEngine::loaded(const std::filesystem::path& /*path*/) {
    if (m_lua) {
        EntityScriptPass::markToStart(*m_document);
    }
    m_suspended = false;
}

void HeadlessEngine::newDocument() {
    m_services->newDocument();
}

RenderEngine& HeadlessEngine::renderEngine() {
    throw std::logic_error("HeadlessEngine: this engine has no render engine");
}

LuaEngine& HeadlessEngine::luaEngine() {
    if (m_lua) {
        return *m_lua;
    }
    throw std::logic_error("HeadlessEngine: this engine has no script state");
}

} // namespace quorin::dawn
