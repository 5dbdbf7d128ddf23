#pragma once

#include <entt/entity/entity.hpp>

#include <glm/vec3.hpp>

namespace quorin::dawn {
class DocumentImpl;
}

namespace quorin::test {

// An instance, at the origin and outside any group, of a new object definition whose mesh's box
// spans `extent` from the origin.
entt::entity placePart(dawn::DocumentImpl& document, const glm::vec3& extent);

} // namespace quorin::test
