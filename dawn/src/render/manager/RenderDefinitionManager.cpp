/*
 * Clones one part of a mesh into a new kit shape that points at the reference's arrays instead of
 * copying them. `copyShape` picks the mesh or the line path by the reference's kit type. The clone
 * has its own identity, so each definition can put its own material on it, but its data stays
 * valid only while the reference shape lives.
 */
#include "render/manager/RenderDefinitionManager.h"

#include "RED/ILineShape.h"
#include "RED/IMeshShape.h"

namespace quorin::dawn {

namespace {

// Shares one channel of the reference mesh with the clone; false when the reference has none.
bool shareChannel(const RED::IMeshShape& reference, RED::IMeshShape& clone, int channel, const RED::State& state) {
    int vertexCount = 0;
    ZAVOVI_VERIFY(reference.GetVerticesCount(vertexCount));
    const void* data = nullptr;
    int size = 0;
    RED::MESH_FORMAT format = RED::MFT_ZERO;
    ZAVOVI_VERIFY(reference.GetArray(data, size, format, channel));
    // An empty channel is no error: the clone simply goes without it, and the caller can skip what
    // depends on it.
    if (size < 1) {
        return false;
    }
    ZAVOVI_VERIFY(clone.SetSharedArray(channel, data, vertexCount, size, format, state));
    return true;
}

zavovi::KitPtr<RED::IShape> copyMesh(const RED::IMeshShape& reference, const RED::State& state) {
    zavovi::KitPtr<RED::IMeshShape> clone = zavovi::REDFactory::create<RED::IMeshShape>(RED::CID_MeshShape);
    if (!clone) {
        return {};
    }
    shareChannel(reference, *clone, RED::MCL_VERTEX, state);
    shareChannel(reference, *clone, RED::MCL_TEX0, state);
    const int* indices = nullptr;
    int count = 0;
    ZAVOVI_VERIFY(reference.GetTriangles(indices, count));
    ZAVOVI_VERIFY(clone->SetSharedTriangles(indices, count, state));
    // Tangents are built only when there are normals, and last, once positions, texture
    // coordinates and triangles are in the clone. They go to the clone's own USER0 channel.
    if (shareChannel(reference, *clone, RED::MCL_NORMAL, state)) {
        ZAVOVI_VERIFY(clone->BuildTangents(RED::MCL_USER0, RED::MCL_TEX0, state));
    }
    return zavovi::KitPtr<RED::IShape>(clone.release());
}

zavovi::KitPtr<RED::IShape> copyLine(const RED::ILineShape& reference, const RED::State& state) {
    zavovi::KitPtr<RED::ILineShape> clone = zavovi::REDFactory::create<RED::ILineShape>(RED::CID_LineShape);
    if (!clone) {
        return {};
    }
    int vertexCount = 0;
    ZAVOVI_VERIFY(reference.GetVerticesCount(vertexCount));
    const void* data = nullptr;
    int size = 0;
    RED::MESH_FORMAT format = RED::MFT_ZERO;
    const int channel = RED::MCL_VERTEX;
    ZAVOVI_VERIFY(reference.GetArray(data, size, format, channel));
    // A line without vertices sets no array, yet still gets its segments.
    if (vertexCount > 0) {
        ZAVOVI_VERIFY(clone->SetSharedArray(channel, data, vertexCount, size, format, state));
    }
    const int* indices = nullptr;
    int count = 0;
    ZAVOVI_VERIFY(reference.GetSegments(indices, count));
    ZAVOVI_VERIFY(clone->SetSharedSegments(indices, count, state));
    return zavovi::KitPtr<RED::IShape>(clone.release());
}

} // namespace

zavovi::KitPtr<RED::IShape> RenderDefinitionManager::copyShape(RED::Object* reference) {
    // Null and shapes that are neither mesh nor line both end in an empty pointer, which the
    // caller must expect.
    if (reference == nullptr) {
        return {};
    }
    const RED::State state = zavovi::ResourceManager::state();
    if (const auto* mesh = reference->As<RED::IMeshShape>()) {
        return copyMesh(*mesh, state);
    }
    if (const auto* line = reference->As<RED::ILineShape>()) {
        return copyLine(*line, state);
    }
    return {};
}

} // namespace quorin::dawn
