#pragma once

// What the world module uses of the kit's inside: failure reporting, the table of live objects
// and the resource manager's current transaction.

#include "RED/IResourceManager.h"
#include "core/Errors.h"
#include "core/Registry.h"

namespace ART::detail {

using RED::detail::fail;
using RED::detail::Handle;
using RED::detail::Registry;

// The kit's resource manager and its current transaction state.
[[nodiscard]] RED::IResourceManager& resources();
[[nodiscard]] RED::State kitState();

// True when object is a live kit object.
[[nodiscard]] inline bool isLive(const RED::Object* object) {
    return object && Registry::instance().contains(object);
}

// Deletes a kit object made by the factory or by the resource manager, when it is still alive.
void deleteKitObject(RED::Object* object);

} // namespace ART::detail
