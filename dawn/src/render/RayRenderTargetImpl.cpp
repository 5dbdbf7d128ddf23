#include "render/RenderTargets.h"

#include "render/TargetViewpoint.h"
#include "render/ToneMapping.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/RaySetup.h"

#include "RED/ITransformShape.h"
#include "RED/IViewpoint.h"
#include "RED/IViewpointRenderList.h"
#include "RED/IWindow.h"
#include "RED/Vector.h"

namespace quorin::dawn {

namespace {

// Only the scene's shown instances reach a traced picture: hidden instances and overlays never.
constexpr unsigned int kTracedLayer = 4;
// The size of a fresh traced render list.
constexpr int kRenderListSize = 100;

} // namespace

RayRenderTargetImpl::RayRenderTargetImpl(ZavoviManager& zavovi, Document& document)
    : RenderTargetImpl(zavovi, document), m_viewpoint(createTargetViewpoint()) {
    if (m_viewpoint) {
        applyLayer(m_viewpoint->As<RED::Object>(), kTracedLayer);
    }
}

RayRenderTargetImpl::~RayRenderTargetImpl() {
    // A target replaced while still attached gives its render list back to the window.
    if (m_window != nullptr) {
        detach(m_window);
    }
}

bool RayRenderTargetImpl::attach(RED::IWindow* window) {
    if (window != nullptr && m_viewpoint) {
        m_viewpointRenderList = zavovi::setupViewpointRenderList(window, m_viewpoint.get());
    }
    if (m_viewpointRenderList != nullptr) {
        const RED::State state = zavovi::ResourceManager::state();
        // The list starts at its own size; a target resized before attaching keeps its size.
        if (m_size != Size(kRenderListSize, kRenderListSize)) {
            ZAVOVI_VERIFY(m_viewpointRenderList->SetSize(static_cast<int>(m_size.x),
                                                         static_cast<int>(m_size.y), state));
        }
        ZAVOVI_VERIFY(m_viewpoint->AddShape(m_zavovi.root(), state));
    }
    return RenderTargetImpl::attach(window);
}

void RayRenderTargetImpl::detach(RED::IWindow* window) {
    detachViewpoint(window, m_viewpoint.get(), m_zavovi.root());
}

std::optional<PickResult> RayRenderTargetImpl::pickAt(std::uint32_t /*x*/, std::uint32_t /*y*/,
                                                      entt::entity /*ignored*/) {
    return std::nullopt;
}

std::optional<PickResult> RayRenderTargetImpl::handleAt(std::uint32_t /*x*/, std::uint32_t /*y*/) {
    return std::nullopt;
}

std::optional<ViewRay> RayRenderTargetImpl::rayAt(std::uint32_t /*x*/, std::uint32_t /*y*/) {
    return std::nullopt;
}

void RayRenderTargetImpl::setupView(const TargetedTransform& transform, double fov, const SunPosition& sun,
                                    double exposure, const Size& size) {
    resize(size);
    const glm::vec3 toSun = sun.direction();
    const RED::Vector3 sunDirection(toSun.x, -toSun.z, toSun.y);
    const RED::Matrix matrix = zavovi::toMatrix(kitViewingMatrix(transform.matrix()));
    zavovi::setupRayViewpoint(m_viewpoint.get(), static_cast<int>(m_size.x), static_cast<int>(m_size.y), fov,
                              matrix);
    ToneMapping tm;
    tm.exposure = static_cast<float>(exposure);
    zavovi::applyToneMapping(m_viewpoint.get(), tm);
    zavovi::setupRayGlobalIllumination(m_viewpoint ? m_viewpoint->As<RED::Object>() : nullptr);
    zavovi::setupSkyAndSun(m_viewpointRenderList, m_viewpoint.get(), sunDirection);
}

} // namespace quorin::dawn
