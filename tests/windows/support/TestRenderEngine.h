#pragma once

#include "engine/Engine.h"
#include "render/RenderEngine.h"
#include "io/Thumbnail.h"
#include "render/RenderEngineObserver.h"
#include "render/RenderTarget.h"
#include "system/SystemImpl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorin::test {

// A render engine of the test's own: it draws nothing, records the tasks asked of it and sends
// its observers the progress and message notifications the test gives, as the real engine does
// from its tick. A running task's state is the task kind until the final notification.
class TestRenderEngine final : public dawn::RenderEngine {
public:
    [[nodiscard]] bool initialize() override { return true; }
    void release() override {}
    bool makeContextCurrent() override { return false; }
    bool startTask(std::int32_t kind, const std::vector<std::uint32_t>& entities) override;
    [[nodiscard]] std::uint32_t state() const override { return m_state; }

    void setHoveredMaterial(entt::entity /*material*/) override {}
    void setHighlightedSubmesh(entt::entity /*definition*/, std::int32_t /*part*/) override {}
    void renderDefinitionThumbnail(entt::entity /*definition*/) override {}
    void setCompassVisible(bool /*visible*/) override {}
    void setSelectionBoxesVisible(bool /*visible*/) override {}
    // Records the request and gives the preview set with setThumbnailPicture (empty at first).
    dawn::ThumbnailImpl& renderThumbnail(dawn::ThumbnailImpl& thumbnail, entt::entity visibilityConfig,
                                         entt::entity camera, entt::entity environment) override;
    // The same, handed over at once.
    PictureTicket orderThumbnail(entt::entity visibilityConfig, entt::entity camera, entt::entity environment,
                                 ThumbnailReady ready) override;
    void setGizmoHandleColor(std::uint32_t handle, std::uint64_t slot, glm::vec4 color) override {
        m_gizmoColors.push_back({handle, slot, color});
    }
    [[nodiscard]] std::shared_ptr<dawn::ArtRenderTarget> artRenderTarget() const override {
        return m_artTarget;
    }
    [[nodiscard]] std::shared_ptr<dawn::AuxRenderTarget> auxRenderTarget() const override { return m_auxTarget; }
    [[nodiscard]] std::shared_ptr<dawn::RayRenderTarget> rayRenderTarget() const override { return {}; }

    // Sends every observer a progress notification; an empty list or a first value of 1 or more
    // ends the running task.
    void reportProgress(std::uint32_t kind, const std::vector<double>& fractions);
    void reportMessage(std::uint32_t code, const std::string& text);
    void reportBakeFailure(const dawn::BakeFailure& failure);

    struct ThumbnailRequest {
        entt::entity visibilityConfig;
        entt::entity camera;
        entt::entity environment;
    };
    struct GizmoColor {
        std::uint32_t handle;
        std::uint64_t slot;
        glm::vec4 color;
    };
    void setThumbnailPicture(const dawn::ThumbnailImpl& picture) { m_picture = picture; }
    [[nodiscard]] const std::vector<ThumbnailRequest>& thumbnailRequests() const { return m_thumbnails; }
    [[nodiscard]] const std::vector<GizmoColor>& gizmoColors() const { return m_gizmoColors; }
    // The auxiliary target a view made afterwards shows; none by default.
    void setAuxRenderTarget(std::shared_ptr<dawn::AuxRenderTarget> target) { m_auxTarget = std::move(target); }
    // The real-time target a main view made afterwards shows; none by default.
    void setArtRenderTarget(std::shared_ptr<dawn::ArtRenderTarget> target) {
        m_artTarget = std::move(target);
    }

    // Every startTask call, as (kind, entity count).
    [[nodiscard]] const std::vector<std::pair<std::int32_t, std::size_t>>& tasks() const { return m_tasks; }

private:
    std::uint32_t m_state = Idle;
    std::vector<std::pair<std::int32_t, std::size_t>> m_tasks;
    std::vector<ThumbnailRequest> m_thumbnails;
    std::vector<GizmoColor> m_gizmoColors;
    dawn::ThumbnailImpl m_picture;
    std::shared_ptr<dawn::AuxRenderTarget> m_auxTarget;
    std::shared_ptr<dawn::ArtRenderTarget> m_artTarget;
};

// The headless engine of a System with a TestRenderEngine in place of the one it lacks.
class EngineWithTestRenderEngine final : public dawn::Engine {
public:
    EngineWithTestRenderEngine(dawn::System& system, dawn::DocumentImpl& document);
    ~EngineWithTestRenderEngine() override;

    [[nodiscard]] bool initialize() override { return m_engine->initialize(); }
    [[nodiscard]] bool isInitialized() const override { return m_engine->isInitialized(); }
    void shutdown() override { m_engine->shutdown(); }
    void update(double seconds) override { m_engine->update(seconds); }
    void newDocument() override { m_engine->newDocument(); }
    dawn::RenderEngine& renderEngine() override { return m_render; }
    dawn::LuaEngine& luaEngine() override { return m_engine->luaEngine(); }

    [[nodiscard]] TestRenderEngine& testRenderEngine() { return m_render; }

    // The SystemImpl engine factory that makes it.
    [[nodiscard]] static std::unique_ptr<dawn::Engine> make(dawn::System& system,
                                                            dawn::DocumentImpl& document);

private:
    // Declared first: observers of the render engine are gone before it.
    TestRenderEngine m_render;
    std::unique_ptr<dawn::Engine> m_engine;
};

} // namespace quorin::test
