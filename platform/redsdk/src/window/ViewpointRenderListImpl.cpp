/*
 * Holds the settings of one render list: size, clearing, antialiasing, viewpoints, background and
 * the image it is bound to. Nothing is drawn here; the setters check and store, and the frame code
 * reads the values through the accessors. A setter that refuses its input does so before it
 * changes a member. Viewpoints are held by handle and filtered at each reading, so the count and
 * the indices given to the program refer to live ones.
 */
#include "window/ViewpointRenderListImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"
#include "image/Image2DImpl.h"
#include "image/ImageCubeImpl.h"
#include "scene/ViewpointImpl.h"

#include <algorithm>

namespace RED::detail {

namespace {
// Both ends are included: 1 and 16384 pass, 0 and 16385 do not.
bool validSize(int width, int height) {
    return width > 0 && height > 0 && width <= 16384 && height <= 16384;
}
} // namespace

ViewpointRenderListImpl::ViewpointRenderListImpl(WindowImpl* window, int width, int height, FORMAT format,
                                                 bool offscreen)
    : m_window(window), m_width(width), m_height(height), m_format(format), m_offscreen(offscreen) {}

// The two images are treated differently: the bound 2D image only loses its link to this list,
// while the background cube belongs to the list and is destroyed with it.
ViewpointRenderListImpl::~ViewpointRenderListImpl() {
    if (Image2DImpl* image = m_image.get()) {
        image->unbindRenderList();
    }
    if (ImageCubeImpl* cube = m_backgroundCube.get()) {
        Registry::instance().destroy(cube);
    }
}

RED_RC ViewpointRenderListImpl::SetSize(int width, int height, const State&) {
    RED_KIT_ENTRY();
    if (!validSize(width, height)) {
        return fail(RED_BAD_PARAM, "IViewpointRenderList::SetSize: bad size");
    }
    m_width = width;
    m_height = height;
    return RED_OK;
}

RED_RC ViewpointRenderListImpl::GetSize(int& width, int& height) const {
    RED_KIT_ENTRY();
    width = m_width;
    height = m_height;
    return RED_OK;
}

RED_RC ViewpointRenderListImpl::SetMustClear(bool clear, const State&) {
    RED_KIT_ENTRY();
    m_mustClear = clear;
    return RED_OK;
}

RED_RC ViewpointRenderListImpl::SetClearColor(const Color& color, const State&) {
    RED_KIT_ENTRY();
    m_clearColor = color;
    return RED_OK;
}

// Builds a new vector on each call and leaves handles of dead viewpoints in m_viewpoints, so a
// position in the result may differ from the position in the member.
std::vector<ViewpointImpl*> ViewpointRenderListImpl::viewpoints() const {
    std::vector<ViewpointImpl*> live;
    for (const Handle<ViewpointImpl>& handle : m_viewpoints) {
        if (ViewpointImpl* viewpoint = handle.get()) {
            live.push_back(viewpoint);
        }
    }
    return live;
}

RED_RC ViewpointRenderListImpl::InsertViewpoint(ObjectRef viewpoint, const State&) {
    RED_KIT_ENTRY();
    auto* impl = dynamic_cast<ViewpointImpl*>(viewpoint.get());
    if (!impl || !Registry::instance().contains(viewpoint.get())) {
        return fail(RED_INVALID_OBJECT, "IViewpointRenderList::InsertViewpoint: not a live viewpoint");
    }
    const auto present = std::find_if(m_viewpoints.begin(), m_viewpoints.end(),
                                      [impl](const Handle<ViewpointImpl>& h) { return h.get() == impl; });
    // A viewpoint is held once. Inserting it again keeps its place in the drawing order; to move
    // it to the end, remove it first.
    if (present != m_viewpoints.end()) {
        return RED_NOTHING_CHANGED;
    }
    m_viewpoints.emplace_back(impl);
    return RED_OK;
}

RED_RC ViewpointRenderListImpl::RemoveViewpoint(ObjectRef viewpoint, const State&) {
    RED_KIT_ENTRY();
    const auto found =
        std::find_if(m_viewpoints.begin(), m_viewpoints.end(), [&](const Handle<ViewpointImpl>& h) {
            // The cast goes through IViewpoint to reach the same Object base that GetViewpoint
            // hands out. Handles whose viewpoint is gone are passed over.
            return h.get() && static_cast<Object*>(static_cast<IViewpoint*>(h.get())) == viewpoint.get();
        });
    if (!viewpoint || found == m_viewpoints.end()) {
        return fail(RED_NOT_FOUND, "IViewpointRenderList::RemoveViewpoint: not a viewpoint of this list");
    }
    m_viewpoints.erase(found);
    return RED_OK;
}

RED_RC ViewpointRenderListImpl::GetViewpointsCount(int& count) const {
    RED_KIT_ENTRY();
    count = int(viewpoints().size());
    return RED_OK;
}

RED_RC ViewpointRenderListImpl::GetViewpoint(Object*& viewpoint, int index) const {
    RED_KIT_ENTRY();
    // The index counts live viewpoints: after three inserts and the destruction of the first,
    // index 0 gives the second and index 2 is out of range.
    const std::vector<ViewpointImpl*> live = viewpoints();
    if (index < 0 || index >= int(live.size())) {
        viewpoint = nullptr;
        return fail(RED_BAD_PARAM, "IViewpointRenderList::GetViewpoint: index out of range");
    }
    viewpoint = static_cast<IViewpoint*>(live[index]);
    return RED_OK;
}

RED_RC ViewpointRenderListImpl::SetSoftAntiAlias(int n, const State&) {
    RED_KIT_ENTRY();
    if (n < 1 || n > 16) {
        return fail(RED_BAD_PARAM, "IViewpointRenderList::SetSoftAntiAlias: 1 to 16");
    }
    m_softAntiAlias = n;
    return RED_OK;
}

RED_RC ViewpointRenderListImpl::SetHardAntiAlias(int samples, const State&) {
    RED_KIT_ENTRY();
    if (samples < 0 || samples > 16) {
        return fail(RED_BAD_PARAM, "IViewpointRenderList::SetHardAntiAlias: 0 to 16 samples");
    }
    m_hardAntiAlias = samples;
    return RED_OK;
}

RED_RC ViewpointRenderListImpl::SetBackgroundImages(ObjectRef cubeImage, const Matrix& cubeMatrix,
                                                    ObjectRef image2D, const Matrix&, bool visible,
                                                    double cubeIntensity, double, const State&) {
    RED_KIT_ENTRY();
    auto* cube = dynamic_cast<ImageCubeImpl*>(cubeImage.get());
    // An empty cube reference is accepted and leaves the list without a background cube. A
    // reference to something that is not a cube, or is not registered, is refused while the old
    // background still stands.
    if ((cubeImage && (!cube || !Registry::instance().contains(cubeImage.get()))) ||
        (image2D && !Registry::instance().contains(image2D.get()))) {
        return fail(RED_INVALID_OBJECT, "IViewpointRenderList::SetBackgroundImages: not live images");
    }
    // The list owns its cube, so a replaced one is destroyed here. The comparison spares a cube
    // that is passed again, which allows its matrix, visibility or intensity to be changed alone.
    if (ImageCubeImpl* previous = m_backgroundCube.get(); previous && previous != cube) {
        Registry::instance().destroy(previous);
    }
    m_backgroundCube = Handle<ImageCubeImpl>(cube);
    m_backgroundMatrix = cubeMatrix;
    m_backgroundVisible = visible;
    m_backgroundIntensity = cubeIntensity;
    return RED_OK;
}

// A list has at most one bound image; the one it replaces is told first, so that it does not keep
// a link to a list that no longer knows it.
void ViewpointRenderListImpl::bindImage(Image2DImpl* image) {
    if (Image2DImpl* previous = m_image.get(); previous && previous != image) {
        previous->unbindRenderList();
    }
    m_image = Handle<Image2DImpl>(image);
}

void ViewpointRenderListImpl::unbindImage(const Image2DImpl* image) {
    // Only the image bound at present may undo the link; a call from one already replaced leaves
    // the new binding alone.
    if (m_image.raw() == image) {
        m_image.reset();
    }
}

} // namespace RED::detail
