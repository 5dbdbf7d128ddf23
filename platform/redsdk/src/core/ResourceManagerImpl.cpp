/*
 * Creates and deletes images and materials through the Registry, and advances the transaction
 * number behind GetState. New objects come from Registry::make and leave as Object pointers; the
 * delete methods look a handle up in the registry before destroying it. A rejected handle goes
 * through fail with RED_INVALID_OBJECT.
 */
#include "core/ResourceManagerImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"
#include "core/Registry.h"
#include "image/Image2DImpl.h"
#include "image/ImageCubeImpl.h"
#include "material/MaterialImpl.h"

namespace RED::detail {

ResourceManagerImpl& ResourceManagerImpl::instance() {
    // Initialisation of a local static runs once even when several threads arrive together, so a
    // second manager is not made here.
    static ResourceManagerImpl* manager = Registry::instance().make<ResourceManagerImpl>();
    return *manager;
}

RED_RC ResourceManagerImpl::ReleaseFrameResources() {
    RED_KIT_ENTRY();
    return RED_OK;
}

RED_RC ResourceManagerImpl::EndState() {
    RED_KIT_ENTRY();
    ++m_transaction;
    // An increment that lands on State::READ_ONLY restarts the count at 1, so an ordinary
    // transaction is not taken for the read-only state.
    if (m_transaction == State::READ_ONLY) {
        m_transaction = 1;
    }
    return RED_OK;
}

RED_RC ResourceManagerImpl::ResetTracing() {
    RED_KIT_ENTRY();
    return RED_OK;
}

RED_RC ResourceManagerImpl::CreateImage2D(Object*& image, const State&) {
    RED_KIT_ENTRY();
    // Going through IImage2D fixes which base the Object pointer is taken from.
    image = static_cast<IImage2D*>(Registry::instance().make<Image2DImpl>());
    return RED_OK;
}

RED_RC ResourceManagerImpl::CreateImageCube(Object*& image, const State&) {
    RED_KIT_ENTRY();
    image = static_cast<IImageCube*>(Registry::instance().make<ImageCubeImpl>());
    return RED_OK;
}

RED_RC ResourceManagerImpl::CreateMaterial(Object*& material, const State&) {
    RED_KIT_ENTRY();
    material = static_cast<IMaterial*>(Registry::instance().make<MaterialImpl>());
    return RED_OK;
}

RED_RC ResourceManagerImpl::DeleteImage(ObjectRef image, const State&) {
    RED_KIT_ENTRY();
    Object* object = image.get();
    // The order matters: As is called on the object itself, so the registry must first confirm
    // that the pointer is still live.
    if (!object || !Registry::instance().contains(object) || !object->As<IImage>()) {
        return fail(RED_INVALID_OBJECT, "IResourceManager::DeleteImage: not a live image");
    }
    Registry::instance().destroy(object);
    return RED_OK;
}

RED_RC ResourceManagerImpl::DeleteMaterial(ObjectRef material, const State&) {
    RED_KIT_ENTRY();
    Object* object = material.get();
    if (!object || !Registry::instance().contains(object) || !object->As<IMaterial>()) {
        return fail(RED_INVALID_OBJECT, "IResourceManager::DeleteMaterial: not a live material");
    }
    Registry::instance().destroy(object);
    return RED_OK;
}

RED_RC ResourceManagerImpl::SetErrorCallback(ERROR_CALLBACK callback, void* userData) {
    RED_KIT_ENTRY();
    setErrorCallback(callback, userData);
    return RED_OK;
}

Object* ResourceManagerImpl::GetMaterialController(ObjectRef material) {
    RED_KIT_ENTRY();
    auto* impl = dynamic_cast<MaterialImpl*>(material.get());
    if (!impl || !Registry::instance().contains(material.get())) {
        // The return type carries no code, so the caller sees only null and the reason goes to
        // fail.
        fail(RED_INVALID_OBJECT, "IResourceManager::GetMaterialController: not a live material");
        return nullptr;
    }
    return impl->controller();
}

} // namespace RED::detail
