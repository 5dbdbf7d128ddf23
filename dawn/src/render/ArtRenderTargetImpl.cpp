#include "render/RenderTargets.h"

#include "render/OverlayPick.h"
#include "render/ScenePick.h"

#include "render/ToneMapping.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/World.h"

#include "RED/IViewpointRenderList.h"

#include "api/Focus.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/components/KindMarkers.h"
#include "document/components/StateMarkers.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace quorin::dawn {

namespace {

// The moving picture's width and height are the viewport's divided by this, at least.
constexpr std::uint32_t kMovingDivisor = 2;
// When pictures are dear the divisor grows, up to this, so that a moving picture costs about
// kMovingFrameSeconds.
constexpr std::uint32_t kMaxMovingDivisor = 8;
constexpr double kMovingFrameSeconds = 0.05;
// A picture that costs more than this holds the hand: the view draws a share while it changes.
constexpr double kDearFrameSeconds = 0.1;

ToneMapping toneMapping(double exposure) {
    ToneMapping tm;
    tm.exposure = static_cast<float>(exposure);
    return tm;
}

} // namespace

ArtRenderTargetImpl::ArtRenderTargetImpl(ZavoviManager& zavovi, Document& document)
    : RenderTargetImpl(zavovi, document) {}

bool ArtRenderTargetImpl::resize(const Size& size) {
    // While a final picture or a thumbnail holds the target, the viewport's new size is kept for
    // the view's return: the world is not touched (it may be drawing on the kit's thread).
    if (m_savedSize) {
        if (size.x != 0 && size.y != 0) {
            *m_savedSize = size;
        }
        return false;
    }
    // While a picture is drawn on the kit's thread the list cannot be touched without waiting
    // for its end: the view's tick asks again until the picture has ended.
    if (RenderTargetImpl::pictureUnderWay()) {
        return false;
    }
    return resizeList(size);
}

bool ArtRenderTargetImpl::resizeList(const Size& size) {
    drawWhole();
    if (!RenderTargetImpl::resize(size)) {
        return false;
    }
    // The world's window is this target's render list, already at the new size; the world is
    // asked anyway so that it hears of the change. The size did change, which is what callers
    // are told.
    zavovi::World::resize(static_cast<int>(size.x), static_cast<int>(size.y));
    return true;
}

bool ArtRenderTargetImpl::attach(RED::IWindow* window) {
    m_movingSize.reset();
    m_firstView = true;
    m_viewpointRenderList = zavovi::getVRL(window, 1);
    // A world that has just started draws at a size of its own: it takes the viewport's.
    if (m_viewpointRenderList != nullptr) {
        zavovi::World::resize(static_cast<int>(m_size.x), static_cast<int>(m_size.y));
    }
    return RenderTargetImpl::attach(window);
}

void ArtRenderTargetImpl::detach(RED::IWindow* /*window*/) {
    // The list belongs to the window (and to the world drawing it); the target only forgets it.
    m_movingSize.reset();
    m_viewpointRenderList = nullptr;
    m_window = nullptr;
}

void ArtRenderTargetImpl::drawMoving() {
    if (m_movingSize || m_viewpointRenderList == nullptr) {
        return;
    }
    std::uint32_t divisor = kMovingDivisor;
    if (framesAreDear()) {
        // The cost grows with the pixels drawn: the share whose cost is the moving frame's.
        const double whole = m_pixelSeconds * double(m_size.x) * double(m_size.y);
        const double wanted = std::ceil(std::sqrt(whole / kMovingFrameSeconds));
        divisor = std::clamp(static_cast<std::uint32_t>(std::min(wanted, double(kMaxMovingDivisor))),
                             kMovingDivisor, kMaxMovingDivisor);
    }
    const Size moving(std::max(m_size.x / divisor, 1u), std::max(m_size.y / divisor, 1u));
    if (moving == m_size) {
        return;
    }
    bindAt(moving);
    m_movingSize = moving;
}

void ArtRenderTargetImpl::drawWhole() {
    if (!m_movingSize) {
        return;
    }
    m_movingSize.reset();
    bindAt(m_size);
    // The still picture is drawn even when nothing else asks for a frame.
    m_zavovi.addFrames();
}

void ArtRenderTargetImpl::noteFrameCost(double seconds) {
    const Size drawn = drawnSize();
    m_frameSeconds = seconds;
    m_pixelSeconds = seconds / std::max(double(drawn.x) * double(drawn.y), 1.0);
}

bool ArtRenderTargetImpl::framesAreDear() const {
    return m_frameSeconds > kDearFrameSeconds;
}

