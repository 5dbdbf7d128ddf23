#pragma once

#include "api/BoundingBox3.h"
#include "api/Instance.h"
#include "api/ObjectDefinition.h"

#include <optional>

namespace quorin::dawn {

// The handle of an object instance, which places an object definition in the scene graph.
class ObjectInstance : public Instance {
public:
    using Instance::Instance;

    // The definition the instance places; empty when it has none or the entity it names is not
    // an object definition.
    [[nodiscard]] std::optional<ObjectDefinition> definition() const;

    // The instance's box in world space: its definition's box carried through the instance's
    // world matrix. Empty without a definition or a mesh with bounds.
    [[nodiscard]] std::optional<BoundingBox3> boundingBox() const;
};

} // namespace quorin::dawn
