// The thumbnails the render engine makes: the project preview, thumbnails through a camera, the
// pictures of object definitions, the thumbnail queue of materials, definitions and textures,
// and the selected camera's thumbnail.

#include "render/RenderEngineImpl.h"

#include "render/RenderEngineImplPrivate.h"
#include "render/manager/LiveEntity.h"

#include "asset/AssetLibrary.h"
#include "asset/TextureThumbnail.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/KindCollectors.h"
#include "document/Material.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/SelectionContext.h"
#include "document/components/Components.h"

#include "RED/IImage.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace quorin::dawn {

namespace {

// The longer side of the project preview and of thumbnails rendered through a camera.
constexpr std::int32_t previewExtent = 400;
// The longer side of the selected camera's thumbnail.
constexpr std::int32_t cameraThumbnailExtent = 200;
// An object definition is pictured from its first instance at this size, in this light.
constexpr std::uint32_t definitionThumbnailSide = 200;
constexpr double definitionThumbnailFov = 60.0;
constexpr int definitionThumbnailFrames = 2;
// Forced frames drawn before a thumbnail through a camera is read. One frame holds the whole
// picture: the world takes the document's changes in before it draws, and the shadow and sky
// maps are remade within the frame whose scene or sun they no longer match.
constexpr int thumbnailFrames = 1;

constexpr auto kThumbnailCameraContext = static_cast<std::uint64_t>(SelectionContext::Camera);

// True when the asset behind the entity's address is in the asset library with a picture of
// its own, which then stands for the entity.
bool hasAssetThumbnail(Document& document, entt::entity entity) {
    const auto* uri = document.registry().try_get<Uri>(entity);
    return uri != nullptr && document.assetLibrary().assetThumbnail(*uri).isValid();
}

void setTimedThumbnail(Document& document, entt::entity entity, const ThumbnailImpl& thumbnail) {
    static_cast<void>(setThumbnail(document, entity, TimedThumbnailImpl(thumbnail)));
}

// The newest entity first: the registry's storage order puts the latest marker last.
std::vector<entt::entity> markedForThumbnail(const Registry& registry) {
    const auto& markers = registry.storage<Changed<TimedThumbnailImpl>>();
    std::vector<entt::entity> marked(markers.rbegin(), markers.rend());
    return marked;
}

// Where a definition is pictured from: the instance's targeted placement, or one standing where
// the instance stands, turned as it is turned.
TargetedTransform instanceView(const Registry& registry, entt::entity instance) {
    if (const auto* targeted = registry.try_get<TargetedTransform>(instance)) {
        return *targeted;
    }
    TargetedTransform view;
    if (const auto* placement = registry.try_get<Transform>(instance)) {
        view.setPosition(placement->worldPosition());
        view.setRotation(eulerDegrees(placement->worldRotation()));
        view.updateMatrix();
    }
    return view;
}

} // namespace

std::vector<Rgba> thumbnailPixels(RED::IImage2D* image) {
    if (image == nullptr || image->GetLocalFormat() != RED::FMT_RGBA || image->GetLocalPixels() == nullptr) {
        return {};
    }
    const auto width = static_cast<std::size_t>(std::max(image->GetLocalWidth(), 0));
    const auto height = static_cast<std::size_t>(std::max(image->GetLocalHeight(), 0));
    std::vector<Rgba> pixels(width * height);
    // The kit keeps the bottom row first, as every thumbnail does (the decoder's covers and
    // texture previews too): the views turn them upright.
    std::memcpy(pixels.data(), image->GetLocalPixels(), pixels.size() * sizeof(Rgba));
    return pixels;
}

void RenderEngineImpl::grabThumbnail(ThumbnailImpl& thumbnail, entt::entity camera) {
    Impl& impl = *m_impl;
    thumbnail = ThumbnailImpl();
    if (!impl.m_art) {
        return;
    }
    const zavovi::ImagePtr image = impl.m_art->readImage(true);
    const std::vector<Rgba> pixels = thumbnailPixels(image.get());
    if (pixels.empty()) {
        return;
    }
    const double ratio = camera == entt::null ? 1.0 : cameraView(*impl.m_document, camera).ratio;
    const glm::uvec2 size{static_cast<std::uint32_t>(image->GetLocalWidth()),
                          static_cast<std::uint32_t>(image->GetLocalHeight())};
    thumbnail.fit(pixels, size, ratio, previewExtent);
}

ThumbnailImpl& RenderEngineImpl::renderThumbnail(ThumbnailImpl& thumbnail, entt::entity visibilityConfig,
                                                 entt::entity camera, entt::entity environment) {
    return drawThumbnail(thumbnail, visibilityConfig, camera, environment, thumbnailFrames);
}

