/*
 * Maps scene components, such as hierarchy, transforms, object definitions, meshes and lights, to
 * snapshot bytes and back. A reader repeats its writer's calls in the same order, as the data does
 * not say which field comes next. Apart from the plain transform, which is handed to its helper
 * whole, the records open with a version word, and a reader that does not accept it leaves the
 * component unchanged.
 */
#include "io/snapshot/SceneRecords.h"

#include "api/Transform.h"

namespace quorin::dawn {

void writeRecord(OutputArchive& out, const RelationshipComponent& relationship) {
    writeVersion(out);
    writeEntityId(out, relationship.parent);
    writeEntityList(out, relationship.children);
}

void readRecord(InputArchive& in, RelationshipComponent& relationship) {
    if (!readVersion(in)) {
        return;
    }
    readEntityId(in, relationship.parent);
    readEntityList(in, relationship.children);
}

void writeRecord(OutputArchive& out, const Transform& transform) {
    writeTransform(out, transform);
}

void readRecord(InputArchive& in, Transform& transform) {
    readTransform(in, transform);
}

void writeRecord(OutputArchive& out, const TargetedTransform& transform) {
    writeVersion(out);
    writeTransform(out, transform);
    // The width written follows the getter's return type, while the reader asks for a float by
    // name, so the two types have to stay equal.
    out.write(transform.targetDistance());
}

void readRecord(InputArchive& in, TargetedTransform& transform) {
    if (!readVersion(in)) {
        return;
    }
    readTransform(in, transform);
    transform.setTargetDistance(in.read<float>());
    // Comes last, once both the transform and the target distance hold their new values.
    transform.updateMatrix();
}

void writeRecord(OutputArchive& out, const ObjectDefinitionDataComponent& definition) {
    writeVersion(out);
    writeEntityLink(out, definition.mesh);
    // Materials and slot names are separate lists, and nothing here checks that their lengths
    // agree.
    writeEntityLinkList(out, definition.materials);
    writeStringList(out, definition.slotNames);
}

void readRecord(InputArchive& in, ObjectDefinitionDataComponent& definition) {
    if (!readVersion(in)) {
        return;
    }
    readEntityLink(in, definition.mesh);
    readEntityLinkList(in, definition.materials);
    readStringList(in, definition.slotNames);
}

void writeRecord(OutputArchive& out, const MeshDataComponent& mesh) {
    writeVersion(out);
    writeUvMap(out, mesh.uvSets);
    writeBoundingBox(out, mesh.boundingBox);
}

void readRecord(InputArchive& in, MeshDataComponent& mesh) {
    if (!readVersion(in)) {
        return;
    }
    readUvMap(in, mesh.uvSets);
    readBoundingBox(in, mesh.boundingBox);
}

void writeRecord(OutputArchive& out, const LightDefinitionDataComponent& light) {
    writeVersion(out);
    // The archive's number template excludes bool, so the flag goes through its one-byte form.
    out.writeBool(light.enabled);
    writeVec3(out, light.color);
    out.write(light.intensity);
    out.write(light.angle);
    out.write(light.falloff);
}

void readRecord(InputArchive& in, LightDefinitionDataComponent& light) {
    if (!readVersion(in)) {
        return;
    }
    light.enabled = in.readBool();
    readVec3(in, light.color);
    // These reads take their width from the field's type, so changing a field's type changes the
    // layout of the record.
    in.read(light.intensity);
    in.read(light.angle);
    in.read(light.falloff);
}

void writeRecord(OutputArchive& out, const LightInstanceDataComponent& light) {
    writeVersion(out);
    out.write(light.targetDistance);
}

void readRecord(InputArchive& in, LightInstanceDataComponent& light) {
    if (readVersion(in)) {
        in.read(light.targetDistance);
    }
}

void writeRecord(OutputArchive& out, const VisibilityConfigDataComponent& configuration) {
    writeVersion(out);
    writeEntityList(out, configuration.hiddenEntities);
}

void readRecord(InputArchive& in, VisibilityConfigDataComponent& configuration) {
    // A version that is not accepted leaves the hidden entities as they were, not emptied.
    if (readVersion(in)) {
        readEntityList(in, configuration.hiddenEntities);
    }
}

} // namespace quorin::dawn
