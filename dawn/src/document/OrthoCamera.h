#pragma once

// Orthographic cameras, such as the six views of the auxiliary view: a targeted transform, the
// extent of the view and its depth range.
//
// The getters expect an orthographic camera; the entity handles make sure of that before
// calling.

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>

namespace quorin::dawn {

class Document;

// The extent of a view is kept within [1, 1000] on each axis; the depth range within [0, 1000].
inline constexpr float kMinOrthoCameraSize = 1.0f;
inline constexpr float kMaxOrthoCameraSize = 1000.0f;
inline constexpr float kMaxOrthoCameraDepth = 1000.0f;

// A new orthographic camera named "Ortho camera" (every one has that name), standing at
// (5, 5, 5) and looking at (0, 5, 1), of size (10, 10) and depth range (0, 20).
entt::entity createOrthoCamera(Document& document, ArchetypeLevel level);

[[nodiscard]] glm::vec2 orthoCameraSize(const Document& document, entt::entity entity);
// Near and far depth.
[[nodiscard]] glm::vec2 orthoCameraClipRange(const Document& document, entt::entity entity);

// Guarded writes that tell the OrthoCameraObservers; the value is clamped first, and a value
// that is unchanged once clamped changes nothing. Each axis of the size is clamped to
// [kMinOrthoCameraSize, kMaxOrthoCameraSize]. The depth range keeps 0 <= near <= far <=
// kMaxOrthoCameraDepth: the far depth is capped, the near depth brought within [0, far], and the
// far depth raised to the near one. A component that is not a number refuses the write.
bool setOrthoCameraSize(Document& document, entt::entity entity, glm::vec2 size);
bool setOrthoCameraClipRange(Document& document, entt::entity entity, glm::vec2 clipRange);

} // namespace quorin::dawn
