#pragma once

#include "api/Asset.h"

#include <glm/vec2.hpp>

namespace quorin::dawn {

// The handle of an orthographic camera, such as one of the six cameras of the auxiliary view.
// Each setter is one undoable edit (a direct write for a system-level camera); the stored value
// is kept within bounds, so a value that differs only beyond them changes nothing. A handle
// whose entity is gone or is not an orthographic camera reads a new camera's values and
// changes nothing.
class OrthoCamera : public Asset {
public:
    using Asset::Asset;

    // The extent of the view, kept within [1, 1000] on each axis; the auxiliary view zooms with
    // it.
    [[nodiscard]] glm::vec2 size() const;
    bool setSize(const glm::vec2& size);

    // The near and far depth of the view, kept to 0 <= near <= far <= 1000.
    [[nodiscard]] glm::vec2 clipRange() const;
    bool setClipRange(const glm::vec2& clipRange);
};

} // namespace quorin::dawn