ThumbnailImpl& RenderEngineImpl::drawThumbnail(ThumbnailImpl& thumbnail, entt::entity visibilityConfig,
                                               entt::entity camera, entt::entity environment, int frames) {
    Impl& impl = *m_impl;
    if (!impl.m_art) {
        thumbnail = ThumbnailImpl();
        return thumbnail;
    }
    setUpThumbnail(visibilityConfig, camera, environment);
    drawFrames(frames);
    // The picture is read before the real-time view comes back: it is the camera's.
    grabThumbnail(thumbnail, camera);
    restoreAfterThumbnail();
    return thumbnail;
}

void RenderEngineImpl::setUpThumbnail(entt::entity visibilityConfig, entt::entity camera,
                                      entt::entity environment) {
    Impl& impl = *m_impl;
    const CameraView view = cameraView(*impl.m_document, camera);
    const glm::uvec2 size = thumbnailRenderSize(view.ratio);
    impl.m_zavovi.update(impl.m_kitWindow.get(), nullptr);
    impl.m_zavovi.applyVisibilityConfig(visibilityConfig);
    impl.m_zavovi.updateEnvironment(impl.m_kitWindow.get(), environment);
    impl.m_art->setupView(view.transform, view.fov, impl.sunOf(environment), view.exposure, size);
}

void RenderEngineImpl::restoreAfterThumbnail() {
    Impl& impl = *m_impl;
    // The selected visibility configuration and environment are the world's again.
    impl.m_zavovi.touchVisibilityConfig();
    impl.m_zavovi.touchEnvironment();
    impl.m_art->restoreView();
}

RenderEngine::PictureTicket RenderEngineImpl::orderThumbnail(entt::entity visibilityConfig,
                                                             entt::entity camera, entt::entity environment,
                                                             ThumbnailReady ready) {
    auto ticket = std::make_shared<char>(0);
    Impl::ThumbnailOrder order;
    order.ticket = ticket;
    order.visibilityConfig = visibilityConfig;
    order.camera = camera;
    order.environment = environment;
    order.ready = std::move(ready);
    m_impl->m_orders.push_back(std::move(order));
    return ticket;
}

bool RenderEngineImpl::hasThumbnailsOrdered() const {
    return m_impl->m_order.has_value() || !m_impl->m_orders.empty();
}

bool RenderEngineImpl::Impl::advanceOrders() {
    if (std::optional<ThumbnailOrder> ended = std::exchange(m_order, std::nullopt)) {
        // Read before the asker hears of it: `ready` may order another thumbnail.
        if (ended->definition != entt::null) {
            m_owner->keepDefinitionThumbnail(ended->definition);
        } else if (!ended->ticket.expired() && ended->ready) {
            ThumbnailImpl thumbnail;
            m_owner->grabThumbnail(thumbnail, ended->camera);
            ended->ready(thumbnail);
        }
    }
    while (!m_orders.empty()) {
        ThumbnailOrder next = std::move(m_orders.front());
        m_orders.pop_front();
        if (!next.isHeld() || !m_art) {
            continue;
        }
        if (next.definition == entt::null) {
            m_owner->setUpThumbnail(next.visibilityConfig, next.camera, next.environment);
        } else if (!m_owner->setUpDefinitionThumbnail(next.definition)) {
            continue;
        }
        m_viewTaken = true;
        m_art->setHoldsOtherPicture(true);
        m_order = std::move(next);
        // The picture is drawn on the kit's thread; a world that cannot draw there has drawn it
        // here, and the next tick hands it over all the same.
        m_zavovi.startPicture(true);
        return true;
    }
    if (m_viewTaken) {
        m_viewTaken = false;
        m_owner->restoreAfterThumbnail();
        // The thumbnails' pictures are no change of the scene: the view's next is drawn whole.
        m_picturesBefore = m_zavovi.picturesDrawn();
    }
    return false;
}

void RenderEngineImpl::Impl::suspendOrders() {
    if (m_order) {
        m_orders.push_front(std::move(*m_order));
        m_order.reset();
    }
}

void RenderEngineImpl::Impl::dropOrders() {
    m_orders.clear();
    if (!m_order && !m_viewTaken) {
        return;
    }
    // The world's next calls wait for the picture under way anyway.
    finishPicture(true);
    m_order.reset();
    if (std::exchange(m_viewTaken, false)) {
        m_owner->restoreAfterThumbnail();
    }
}

void RenderEngineImpl::Impl::keepViewPicture(bool evenAShare) {
    if (!m_art || m_state != RenderEngine::Idle || m_art->pictureUnderWay() || m_art->savedSize() ||
        (!evenAShare && m_art->drawnSize() != m_art->size())) {
        return;
    }
    const std::uint64_t drawn = m_zavovi.picturesDrawn();
    if (drawn == 0 || m_keptPicture == drawn) {
        return;
    }
    ThumbnailImpl preview;
    m_owner->grabThumbnail(preview, entt::null);
    if (preview.isValid()) {
        m_keptPreview = std::move(preview);
        m_keptPicture = drawn;
    }
}

void RenderEngineImpl::renderDefinitionThumbnail(entt::entity definition) {
    Impl& impl = *m_impl;
    if (!impl.m_art || !setUpDefinitionThumbnail(definition)) {
        return;
    }
    drawFrames(definitionThumbnailFrames);
    keepDefinitionThumbnail(definition);
    impl.m_zavovi.touchVisibilityConfig();
    impl.m_art->restoreView();
}

