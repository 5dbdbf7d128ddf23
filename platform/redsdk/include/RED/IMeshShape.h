#pragma once

#include "RED/IShape.h"

namespace RED {

// A triangle mesh: per-vertex channels (positions in MCL_VERTEX, normals in MCL_NORMAL, texture
// coordinates in MCL_TEX0.., tangents built into a user channel) and triangles of vertex indices.
// Arrays are reference counted: a shared array stays valid while any mesh uses it.
class IMeshShape : public virtual IShape {
public:
    // Copies count vertices of components values (1 to 4, MFT_FLOAT) into the channel.
    virtual RED_RC SetArray(int channel, const void* data, int vertexCount, int components,
                            MESH_FORMAT format, const State& state) = 0;
    // Appends triangles (three vertex indices each).
    virtual RED_RC AddTriangles(const int* indices, int triangleCount, const State& state) = 0;
    // Builds per-vertex tangents (4 floats: tangent and handedness) into tangentChannel from the
    // normals and the coordinates of uvChannel; without coordinates the tangents are any vector
    // perpendicular to the normal. Without normals nothing is built (RED_NOTHING_CHANGED).
    virtual RED_RC BuildTangents(int tangentChannel, int uvChannel, const State& state) = 0;

    virtual RED_RC GetVerticesCount(int& count, const State& state = State()) const = 0;
    // The channel's array; components is 0 (and data null) when the channel is absent.
    virtual RED_RC GetArray(const void*& data, int& components, MESH_FORMAT& format, int channel,
                            const State& state = State()) const = 0;
    virtual RED_RC GetTriangles(const int*& indices, int& triangleCount,
                                const State& state = State()) const = 0;

    // Uses the array without copying when data is an array of another kit mesh or line (it is
    // then shared, and outlives the shape it came from); other memory is copied.
    virtual RED_RC SetSharedArray(int channel, const void* data, int vertexCount, int components,
                                  MESH_FORMAT format, const State& state) = 0;
    virtual RED_RC SetSharedTriangles(const int* indices, int triangleCount, const State& state) = 0;

    // Typed forms of the queries.
    template <class T>
    RED_RC GetArray(T*& data, int& components, MESH_FORMAT& format, int channel,
                    const State& state = State()) const {
        const void* raw = nullptr;
        const RED_RC rc = GetArray(raw, components, format, channel, state);
        data = static_cast<T*>(const_cast<void*>(raw));
        return rc;
    }
    template <class T> RED_RC GetArray(T*& data, int channel, const State& state) const {
        int components = 0;
        MESH_FORMAT format = MFT_ZERO;
        return GetArray(data, components, format, channel, state);
    }
    template <class T>
    RED_RC GetTriangles(T*& indices, int& triangleCount, const State& state = State()) const {
        const int* raw = nullptr;
        const RED_RC rc = GetTriangles(raw, triangleCount, state);
        indices = const_cast<int*>(raw);
        return rc;
    }
};

} // namespace RED
