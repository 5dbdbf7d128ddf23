#pragma once

namespace quorin::dusk {

// Registers the compiled-in icons of the browsers and the store (dusk/resources/icons.qrc).
// Linked from a static library, the bundle's registration would be dropped with its unused
// object; calling this keeps it. Safe to call any number of times.
void initIconResources();

} // namespace quorin::dusk
