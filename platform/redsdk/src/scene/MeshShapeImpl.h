/*
 * Declares the mesh shape, the axis-aligned box type and the vertex reader that line shapes use as
 * well. A mesh is a set of optional float channels indexed by the MCL constants, plus one triangle
 * list; the box is worked out from the vertex channel on demand.
 */
#pragma once

#include "RED/IMeshShape.h"
#include "RED/Matrix.h"
#include "scene/ShapeImpl.h"
#include "scene/SharedArray.h"

#include <array>

namespace RED::detail {

// Starts inverted, so the first point added becomes both minimum and maximum.
struct Bounds {
    Vector3 minimum{1e300, 1e300, 1e300};
    Vector3 maximum{-1e300, -1e300, -1e300};
    // One axis is enough to test, because add() always updates all three together.
    [[nodiscard]] bool empty() const { return minimum._x > maximum._x; }
    void add(const Vector3& p);
    void add(const Bounds& other);
    // The bounds of these bounds transformed by m.
    [[nodiscard]] Bounds transformed(const Matrix& m) const;
};

// Bounds of the first three components of a vertex array.
[[nodiscard]] Bounds boundsOf(const FloatArray* vertices);

class MeshShapeImpl final : public ShapeImpl, public IMeshShape {
public:
    [[nodiscard]] unsigned int GetClassID() const override { return CID_MeshShape; }
    [[nodiscard]] ShapeKind kind() const override { return ShapeKind::Mesh; }

    using IMeshShape::GetArray;
    using IMeshShape::GetTriangles;

    RED_RC SetArray(int channel, const void* data, int vertexCount, int components, MESH_FORMAT format,
                    const State& state) override;
    RED_RC AddTriangles(const int* indices, int triangleCount, const State& state) override;
    RED_RC BuildTangents(int tangentChannel, int uvChannel, const State& state) override;
    RED_RC GetVerticesCount(int& count, const State& state) const override;
    RED_RC GetArray(const void*& data, int& components, MESH_FORMAT& format, int channel,
                    const State& state) const override;
    RED_RC GetTriangles(const int*& indices, int& triangleCount, const State& state) const override;
    RED_RC SetSharedArray(int channel, const void* data, int vertexCount, int components, MESH_FORMAT format,
                          const State& state) override;
    RED_RC SetSharedTriangles(const int* indices, int triangleCount, const State& state) override;

    // The index is not checked, so it must be within 0 and MCL_SIZE - 1. The pointer is null for a
    // channel never set.
    [[nodiscard]] const FloatArrayPtr& channel(int index) const { return m_channels[index]; }
    [[nodiscard]] const IndexArrayPtr& triangles() const { return m_triangles; }
    [[nodiscard]] int triangleCount() const;
    // The reference is to the cache, which a later call may overwrite after the vertices change;
    // copy it to keep it.
    [[nodiscard]] const Bounds& bounds() const;
    // The channel holding tangents built by BuildTangents, or -1.
    [[nodiscard]] int tangentChannel() const { return m_tangentChannel; }

private:
    // The arrays may be shared with other shapes, so replace a pointer instead of writing through
    // it.
    std::array<FloatArrayPtr, MCL_SIZE> m_channels;
    IndexArrayPtr m_triangles;
    // Returns to -1 when SetArray or SetSharedArray puts other data in that channel.
    int m_tangentChannel = -1;
    mutable Bounds m_bounds;
    // Weak, so that the cache does not keep a replaced array alive.
    mutable std::weak_ptr<FloatArray> m_boundsOf;
    mutable std::uint64_t m_boundsVersion = ~0ull;
};

// Reads count vertices of components values in format into floats; false for a bad format.
[[nodiscard]] bool readVertices(std::vector<float>& out, const void* data, int vertexCount, int components,
                                MESH_FORMAT format);

} // namespace RED::detail
