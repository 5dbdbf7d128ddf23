/*
 * Declares the line shape: vertices plus index pairs, reusing the array types, bounds and vertex
 * reading that the mesh shape's header brings in.
 */
#pragma once

#include "RED/ILineShape.h"
#include "scene/MeshShapeImpl.h"

namespace RED::detail {

class LineShapeImpl final : public ShapeImpl, public ILineShape {
public:
    [[nodiscard]] unsigned int GetClassID() const override { return CID_LineShape; }
    [[nodiscard]] ShapeKind kind() const override { return ShapeKind::Line; }

    using ILineShape::GetArray;
    using ILineShape::GetSegments;

    RED_RC SetArray(int channel, const void* data, int vertexCount, int components, MESH_FORMAT format,
                    const State& state) override;
    RED_RC AddSegments(const int* indices, int segmentCount, const State& state) override;
    RED_RC GetVertexArray(void*& data, int& components, MESH_FORMAT& format, const State& state) override;
    RED_RC GetSegments(int*& segments, int& segmentCount, const State& state) override;
    RED_RC GetVerticesCount(int& count, const State& state) const override;
    RED_RC GetArray(const void*& data, int& components, MESH_FORMAT& format, int channel,
                    const State& state) const override;
    RED_RC GetSegments(const int*& segments, int& segmentCount) const override;
    RED_RC SetSharedArray(int channel, const void* data, int vertexCount, int components, MESH_FORMAT format,
                          const State& state) override;
    RED_RC SetSharedSegments(const int* segments, int segmentCount, const State& state) override;

    // This and segments() return null pointers until data is set.
    [[nodiscard]] const FloatArrayPtr& vertices() const { return m_vertices; }
    [[nodiscard]] const IndexArrayPtr& segments() const { return m_segments; }
    // Counts pairs, not indices, because the index array is made with two components.
    [[nodiscard]] int segmentCount() const { return m_segments ? m_segments->count() : 0; }
    // Walks the whole vertex array on every call, with no cache as in MeshShapeImpl, so keep the
    // result when it is needed repeatedly.
    [[nodiscard]] Bounds bounds() const { return boundsOf(m_vertices.get()); }

private:
    // May be shared with other shapes. Replace the pointer or go through writable(); do not change
    // the array directly.
    FloatArrayPtr m_vertices;
    IndexArrayPtr m_segments;
};

} // namespace RED::detail
