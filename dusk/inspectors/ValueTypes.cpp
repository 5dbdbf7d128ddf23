/*
 * Registers glm vectors under names by which Qt finds queued arguments; a function-local static
 * runs this once per process.
 */
#include "dusk/inspectors/ValueTypes.h"

namespace quorin::dusk {

void registerValueMetaTypes() {
    static const bool registered = [] {
        qRegisterMetaType<glm::vec2>("glm::vec2");
        qRegisterMetaType<glm::vec3>("glm::vec3");
        qRegisterMetaType<glm::bvec2>("glm::bvec2");
        qRegisterMetaType<glm::bvec3>("glm::bvec3");
        return true;
    }();
    (void)registered;
}

} // namespace quorin::dusk
