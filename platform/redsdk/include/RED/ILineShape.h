#pragma once

#include "RED/IShape.h"

namespace RED {

// Line segments between vertices, drawn unlit in the colour of their material.
class ILineShape : public virtual IShape {
public:
    // Copies the vertices; null data allocates zeroed storage to fill through GetVertexArray.
    virtual RED_RC SetArray(int channel, const void* data, int vertexCount, int components,
                            MESH_FORMAT format, const State& state) = 0;
    // Appends segments (two vertex indices each); null indices appends zeroed segments to fill
    // through the writable GetSegments.
    virtual RED_RC AddSegments(const int* indices, int segmentCount, const State& state) = 0;

    // Writable storage of the vertices and segments (a shared array is copied first).
    virtual RED_RC GetVertexArray(void*& data, int& components, MESH_FORMAT& format, const State& state) = 0;
    virtual RED_RC GetSegments(int*& segments, int& segmentCount, const State& state) = 0;

    virtual RED_RC GetVerticesCount(int& count, const State& state = State()) const = 0;
    virtual RED_RC GetArray(const void*& data, int& components, MESH_FORMAT& format, int channel,
                            const State& state = State()) const = 0;
    virtual RED_RC GetSegments(const int*& segments, int& segmentCount) const = 0;

    virtual RED_RC SetSharedArray(int channel, const void* data, int vertexCount, int components,
                                  MESH_FORMAT format, const State& state) = 0;
    virtual RED_RC SetSharedSegments(const int* segments, int segmentCount, const State& state) = 0;

    template <class T>
    RED_RC GetArray(T*& data, int& components, MESH_FORMAT& format, int channel,
                    const State& state = State()) const {
        const void* raw = nullptr;
        const RED_RC rc = GetArray(raw, components, format, channel, state);
        data = static_cast<T*>(const_cast<void*>(raw));
        return rc;
    }
    template <class T>
    requires std::is_const_v<T> RED_RC GetSegments(T*& segments, int& segmentCount)
    const {
        const int* raw = nullptr;
        const RED_RC rc = GetSegments(raw, segmentCount);
        segments = raw;
        return rc;
    }
};

} // namespace RED