void RenderEngineImpl::keepDefinitionThumbnail(entt::entity definition) {
    ThumbnailImpl picture;
    grabThumbnail(picture, entt::null);
    if (isLiveEntity<ObjectDefinitionComponent>(*m_impl->m_document, definition)) {
        setTimedThumbnail(*m_impl->m_document, definition, picture);
    }
}

bool RenderEngineImpl::setUpDefinitionThumbnail(entt::entity definition) {
    Impl& impl = *m_impl;
    Document& document = *impl.m_document;
    if (!isLiveEntity<AssetComponent>(document, definition) || !impl.m_art) {
        return false;
    }
    const auto* uses = document.registry().try_get<Counter>(definition);
    if (hasAssetThumbnail(document, definition) || uses == nullptr || uses->count == 0) {
        return false;
    }
    const std::vector<entt::entity> instances = collectObjectInstances(document.registry());
    const auto instance = std::find_if(instances.begin(), instances.end(), [&](entt::entity candidate) {
        const auto* link = document.registry().try_get<LinkComponent<ObjectDefinitionComponent>>(candidate);
        return link != nullptr && link->target == definition;
    });
    if (instance == instances.end()) {
        return false;
    }
    impl.m_zavovi.update(impl.m_kitWindow.get(), nullptr);
    const TargetedTransform transform = instanceView(document.registry(), *instance);
    impl.m_zavovi.isolate(*instance);
    SunPosition sun;
    sun.elevation = 45.0;
    sun.azimuth = 315.0;
    impl.m_art->setupView(transform, definitionThumbnailFov, sun, 1.0,
                          {definitionThumbnailSide, definitionThumbnailSide});
    return true;
}

void RenderEngineImpl::updateThumbnails() {
    Impl& impl = *m_impl;
    Document& document = *impl.m_document;
    Registry& registry = document.registry();
    int handled = 0;
    for (const entt::entity entity : markedForThumbnail(registry)) {
        if (handled == thumbnailsPerFrame) {
            return;
        }
        if (!registry.valid(entity)) {
            continue;
        }
        if (hasAssetThumbnail(document, entity)) {
            // The asset's own picture stands for the entity.
        } else if (isLiveEntity<MaterialComponent>(document, entity)) {
            setTimedThumbnail(document, entity, makeMaterialThumbnail(document, entity));
        } else if (isLiveEntity<ObjectDefinitionComponent>(document, entity)) {
            // A definition is pictured from the mirror, which must be up to date first. Its
            // picture is drawn on the kit's thread, after the thumbnails ordered before it.
            if (!impl.m_zavovi.needsUpdate() || impl.m_zavovi.hasInstancesToMirror()) {
                continue;
            }
            Impl::ThumbnailOrder order;
            order.definition = entity;
            impl.m_orders.push_back(std::move(order));
        } else if (isLiveEntity<TextureComponent>(document, entity)) {
            ThumbnailImpl picture;
            makeTextureThumbnail(picture, document, entity, 0.0);
            setTimedThumbnail(document, entity, picture);
        }
        registry.remove<Changed<TimedThumbnailImpl>>(entity);
        ++handled;
    }
}

void RenderEngineImpl::updateCameraThumbnail(double seconds) {
    Impl& impl = *m_impl;
    Document& document = *impl.m_document;
    const entt::entity camera = impl.firstSelected(kThumbnailCameraContext);
    if (camera == entt::null || !document.registry().valid(camera) ||
        !document.registry().all_of<TimedThumbnailImpl>(camera)) {
        return;
    }
    // A moving view's picture is drawn at a share of the size: the thumbnail waits for the
    // whole picture of the first tick the camera stands still, and for the view's own picture
    // after a thumbnail's.
    if (archetypeThumbnail(document, camera).isOlderThan(cameraThumbnailInterval) && impl.m_art &&
        impl.m_art->drawnSize() == impl.m_art->size() && !impl.m_art->pictureUnderWay()) {
        const zavovi::ImagePtr image = impl.m_art->readImage(true);
        const std::vector<Rgba> pixels = thumbnailPixels(image.get());
        if (!pixels.empty()) {
            const glm::uvec2 size{static_cast<std::uint32_t>(image->GetLocalWidth()),
                                  static_cast<std::uint32_t>(image->GetLocalHeight())};
            const double ratio = isLiveEntity<FreeCameraComponent>(document, camera)
                                     ? static_cast<double>(size.x) / static_cast<double>(size.y)
                                     : cameraView(document, camera).ratio;
            TimedThumbnailImpl thumbnail;
            thumbnail.fit(pixels, size, ratio, cameraThumbnailExtent);
            static_cast<void>(setThumbnail(document, camera, thumbnail));
        }
    }
    advanceThumbnailTime(document, camera, seconds);
}

} // namespace quorin::dawn
