#include "engine/EngineImpl.h"

#include "engine/EngineDocument.h"
#include "script/EntityScriptPass.h"
#include "script/LuaEngine.h"

#include "document/Document.h"
#include "document/observers/DocumentObserver.h"
#include "render/RenderEngineImpl.h"

#include "foundation/command/CommandStack.h"
#include "foundation/diagnostics/Log.h"
#include "foundation/task/TaskList.h"

#include <stdexcept>

namespace quorin::dawn {

class EngineImpl::Impl final : public DocumentObserver {
public:
    Impl(System& system, Document& document, EngineDocument& services, std::unique_ptr<LuaEngine> lua)
        : DocumentObserver(document), m_system(system), m_renderEngine(document, m_tasks),
          m_lua(std::move(lua)), m_document(&document), m_services(services) {
        if (!m_lua) {
            throw std::invalid_argument("The engine needs a script engine");
        }
    }

    // Members go in reverse order: the task list first (it ends its unfinished tasks while the
    // render engine they report to still lives), then the script state, then the render engine.
    ~Impl() = default;

    // The content is about to be replaced: nothing of the engine runs until it stands again.
    // The old content's entity scripts stop with it.
    void clearing() override {
        m_suspended = true;
        m_scripts.cancelAll();
    }
    void defaultsCreated() override { m_suspended = false; }
    // An opened project's entity scripts start on the next tick.
    void loaded(const std::filesystem::path& /*path*/) override {
        EntityScriptPass::markToStart(*m_document);
        m_suspended = false;
    }

    System& m_system;
    bool m_initialized = false;
    RenderEngineImpl m_renderEngine;
    std::unique_ptr<LuaEngine> m_lua;
    foundation::TaskList m_tasks;
    EntityScriptPass m_scripts;
    Document* m_document;
    EngineDocument& m_services;
    bool m_suspended = true;
};

EngineImpl::EngineImpl(System& system, Document& document, EngineDocument& documentServices,
                       std::unique_ptr<LuaEngine> lua)
    : m_impl(std::make_unique<Impl>(system, document, documentServices, std::move(lua))) {}

EngineImpl::~EngineImpl() = default;

bool EngineImpl::initialize() {
    // Once up, the engine stays up: a second call must not fill the document or bind the
    // scripts again.
    if (m_impl->m_initialized) {
        return true;
    }
    if (!m_impl->m_renderEngine.initialize()) {
        foundation::log({"dawn/src/engine/EngineImpl", "quorin::dawn::EngineImpl::initialize", 59},
                        "Failed to initialize the render engine");
        return false;
    }
    // Sends "defaults created" at its end, which resumes the engine.
    m_impl->m_services.resetToDefaults();
    m_impl->m_lua->bindDocument(*m_impl->m_document, m_impl->m_tasks);
    m_impl->m_initialized = true;
    return true;
}

bool EngineImpl::isInitialized() const {
    return m_impl->m_initialized;
}

void EngineImpl::shutdown() {
    if (!isInitialized()) {
        return;
    }
    m_impl->m_suspended = true;
    m_impl->m_renderEngine.release();
}

void EngineImpl::update(double seconds) {
    Impl& impl = *m_impl;
    if (!impl.m_suspended) {
        impl.m_document->commandStack().processRequests();
        impl.m_tasks.update(seconds);
        // Scripts changed since the last tick get their tasks, which first run on the next tick.
        impl.m_scripts.run(*impl.m_document, impl.m_tasks);
        impl.m_renderEngine.update(seconds);
        impl.m_services.autoSave(seconds);
    }
    impl.m_services.runAssetTasks();
    impl.m_services.updateTasks();
}

void EngineImpl::newDocument() {
    m_impl->m_services.newDocument();
}

RenderEngine& EngineImpl::renderEngine() {
    return m_impl->m_renderEngine;
}

LuaEngine& EngineImpl::luaEngine() {
    return *m_impl->m_lua;
}

RenderEngineImpl& EngineImpl::renderEngineImpl() {
    return m_impl->m_renderEngine;
}

bool EngineImpl::isSuspended() const {
    return m_impl->m_suspended;
}

} // namespace quorin::dawn
