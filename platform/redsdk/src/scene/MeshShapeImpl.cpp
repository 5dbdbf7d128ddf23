/*
 * Stores mesh geometry as one float array per channel and one triangle index list, and derives
 * tangents and bounds from them. Setters never edit an array in place: they build a new one, or
 * adopt one that already exists, so shapes sharing it are not disturbed. BuildTangents needs
 * positions and normals to be set before it, and writes its result as one more channel. The bounds
 * are computed when asked for and cached until the vertex array changes.
 */
#include "scene/MeshShapeImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace RED::detail {

void Bounds::add(const Vector3& p) {
    minimum = {std::min(minimum._x, p._x), std::min(minimum._y, p._y), std::min(minimum._z, p._z)};
    maximum = {std::max(maximum._x, p._x), std::max(maximum._y, p._y), std::max(maximum._z, p._z)};
}

void Bounds::add(const Bounds& other) {
    // Empty bounds hold the inverted start values, and adding those as points would stretch the
    // box to 1e300 on both sides.
    if (!other.empty()) {
        add(other.minimum);
        add(other.maximum);
    }
}

// Encloses the eight transformed corners, so the result can be larger than the transformed content
// needs: a unit square turned by 45 degrees gets a box about 1.414 wide.
Bounds Bounds::transformed(const Matrix& m) const {
    Bounds result;
    if (empty()) {
        return result;
    }
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of the corner number choose the side on x, y and z: corner 5 (binary 101) takes
        // maximum x, minimum y and maximum z.
        const Vector3 p{corner & 1 ? maximum._x : minimum._x, corner & 2 ? maximum._y : minimum._y,
                        corner & 4 ? maximum._z : minimum._z};
        result.add(m.TransformPoint(p));
    }
    return result;
}

Bounds boundsOf(const FloatArray* vertices) {
    Bounds bounds;
    if (!vertices || vertices->components() < 1) {
        return bounds;
    }
    const int components = vertices->components();
    const auto& values = vertices->values();
    // Stops before an incomplete last vertex: seven floats of three components give two vertices.
    // Components the array lacks count as 0.
    for (std::size_t i = 0; i + components <= values.size(); i += components) {
        bounds.add({values[i], components > 1 ? values[i + 1] : 0.0, components > 2 ? values[i + 2] : 0.0});
    }
    return bounds;
}

// The callers must rule out negative counts, which would turn into huge sizes here. Doubles are
// narrowed to float.
bool readVertices(std::vector<float>& out, const void* data, int vertexCount, int components,
                  MESH_FORMAT format) {
    const std::size_t count = std::size_t(vertexCount) * std::size_t(components);
    out.assign(count, 0.0f);
    if (!data || count == 0) {
        // With nothing to read the format is still judged, so a bad one fails for empty input as
        // well. Null data with a count leaves the zeros in place.
        return format == MFT_FLOAT || format == MFT_DOUBLE;
    }
    if (format == MFT_FLOAT) {
        std::memcpy(out.data(), data, count * sizeof(float));
        return true;
    }
    if (format == MFT_DOUBLE) {
        const auto* values = static_cast<const double*>(data);
        std::transform(values, values + count, out.begin(), [](double v) { return float(v); });
        return true;
    }
    return false;
}

namespace {
bool validChannel(int channel) {
    return channel >= 0 && channel < MCL_SIZE;
}

RED_RC checkArray(const char* call, int channel, const void* data, int vertexCount, int components) {
    // Null data is allowed just for zero vertices, so meshes cannot reserve a zeroed array as
    // lines can.
    if (!validChannel(channel) || vertexCount < 0 || components < 1 || components > 4 ||
        (!data && vertexCount > 0)) {
        return fail(RED_BAD_PARAM, std::string(call) + ": bad channel, count, components or data");
    }
    return RED_OK;
}
} // namespace

RED_RC MeshShapeImpl::SetArray(int channel, const void* data, int vertexCount, int components,
                               MESH_FORMAT format, const State&) {
    RED_KIT_ENTRY();
    if (const RED_RC rc = checkArray("IMeshShape::SetArray", channel, data, vertexCount, components);
        rc != RED_OK) {
        return rc;
    }
    std::vector<float> values;
    if (!readVertices(values, data, vertexCount, components, format)) {
        return fail(RED_UNSUPPORTED_FORMAT, "IMeshShape::SetArray: only MFT_FLOAT and MFT_DOUBLE");
    }
    m_channels[channel] = std::make_shared<FloatArray>(std::move(values), components);
    // The channel now holds the caller's data, so it no longer counts as built by BuildTangents.
    if (channel == m_tangentChannel) {
        m_tangentChannel = -1;
    }
    return RED_OK;
}

