/*
 * Reads and changes an orthographic camera's view size and depth range. Getters fall back to a
 * default component, while setters test for the component first, so a foreign or dead entity never
 * reaches the edit.
 */
#include "api/OrthoCamera.h"

#include "api/ArchetypeAccess.h"
#include "document/Edits.h"
#include "document/components/Components.h"

namespace quorin::dawn {

glm::vec2 OrthoCamera::size() const {
    const auto* data = component<OrthoCameraDataComponent>();
    return data != nullptr ? data->size : OrthoCameraDataComponent{}.size;
}

bool OrthoCamera::setSize(const glm::vec2& size) {
    if (!holds<OrthoCameraDataComponent>() || this->size() == size) {
        return false;
    }
    // Bounds are left to the edit: with 1000 stored, a request for 2000 passes the comparison
    // above.
    return editOrthoCameraSize(*document(), entity(), size);
}

glm::vec2 OrthoCamera::clipRange() const {
    const auto* data = component<OrthoCameraDataComponent>();
    return data != nullptr ? data->clipRange : OrthoCameraDataComponent{}.clipRange;
}

bool OrthoCamera::setClipRange(const glm::vec2& clipRange) {
    if (!holds<OrthoCameraDataComponent>() || this->clipRange() == clipRange) {
        return false;
    }
    return editOrthoCameraClipRange(*document(), entity(), clipRange);
}

} // namespace quorin::dawn
