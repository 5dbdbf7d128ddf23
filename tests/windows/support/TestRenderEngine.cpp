/*
 * Stands in for the renderer: requests are recorded and answered at once from values the test has
 * set, while the report methods play the part of a running task's notifications. startTask and
 * reportProgress share one state, which decides whether a new task is accepted. The engine wrapper
 * leaves all but rendering to a headless engine.
 */
#include "TestRenderEngine.h"

namespace quorin::test {

bool TestRenderEngine::startTask(std::int32_t kind, const std::vector<std::uint32_t>& entities) {
    m_tasks.emplace_back(kind, entities.size());
    // Kind 0 never changes the state: it succeeds only while a task runs. From Idle, kind 3 sets
    // the state to 3; another kind 3 is then refused, but kind 0 returns true. Refused calls are
    // recorded too.
    if (kind == 0) {
        return m_state != Idle;
    }
    if (m_state != Idle) {
        return false;
    }
    m_state = static_cast<std::uint32_t>(kind);
    return true;
}

dawn::ThumbnailImpl& TestRenderEngine::renderThumbnail(dawn::ThumbnailImpl& thumbnail, entt::entity visibilityConfig,
                                                       entt::entity camera, entt::entity environment) {
    m_thumbnails.push_back({visibilityConfig, camera, environment});
    thumbnail = m_picture;
    return thumbnail;
}

dawn::RenderEngine::PictureTicket TestRenderEngine::orderThumbnail(entt::entity visibilityConfig,
                                                                   entt::entity camera,
                                                                   entt::entity environment,
                                                                   ThumbnailReady ready) {
    dawn::ThumbnailImpl thumbnail;
    renderThumbnail(thumbnail, visibilityConfig, camera, environment);
    // The callback runs before the ticket is returned, so a caller cannot rely on holding the
    // ticket inside it.
    if (ready) {
        ready(thumbnail);
    }
    return std::make_shared<char>(0);
}

void TestRenderEngine::reportProgress(std::uint32_t kind, const std::vector<double>& fractions) {
    // The state returns to Idle before observers are told, so one that reads state() or starts a
    // task in its handler finds the engine free. The kind is not compared with the running task.
    if (fractions.empty() || fractions.front() >= 1.0) {
        m_state = Idle;
    }
    notify(&dawn::RenderEngineObserver::progress, kind, fractions);
}

void TestRenderEngine::reportMessage(std::uint32_t code, const std::string& text) {
    notify(&dawn::RenderEngineObserver::message, code, text);
}

void TestRenderEngine::reportBakeFailure(const dawn::BakeFailure& failure) {
    notify(&dawn::RenderEngineObserver::bakeFailed, failure);
}

EngineWithTestRenderEngine::EngineWithTestRenderEngine(dawn::System& system, dawn::DocumentImpl& document)
    : m_engine(dawn::SystemImpl::makeHeadlessEngine(system, document)) {}

EngineWithTestRenderEngine::~EngineWithTestRenderEngine() = default;

std::unique_ptr<dawn::Engine> EngineWithTestRenderEngine::make(dawn::System& system,
                                                               dawn::DocumentImpl& document) {
    return std::make_unique<EngineWithTestRenderEngine>(system, document);
}

} // namespace quorin::test