RED_RC MeshShapeImpl::AddTriangles(const int* indices, int triangleCount, const State&) {
    RED_KIT_ENTRY();
    if (triangleCount < 0 || (!indices && triangleCount > 0)) {
        return fail(RED_BAD_PARAM, "IMeshShape::AddTriangles: bad indices or count");
    }
    std::vector<int> values = m_triangles ? m_triangles->values() : std::vector<int>{};
    // The indices are not compared with the vertex count, since the vertices may be set later;
    // code that follows them has to check, as BuildTangents does.
    values.insert(values.end(), indices, indices + std::size_t(triangleCount) * 3);
    m_triangles = std::make_shared<IndexArray>(std::move(values), 3);
    return RED_OK;
}

int MeshShapeImpl::triangleCount() const {
    return m_triangles ? m_triangles->count() : 0;
}

// Sums the tangent and bitangent of each triangle into its three vertices, then makes each
// vertex's tangent perpendicular to its normal and stores it as x, y, z and a sign. Missing or
// unsuitable texture coordinates are no error: every vertex then gets an arbitrary perpendicular
// direction.
RED_RC MeshShapeImpl::BuildTangents(int tangentChannel, int uvChannel, const State&) {
    RED_KIT_ENTRY();
    // The vertex and normal channels are inputs, so they cannot take the result.
    if (!validChannel(tangentChannel) || !validChannel(uvChannel) || tangentChannel == MCL_VERTEX ||
        tangentChannel == MCL_NORMAL) {
        return fail(RED_BAD_PARAM, "IMeshShape::BuildTangents: bad channel");
    }
    const FloatArray* positions = m_channels[MCL_VERTEX].get();
    const FloatArray* normals = m_channels[MCL_NORMAL].get();
    // Without a usable normal for each position nothing is built, and the result says so without
    // being an error.
    if (!positions || !normals || normals->count() < positions->count() || normals->components() < 3) {
        return RED_NOTHING_CHANGED;
    }
    const FloatArray* uvs = m_channels[uvChannel].get();
    const bool haveUvs = uvs && uvs->components() >= 2 && uvs->count() >= positions->count();
    const int count = positions->count();
    std::vector<double> tangent(std::size_t(count) * 3, 0.0);
    std::vector<double> bitangent(std::size_t(count) * 3, 0.0);
    const auto position = [&](int v) {
        const float* p = &positions->values()[std::size_t(v) * positions->components()];
        return Vector3{p[0], positions->components() > 1 ? p[1] : 0.0,
                       positions->components() > 2 ? p[2] : 0.0};
    };
    if (haveUvs && m_triangles) {
        const auto& tris = m_triangles->values();
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
            const int a = tris[t], b = tris[t + 1], c = tris[t + 2];
            // A triangle with an index out of range is skipped, as it would read and write outside
            // the arrays.
            if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
                continue;
            }
            const float* ua = &uvs->values()[std::size_t(a) * uvs->components()];
            const float* ub = &uvs->values()[std::size_t(b) * uvs->components()];
            const float* uc = &uvs->values()[std::size_t(c) * uvs->components()];
            const Vector3 e1 = position(b) - position(a);
            const Vector3 e2 = position(c) - position(a);
            const double du1 = ub[0] - ua[0], dv1 = ub[1] - ua[1];
            const double du2 = uc[0] - ua[0], dv2 = uc[1] - ua[1];
            const double det = du1 * dv2 - du2 * dv1;
            // The triangle has no area in texture space, so no direction can be solved from it.
            if (std::abs(det) < 1e-20) {
                continue;
            }
            // Solves the edges for the change of position per unit of u and v. With edges (2,0,0)
            // and (0,2,0) and coordinates (0,0), (1,0), (0,1), det is 1, t3 is (2,0,0) and b3 is
            // (0,2,0).
            const Vector3 t3 = (e1 * dv2 - e2 * dv1) * (1.0 / det);
            const Vector3 b3 = (e2 * du1 - e1 * du2) * (1.0 / det);
            for (const int v : {a, b, c}) {
                tangent[v * 3] += t3._x, tangent[v * 3 + 1] += t3._y, tangent[v * 3 + 2] += t3._z;
                bitangent[v * 3] += b3._x, bitangent[v * 3 + 1] += b3._y, bitangent[v * 3 + 2] += b3._z;
            }
        }
    }
    std::vector<float> out(std::size_t(count) * 4);
    for (int v = 0; v < count; ++v) {
        const float* np = &normals->values()[std::size_t(v) * normals->components()];
        Vector3 n{np[0], np[1], np[2]};
        // The projection in the next steps is right only for a unit normal.
        n.Normalize();
        Vector3 t{tangent[v * 3], tangent[v * 3 + 1], tangent[v * 3 + 2]};
        t = t - n * n.Dot(t); // Gram-Schmidt
        // Also reached by vertices no triangle uses and by those whose tangents cancel out.
        if (t.Normalize() < 1e-12) {
            // No usable coordinates: any direction perpendicular to the normal.
            const Vector3 helper = std::abs(n._x) < 0.9 ? Vector3::XAXIS : Vector3::YAXIS;
            // The helper cannot be parallel to the normal: the Y axis is taken when |x| is at
            // least 0.9, where |y| is at most about 0.44.
            t = helper - n * n.Dot(helper);
            t.Normalize();
        }
        const Vector3 b{bitangent[v * 3], bitangent[v * 3 + 1], bitangent[v * 3 + 2]};
        // The sign lets a reader rebuild the bitangent as cross(n, t) times w. For n = (0,0,1) the
        // example above gives +1; with u mirrored t becomes (-1,0,0), the cross product points
        // against b, and the sign is -1. A zero bitangent gives +1.
        const double handedness = n.Cross(t).Dot(b) < 0.0 ? -1.0 : 1.0;
        out[std::size_t(v) * 4] = float(t._x);
        out[std::size_t(v) * 4 + 1] = float(t._y);
        out[std::size_t(v) * 4 + 2] = float(t._z);
        out[std::size_t(v) * 4 + 3] = float(handedness);
    }
    m_channels[tangentChannel] = std::make_shared<FloatArray>(std::move(out), 4);
    m_tangentChannel = tangentChannel;
    return RED_OK;
}