std::pair<int, int> ArtRenderTargetImpl::kitPixel(std::uint32_t x, std::uint32_t y) const {
    return {static_cast<int>(x), kitRow(y)};
}

ArtRenderTargetImpl::WholeSizeForQuestions::WholeSizeForQuestions(const ArtRenderTargetImpl& target)
    : m_list(target.m_movingSize ? target.m_viewpointRenderList : nullptr),
      m_drawn(target.m_movingSize.value_or(target.m_size)) {
    if (m_list != nullptr) {
        ZAVOVI_VERIFY(m_list->SetSize(static_cast<int>(target.m_size.x), static_cast<int>(target.m_size.y),
                                      zavovi::ResourceManager::state()));
    }
}

ArtRenderTargetImpl::WholeSizeForQuestions::~WholeSizeForQuestions() {
    if (m_list != nullptr) {
        // The share's size was the list's a moment ago: setting it back cannot be refused.
        static_cast<void>(m_list->SetSize(static_cast<int>(m_drawn.x), static_cast<int>(m_drawn.y),
                                          zavovi::ResourceManager::state()));
    }
}

glm::vec3 ArtRenderTargetImpl::viewDirection() const {
    const glm::vec3 along = m_current.transform.target() - m_current.transform.position();
    const float length = glm::length(along);
    return length > 0.0f ? along / length : glm::vec3(0.0f, 0.0f, -1.0f);
}

bool ArtRenderTargetImpl::answersOffKit() const {
    return RenderTargetImpl::pictureUnderWay();
}

ViewRay ArtRenderTargetImpl::viewRay(std::uint32_t x, std::uint32_t y) const {
    // As the world casts it: through the pixel's centre, the field of view spanning the width.
    const auto [column, row] = kitPixel(x, y);
    const double width = m_size.x;
    const double height = m_size.y;
    const double tanX = std::tan(glm::radians(viewportFieldOfView(m_current.fov, m_current.ratio) * 0.5));
    const double tanY = tanX * height / width;
    const double ndcX = (column + 0.5) / width * 2.0 - 1.0;
    const double ndcY = 1.0 - (row + 0.5) / height * 2.0;
    const glm::dmat4 placed(m_current.transform.matrix());
    const glm::dvec3 along(placed * glm::dvec4(ndcX * tanX, ndcY * tanY, -1.0, 0.0));
    const double length = glm::length(along);
    return ViewRay{m_current.transform.position(),
                   glm::vec3(length > 0.0 ? along / length : glm::dvec3(0.0, 0.0, -1.0))};
}

std::optional<PickResult> ArtRenderTargetImpl::pickAt(std::uint32_t x, std::uint32_t y,
                                                      entt::entity ignored) {
    if (!contains(x, y)) {
        return std::nullopt;
    }
    const glm::vec3 direction = viewDirection();
    const Registry& registry = m_document->registry();
    const bool leaveOut =
        ignored != entt::null && registry.valid(ignored) && !registry.all_of<UndeadComponent>(ignored);
    std::optional<PickResult> result;
    if (leaveOut || answersOffKit()) {
        // A subtree left out (an object dragged over the scene) or a picture under way: the
        // program's own triangles answer, without moving the subtree away and drawing the world
        // twice, and without waiting for the picture.
        result = pickScene(*m_document, m_zavovi, m_zavovi.origin(), viewRay(x, y),
                           leaveOut ? ignored : entt::null);
    } else {
        const auto [column, row] = kitPixel(x, y);
        const WholeSizeForQuestions whole(*this);
        if (const std::optional<zavovi::WorldPick> pick =
                zavovi::World::pick(m_zavovi.origin(), column, row)) {
            result = m_zavovi.resolvePick(*pick);
        }
    }
    if (result && glm::dot(result->normal, direction) > 0.0f) {
        result->normal = -result->normal;
    }
    return result;
}

std::optional<PickResult> ArtRenderTargetImpl::handleAt(std::uint32_t x, std::uint32_t y) {
    if (!contains(x, y)) {
        return std::nullopt;
    }
    const auto [column, row] = kitPixel(x, y);
    if (answersOffKit()) {
        // A picture under way: the overlays as they were placed for it answer, as the kit would
        // once it has ended.
        OverlayView view;
        view.viewing = m_zavovi.origin() * zavovi::toMatrix(m_current.transform.matrix());
        view.halfAngle = glm::radians(viewportFieldOfView(m_current.fov, m_current.ratio) * 0.5);
        view.width = int(m_size.x);
        view.height = int(m_size.y);
        return m_zavovi.pickShownOverlays(view, column, row);
    }
    const WholeSizeForQuestions whole(*this);
    const std::optional<zavovi::WorldPick> pick =
        zavovi::World::pickCustomShapes(m_zavovi.origin(), column, row);
    if (!pick) {
        return std::nullopt;
    }
    return m_zavovi.resolveOverlayPick(*pick);
}

