#pragma once

#include "ART/Types.h"
#include "RED/Object.h"

namespace ART {

// Gives the singletons of the world module: the asset manager, the observer and the world.
// Every request for a class answers the same instance; it lives as long as the program and is
// never deleted (RED::Factory::DeleteInstance answers RED_INVALID_OBJECT for it).
class Factory {
public:
    // The singleton of the class, or null for an unknown identifier.
    static RED::Object* CreateInstance(unsigned int classID);
};

} // namespace ART
