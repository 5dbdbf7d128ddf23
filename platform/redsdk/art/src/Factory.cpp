/*
 * Maps a class number to one of the kit's three singletons, which the caller receives as a plain
 * object and does not own; an unknown number is reported through fail() and gives null.
 */
#include "ART/Factory.h"

#include "AssetManagerImpl.h"
#include "KitAccess.h"
#include "ObserverImpl.h"
#include "WorldImpl.h"
#include "core/FrameGate.h"

#include <string>

namespace ART {

RED::Object* Factory::CreateInstance(unsigned int classID) {
    RED_KIT_ENTRY();
    switch (classID) {
    case CID_AssetManager:
        return static_cast<IAssetManager*>(&detail::AssetManagerImpl::instance());
    case CID_Observer:
        return static_cast<IObserver*>(&detail::ObserverImpl::instance());
    case CID_World:
        return static_cast<IWorld*>(&detail::WorldImpl::instance());
    default:
        detail::fail(RED_BAD_PARAM, "ART::Factory::CreateInstance: unknown class " + std::to_string(classID));
        return nullptr;
    }
}

} // namespace ART
