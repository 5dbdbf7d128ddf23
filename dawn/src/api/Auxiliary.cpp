/*
 * Forwards the auxiliary view's operations to the document functions, after checking that the
 * handle has a document. The handle's own entity is not consulted.
 */
#include "api/Auxiliary.h"

#include "document/ArchetypeType.h"
#include "document/Auxiliary.h"
#include "document/Document.h"
#include "document/Registry.h"

namespace quorin::dawn {

OrthoCamera Auxiliary::camera(Camera camera) const {
    if (document() == nullptr) {
        return {};
    }
    const entt::entity entity = auxiliaryCamera(*document(), camera);
    // An entity of another kind would make a handle whose type lies, so it becomes a handle of no
    // entity.
    if (archetypeType(registryOf(*document()), entity) != Type::OrthoCamera) {
        return {};
    }
    // Names the orthographic camera's entity, not this handle's.
    return {entity, document()};
}

Auxiliary::Camera Auxiliary::currentCamera() const {
    if (document() == nullptr) {
        return Camera::Top;
    }
    return auxiliaryCurrentCamera(*document());
}

bool Auxiliary::setCurrentCamera(Camera camera) {
    if (document() == nullptr) {
        return false;
    }
    return setAuxiliaryCurrentCamera(*document(), camera);
}

std::string Auxiliary::cameraToString(Camera camera) {
    return auxiliaryCameraToString(camera);
}

Auxiliary::Camera Auxiliary::cameraFromString(std::string_view name) {
    return auxiliaryCameraFromString(name);
}

} // namespace quorin::dawn