RED_RC MeshShapeImpl::GetVerticesCount(int& count, const State&) const {
    RED_KIT_ENTRY();
    count = m_channels[MCL_VERTEX] ? m_channels[MCL_VERTEX]->count() : 0;
    return RED_OK;
}

RED_RC MeshShapeImpl::GetArray(const void*& data, int& components, MESH_FORMAT& format, int channel,
                               const State&) const {
    RED_KIT_ENTRY();
    data = nullptr;
    components = 0;
    format = MFT_ZERO;
    // The outputs are already cleared when a bad channel fails. A valid channel without data
    // succeeds with null.
    if (!validChannel(channel)) {
        return fail(RED_BAD_PARAM, "IMeshShape::GetArray: bad channel");
    }
    if (const FloatArray* array = m_channels[channel].get()) {
        data = array->values().data();
        components = array->components();
        format = MFT_FLOAT;
    }
    return RED_OK;
}

RED_RC MeshShapeImpl::GetTriangles(const int*& indices, int& triangleCount, const State&) const {
    RED_KIT_ENTRY();
    indices = m_triangles ? m_triangles->values().data() : nullptr;
    triangleCount = this->triangleCount();
    return RED_OK;
}

RED_RC MeshShapeImpl::SetSharedArray(int channel, const void* data, int vertexCount, int components,
                                     MESH_FORMAT format, const State& state) {
    RED_KIT_ENTRY();
    if (const RED_RC rc = checkArray("IMeshShape::SetSharedArray", channel, data, vertexCount, components);
        rc != RED_OK) {
        return rc;
    }
    const std::size_t count = std::size_t(vertexCount) * std::size_t(components);
    FloatArrayPtr shared = format == MFT_FLOAT ? findFloatArray(data, count) : nullptr;
    // Sharing needs the same component count and total size; otherwise the data is copied by
    // SetArray, which also handles doubles.
    if (!shared || shared->components() != components || shared->values().size() != count) {
        return SetArray(channel, data, vertexCount, components, format, state);
    }
    m_channels[channel] = std::move(shared);
    // An adopted array counts as the caller's, even if another mesh built it as tangents.
    if (channel == m_tangentChannel) {
        m_tangentChannel = -1;
    }
    return RED_OK;
}

RED_RC MeshShapeImpl::SetSharedTriangles(const int* indices, int triangleCount, const State& state) {
    RED_KIT_ENTRY();
    if (triangleCount < 0 || (!indices && triangleCount > 0)) {
        return fail(RED_BAD_PARAM, "IMeshShape::SetSharedTriangles: bad indices or count");
    }
    const std::size_t count = std::size_t(triangleCount) * 3;
    IndexArrayPtr shared = findIndexArray(indices, count);
    if (!shared || shared->values().size() != count) {
        // Cleared because AddTriangles appends to what is there.
        m_triangles.reset();
        return AddTriangles(indices, triangleCount, state);
    }
    m_triangles = std::move(shared);
    return RED_OK;
}

const Bounds& MeshShapeImpl::bounds() const {
    const FloatArray* vertices = m_channels[MCL_VERTEX].get();
    // Recomputes if the channel points to another array or the same array has a new version. A
    // dead array locks to null, so a new one at the same address is not mistaken for it.
    if (vertices != m_boundsOf.lock().get() || (vertices && vertices->version() != m_boundsVersion)) {
        m_bounds = boundsOf(vertices);
        m_boundsOf = m_channels[MCL_VERTEX];
        m_boundsVersion = vertices ? vertices->version() : 0;
    }
    return m_bounds;
}

} // namespace RED::detail
