/*
 * Walks scene-graph subtrees, puts kit objects on a layer, and holds the state and steps the
 * render targets share. A target's framebuffer image is bound to its render list, so that what the
 * list draws can be shown as an OpenGL texture or read back as bytes. Before a list exists, a
 * resize just stores the size; attaching then binds the framebuffer at it, and later resizes
 * rebind both at once. Nothing here creates the list: a derived target sets it before it calls the
 * shared attach, and hands it back through detachViewpoint.
 */
#include "render/RenderTargets.h"

#include "render/ZavoviManager.h"
#include "render/zavovi/REDhelpers.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/components/KindMarkers.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"

#include "RED/IImage.h"
#include "RED/IShape.h"
#include "RED/ITransformShape.h"
#include "RED/IViewpoint.h"
#include "RED/IViewpointRenderList.h"
#include "RED/ImageTools.h"
#include "RED/LayerSet.h"
#include "RED/Types.h"

#include <deque>
#include <unordered_set>
#include <vector>

namespace quorin::dawn {

namespace {

// Exists, is a scene item and is not in the bin.
bool isLiveItem(const Registry& registry, entt::entity entity) {
    // The validity test comes first because entt must not be asked for the components of an entity
    // that no longer exists.
    return registry.valid(entity) && registry.all_of<SceneGraphComponent>(entity) &&
           !registry.all_of<UndeadComponent>(entity);
}

} // namespace

std::vector<entt::entity> subtreeOf(const Document& document, entt::entity entity) {
    const Registry& registry = document.registry();
    std::vector<entt::entity> collected;
    std::unordered_set<entt::entity> seen;
    std::deque<entt::entity> pending{entity};
    // With children B and C under A, and D under B, the queue yields A, B, C, D. The start entity
    // and binned children are collected too, but a binned item's own children are not followed, so
    // callers filter the result themselves.
    while (!pending.empty()) {
        const entt::entity next = pending.front();
        pending.pop_front();
        // A damaged hierarchy that loops back is walked once.
        if (!seen.insert(next).second) {
            continue;
        }
        collected.push_back(next);
        if (isLiveItem(registry, next) && registry.all_of<RelationshipComponent>(next)) {
            const std::vector<entt::entity>& children = registry.get<RelationshipComponent>(next).children;
            pending.insert(pending.end(), children.begin(), children.end());
        }
    }
    return collected;
}

RED::IImage* asImage(RED::Object* object) {
    return object != nullptr ? object->As<RED::IImage>() : nullptr;
}

void applyLayer(RED::Object* object, unsigned int layer) {
    if (object == nullptr) {
        return;
    }
    RED::LayerSet layerSet;
    ZAVOVI_VERIFY(layerSet.AddLayer(layer));
    if (auto* shape = object->As<RED::IShape>()) {
        ZAVOVI_VERIFY(shape->ApplyLayerSet(&layerSet, zavovi::ResourceManager::state()));
    } else if (auto* viewpoint = object->As<RED::IViewpoint>()) {
        ZAVOVI_VERIFY(viewpoint->ApplyLayerSet(layerSet, zavovi::ResourceManager::state()));
    }
}

void applySubtreeTransforms(Document& document, ZavoviManager& zavovi, entt::entity entity,
                            const TransformSource& source) {
    const Registry& registry = document.registry();
    for (const entt::entity item : subtreeOf(document, entity)) {
        // An item that is no instance, such as a group, gets no matrix, but its descendants are
        // still in the list and are placed on their own turn.
        if (!registry.valid(item) || !registry.all_of<InstanceComponent>(item) ||
            registry.all_of<UndeadComponent>(item)) {
            continue;
        }
        // The matrix is not combined with a parent's, so the source must answer with the item's
        // full world transform.
        zavovi.setInstanceMatrix(item, zavovi::toMatrix(source(item).matrix()));
    }
}

RenderTargetImpl::RenderTargetImpl(ZavoviManager& zavovi, Document& document)
    : m_zavovi(zavovi), m_document(&document), m_framebuffer(zavovi::createImage2D()) {}

RenderTargetImpl::~RenderTargetImpl() = default;

bool RenderTargetImpl::resize(const Size& size) {
    // A viewport folded to nothing (minimised) keeps the last picture at its size: the kit
    // draws nothing at zero size, and the view's ratio would divide by it.
    if (size == m_size || size.x == 0 || size.y == 0) {
        return false;
    }
    // The size is passed on because m_size still holds the old one here; the frames added
    // afterwards let the new framebuffer size be drawn.
    bindAt(size);
    m_size = size;
    m_zavovi.addFrames();
    return true;
}

void RenderTargetImpl::bindAt(const Size& size) {
    // A detached target only remembers its size; attaching binds the framebuffer at it.
    if (m_viewpointRenderList == nullptr) {
        return;
    }
    const RED::State state = zavovi::ResourceManager::state();
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    // List and framebuffer take the same width and height, so that the texture covers the whole
    // picture.
    ZAVOVI_VERIFY(m_viewpointRenderList->SetSize(width, height, state));
    if (m_framebuffer) {
        ZAVOVI_VERIFY(m_framebuffer->SetRenderImage(m_viewpointRenderList, width, height, 0, 0,
                                                    RED::TGT_TEX_2D, state));
    }
}

RenderTargetImpl::Size RenderTargetImpl::size() const {
    return m_size;
}

std::uint32_t RenderTargetImpl::textureHandle() const {
    if (!m_framebuffer) {
        return 0;
    }
    // Starts at 0, the answer for no texture, in case the kit call leaves it unwritten.
    unsigned int handle = 0;
    ZAVOVI_VERIFY(m_framebuffer->As<RED::IImage>()->GetOpenGLInfo(handle));
    return handle;
}

std::uint64_t RenderTargetImpl::picturesDrawn() const {
    return m_zavovi.picturesDrawn();
}

bool RenderTargetImpl::pictureUnderWay() const {
    return m_zavovi.pictureUnderWay();
}

bool RenderTargetImpl::attach(RED::IWindow* window) {
    m_window = window;
    if (!m_framebuffer) {
        return false;
    }
    const RED::State state = zavovi::ResourceManager::state();
    return ZAVOVI_VERIFY(m_framebuffer->SetRenderImage(m_viewpointRenderList, static_cast<int>(m_size.x),
                                                       static_cast<int>(m_size.y), 0, 0, RED::TGT_TEX_2D,
                                                       state));
}

zavovi::ImagePtr RenderTargetImpl::readImage(bool alpha) const {
    if (!m_framebuffer) {
        return {};
    }
    // The picture lives in the graphics memory; its pixels must be fetched before the conversion
    // below can copy them into an image of its own.
    ZAVOVI_VERIFY(m_framebuffer->GetPixels(zavovi::ResourceManager::state()));
    zavovi::ImagePtr image = zavovi::createImage2D();
    if (!image) {
        return image;
    }
    const RED::FORMAT format = alpha ? RED::FMT_RGBA : RED::FMT_RGB;
    ZAVOVI_VERIFY(RED::ImageTools::ConvertFormat(image, m_framebuffer, true, format));
    return image;
}

bool RenderTargetImpl::contains(std::uint32_t x, std::uint32_t y) const {
    // At 100 by 100 the valid pixels run from 0 to 99. kitRow relies on this check: y = 99 gives
    // row 0, while y = 100 would wrap around in its unsigned subtraction.
    return x < m_size.x && y < m_size.y;
}

void RenderTargetImpl::detachViewpoint(RED::IWindow* window, RED::IViewpoint* viewpoint,
                                       RED::ITransformShape* root) {
    if (m_viewpointRenderList != nullptr && viewpoint != nullptr) {
        const RED::State state = zavovi::ResourceManager::state();
        // Taken apart from the inside out: the root leaves the viewpoint, the viewpoint leaves the
        // list, and the list, now without it, is deleted.
        ZAVOVI_VERIFY(viewpoint->RemoveShape(root, state));
        ZAVOVI_VERIFY(m_viewpointRenderList->RemoveViewpoint(viewpoint, state));
        zavovi::deleteVRL(window, m_viewpointRenderList);
    }
    // Cleared even when there was nothing to take apart. m_size stays, so attaching again starts
    // at the last size.
    m_viewpointRenderList = nullptr;
    m_window = nullptr;
}

} // namespace quorin::dawn
