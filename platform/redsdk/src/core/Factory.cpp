/*
 * Creates and deletes kit objects by class number or pointer, leaving their ownership to the
 * Registry. Each call passes the frame gate first, so it may wait while a frame is drawn in the
 * background. Creation puts the new object in the registry and returns a plain pointer, which
 * stays valid until DeleteInstance or another owner destroys the object.
 */
#include "RED/Factory.h"

#include "core/Errors.h"
#include "core/FrameGate.h"
#include "core/Registry.h"
#include "core/ResourceManagerImpl.h"
#include "scene/LightShapeImpl.h"
#include "scene/LineShapeImpl.h"
#include "scene/MeshShapeImpl.h"
#include "scene/TransformShapeImpl.h"
#include "scene/ViewpointImpl.h"
#include "window/ViewpointRenderListImpl.h"
#include "window/WindowImpl.h"

namespace RED {

using detail::Registry;

Object* Factory::CreateInstance(unsigned int classID) {
    RED_KIT_ENTRY();
    Registry& registry = Registry::instance();
    switch (classID) {
    case CID_TransformShape:
        return static_cast<IShape*>(registry.make<detail::TransformShapeImpl>());
    case CID_MeshShape:
        return static_cast<IShape*>(registry.make<detail::MeshShapeImpl>());
    case CID_LineShape:
        return static_cast<IShape*>(registry.make<detail::LineShapeImpl>());
    case CID_LightShape:
        return static_cast<IShape*>(registry.make<detail::LightShapeImpl>());
    case CID_Viewpoint:
        return static_cast<IViewpoint*>(registry.make<detail::ViewpointImpl>());
    case CID_ResourceManager:
        // The one shared instance is returned on every request; nothing is created.
        return &detail::ResourceManagerImpl::instance();
    default:
        detail::fail(RED_BAD_PARAM, "Factory::CreateInstance: unknown class " + std::to_string(classID));
        return nullptr;
    }
}

RED_RC Factory::DeleteInstance(ObjectRef object, const State&) {
    RED_KIT_ENTRY();
    Object* raw = object.get();
    // The registry is asked before the dynamic_cast below, because casting a pointer to a
    // destroyed object is undefined behaviour. The lookup itself only compares addresses.
    if (!raw || !Registry::instance().contains(raw)) {
        return detail::fail(RED_INVALID_OBJECT, "Factory::DeleteInstance: not a live kit object");
    }
    if (raw == &detail::ResourceManagerImpl::instance()) {
        return detail::fail(RED_BAD_PARAM,
                            "Factory::DeleteInstance: the resource manager lives as long as the kit");
    }
    // A render list that belongs to a window is deleted through that window and not directly here.
    // A list without a window falls through to the plain destruction below.
    if (auto* list = dynamic_cast<detail::ViewpointRenderListImpl*>(raw)) {
        if (detail::WindowImpl* window = list->window()) {
            return window->DeleteVRL(object, State());
        }
    }
    Registry::instance().destroy(raw);
    return RED_OK;
}

Object* Factory::CreateREDWindow(void* nativeWindow, int width, int height, const WindowRenderInfo& info,
                                 RED_RC& rc) {
    RED_KIT_ENTRY();
    return detail::WindowImpl::create(nativeWindow, width, height, info, rc);
}

std::size_t Factory::GetLiveObjectsCount() {
    RED_KIT_ENTRY();
    // Counts everything the registry owns, however it was created.
    return Registry::instance().size();
}

} // namespace RED