std::optional<ViewRay> ArtRenderTargetImpl::rayAt(std::uint32_t x, std::uint32_t y) {
    if (!contains(x, y)) {
        return std::nullopt;
    }
    if (answersOffKit()) {
        return viewRay(x, y);
    }
    const auto [column, row] = kitPixel(x, y);
    const WholeSizeForQuestions whole(*this);
    const auto [origin, direction] = zavovi::World::primaryRay(m_zavovi.origin(), column, row);
    return ViewRay{origin, direction};
}

void ArtRenderTargetImpl::applyView(const TargetedTransform& transform, double fov, const SunPosition& sun,
                                    double exposure) const {
    zavovi::World::setViewMatrix(m_zavovi.origin() * zavovi::toMatrix(transform.matrix()));
    zavovi::World::setFieldOfView(fov);
    zavovi::World::setSun(sun, m_zavovi.origin());
    zavovi::World::setToneMapping(toneMapping(exposure));
}

double ArtRenderTargetImpl::viewportFieldOfView(double fov, double ratio) const {
    const double width = m_size.x;
    const double height = m_size.y;
    const double used = ratio <= width / height ? height * ratio : width;
    return glm::degrees(2.0 * std::atan(std::tan(glm::radians(fov) / 2.0) * width / used));
}

bool ArtRenderTargetImpl::updateView(const SunPosition& sun, double delta) {
    const std::vector<entt::entity> selection =
        m_document->selectionManager().selection(std::uint64_t(SelectionContext::Camera));
    const entt::entity camera = selection.empty() ? entt::entity(entt::null) : selection.front();
    const Registry& registry = m_document->registry();
    if (camera == entt::null || !registry.valid(camera) ||
        !registry.all_of<CameraComponent, TargetedTransform>(camera)) {
        // The view stays as it is, drawn whole.
        drawWhole();
        return false;
    }
    const bool free =
        registry.all_of<FreeCameraComponent>(camera) && !registry.all_of<UndeadComponent>(camera);
    const double ratio = free ? double(m_size.x) / double(m_size.y) : cameraRatio(*m_document, camera);
    const CameraState goal(targetedTransformOf(*m_document, camera), fov(*m_document, camera), sun, ratio,
                           exposureCorrection(*m_document, camera));
    const bool changed = !(goal == m_current);

    // The first view stands at the camera at once: a transition begun before it (the camera
    // chosen as the project opened) would start from no view at all, and a first picture that
    // takes seconds would show, and answer picks for, a place the camera never stood.
    m_elapsed = m_firstView ? m_duration : std::min(m_elapsed + delta, m_duration);
    m_current = interpolate(m_start, goal, sigmoid(m_elapsed / m_duration));
    if ((changed || (m_sceneChanging && framesAreDear())) && !m_savedSize && !m_firstView) {
        drawMoving();
    } else {
        drawWhole();
    }
    m_firstView = false;

    zavovi::World::setViewMatrix(m_zavovi.origin() * zavovi::toMatrix(m_current.transform.matrix()));
    zavovi::World::setFieldOfView(viewportFieldOfView(m_current.fov, m_current.ratio));
    zavovi::World::setSun(m_current.sun, m_zavovi.origin());
    zavovi::World::setToneMapping(toneMapping(m_current.exposure));
    return changed;
}

void ArtRenderTargetImpl::startTransition() {
    m_start = m_current;
    m_duration = 1.0;
    m_elapsed = 0.0;
}

void ArtRenderTargetImpl::setupView(const TargetedTransform& transform, double fov, const SunPosition& sun,
                                    double exposure, const Size& size) {
    applyView(transform, fov, sun, exposure);
    const Size previous = m_size;
    resizeList(size);
    // Every shot of a panorama is set up in turn: only the first one remembers the viewport's
    // size, so that the real-time view comes back at it rather than at the pictures' size.
    if (!m_savedSize) {
        m_savedSize = previous;
    }
}

void ArtRenderTargetImpl::restoreView() {
    if (!m_savedSize) {
        return;
    }
    setupView(m_current.transform, m_current.fov, m_current.sun, m_current.exposure, *m_savedSize);
    zavovi::World::update(true);
    zavovi::World::update(true);
    m_savedSize.reset();
}

} // namespace quorin::dawn
