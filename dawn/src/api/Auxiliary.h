#pragma once

#include "api/Archetype.h"
#include "api/OrthoCamera.h"
#include "document/EntityEnums.h"

#include <string>
#include <string_view>

namespace quorin::dawn {

// The handle of the auxiliary view: its six orthographic cameras and the one on show. Its
// operations are the document's (a document has one auxiliary view, made with its cameras on
// first use), whatever entity the handle names. Choosing the camera on show is not an edit of
// the project: it is not undone and does not mark the document modified.
class Auxiliary : public Archetype {
public:
    using Camera = AuxiliaryCamera;

    using Archetype::Archetype;

    // The handle of the orthographic camera of `camera`; a handle of no entity for a value that
    // names no view, or without a document.
    [[nodiscard]] OrthoCamera camera(Camera camera) const;

    // The camera on show; the top view before any choice, and without a document.
    [[nodiscard]] Camera currentCamera() const;
    // Shows another camera and tells the auxiliary observers. False when it is already shown,
    // names no view, or the handle has no document.
    bool setCurrentCamera(Camera camera);

    // The stored name of a camera ("Font" for the front view); "Count" for a value without one.
    [[nodiscard]] static std::string cameraToString(Camera camera);
    // The camera of a stored name; any other text, "Count" included, gives the front view.
    [[nodiscard]] static Camera cameraFromString(std::string_view name);
};

} // namespace quorin::dawn
