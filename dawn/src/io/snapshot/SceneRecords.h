#pragma once

// The snapshot records of the scene graph and of what entities link to: hierarchy, placements,
// links, object definitions, meshes, lights and visibility configurations.

#include "document/components/SceneComponents.h"
#include "document/components/SharedComponents.h"
#include "io/snapshot/ValueEncodings.h"

namespace quorin::dawn {

class TargetedTransform;
class Transform;

// Version word, the bare parent, the bare children in their order.
void writeRecord(OutputArchive& out, const RelationshipComponent& relationship);
void readRecord(InputArchive& in, RelationshipComponent& relationship);

// The local values only; reading recomputes the rest as for a transform without a parent.
void writeRecord(OutputArchive& out, const Transform& transform);
void readRecord(InputArchive& in, Transform& transform);

// Version word, the transform part, the target distance.
void writeRecord(OutputArchive& out, const TargetedTransform& transform);
void readRecord(InputArchive& in, TargetedTransform& transform);

// An entity link to the target.
template <typename Kind> void writeRecord(OutputArchive& out, const LinkComponent<Kind>& link) {
    writeEntityLink(out, link.target);
}

template <typename Kind> void readRecord(InputArchive& in, LinkComponent<Kind>& link) {
    readEntityLink(in, link.target);
}

// Version word, the mesh link, the material links (u64 count, then one entity link per slot),
// the slot names.
void writeRecord(OutputArchive& out, const ObjectDefinitionDataComponent& definition);
void readRecord(InputArchive& in, ObjectDefinitionDataComponent& definition);

// Version word, the texture coordinates by part, the bounding box.
void writeRecord(OutputArchive& out, const MeshDataComponent& mesh);
void readRecord(InputArchive& in, MeshDataComponent& mesh);

// Version word, enabled, colour, intensity, angle, fall-off.
void writeRecord(OutputArchive& out, const LightDefinitionDataComponent& light);
void readRecord(InputArchive& in, LightDefinitionDataComponent& light);

// Version word, target distance.
void writeRecord(OutputArchive& out, const LightInstanceDataComponent& light);
void readRecord(InputArchive& in, LightInstanceDataComponent& light);

// Version word, the bare hidden entities in their order.
void writeRecord(OutputArchive& out, const VisibilityConfigDataComponent& configuration);
void readRecord(InputArchive& in, VisibilityConfigDataComponent& configuration);

} // namespace quorin::dawn
