#pragma once

// Picks answered from the program's own copy of the scene, without the kit. The kit answers a
// pick only between two pictures: while the world draws one on the kit's thread every call
// waits for its end, seconds on a large site. The view's hand (a click, a wheel notch, a drop,
// an object dragged) is answered here instead, from the same triangles the world was given.

#include "render/PickResult.h"
#include "render/RenderTarget.h"

#include "entt/entt.hpp"

#include <memory>
#include <optional>

namespace RED {
class Matrix;
} // namespace RED

namespace quorin::dawn {

class Document;
class MeshAsset;
class ZavoviManager;

// The triangles the world shows for a definition: its mesh's asset, when the definition and the
// mesh are live and have their assets; else null.
[[nodiscard]] std::shared_ptr<MeshAsset> definitionMeshAsset(Document& document, entt::entity definition);

// What the world's pick answers for `ray` (document space), cast through the triangles of every
// object instance and ground the world shows, the scene-graph subtree of `ignored` left out: the
// nearest hit with its instance, definition, material and slot, and the hit triangle's normal
// turned against the ray. Without a hit, the world's ground plane (z = 0 of the planet, which
// `origin` places the document in) as the world's pick falls back to, normal up; else nothing.
[[nodiscard]] std::optional<PickResult> pickScene(Document& document, const ZavoviManager& zavovi,
                                                  const RED::Matrix& origin, const ViewRay& ray,
                                                  entt::entity ignored);

} // namespace quorin::dawn
