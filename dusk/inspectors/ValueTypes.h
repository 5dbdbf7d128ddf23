#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <QMetaType>

namespace quorin::dusk {

// Registers the vector types that the value editors' signals carry, so that queued connections
// and signal recorders can hold them. Every editor calls it when built; later calls cost nothing.
void registerValueMetaTypes();

} // namespace quorin::dusk

Q_DECLARE_METATYPE(glm::vec2)
Q_DECLARE_METATYPE(glm::vec3)
Q_DECLARE_METATYPE(glm::bvec2)
Q_DECLARE_METATYPE(glm::bvec3)
