/*
 * Reaches the kit's resource manager and deletes live kit objects by the route their kind needs.
 */
#include "KitAccess.h"

#include "RED/Factory.h"
#include "RED/IImage.h"
#include "RED/IMaterial.h"

namespace ART::detail {

RED::IResourceManager& resources() {
    return *RED::Factory::CreateInstance(RED::CID_ResourceManager)->As<RED::IResourceManager>();
}

RED::State kitState() {
    return resources().GetState();
}

void deleteKitObject(RED::Object* object) {
    // Null and already deleted objects end here, before As reads the object, so owners may pass
    // whatever their handle returns.
    if (!isLive(object)) {
        return;
    }
    if (object->As<RED::IImage>()) {
        resources().DeleteImage(object, kitState());
    } else if (object->As<RED::IMaterial>()) {
        resources().DeleteMaterial(object, kitState());
    } else {
        RED::Factory::DeleteInstance(object, kitState());
    }
}

} // namespace ART::detail
