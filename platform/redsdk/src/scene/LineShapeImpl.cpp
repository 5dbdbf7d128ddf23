/*
 * Stores a line shape as one float vertex array and one list of index pairs, each behind a shared
 * pointer that other shapes may hold too. The copying setters build a new array and swap the
 * pointer, so other holders keep their data, while the shared setters look for an existing array
 * first and fall back to copying. The non-const getters give out writable memory through
 * writable(), the const ones read-only pointers.
 */
#include "scene/LineShapeImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"

namespace RED::detail {

RED_RC LineShapeImpl::SetArray(int channel, const void* data, int vertexCount, int components,
                               MESH_FORMAT format, const State&) {
    RED_KIT_ENTRY();
    // Null data passes here, unlike in SetSharedArray: readVertices then makes an array of zeros,
    // which the caller can fill through GetVertexArray.
    if (channel != MCL_VERTEX || vertexCount < 0 || components < 1 || components > 4) {
        return fail(RED_BAD_PARAM, "ILineShape::SetArray: lines have only the vertex channel");
    }
    std::vector<float> values;
    if (!readVertices(values, data, vertexCount, components, format)) {
        return fail(RED_UNSUPPORTED_FORMAT, "ILineShape::SetArray: only MFT_FLOAT and MFT_DOUBLE");
    }
    m_vertices = std::make_shared<FloatArray>(std::move(values), components);
    return RED_OK;
}

RED_RC LineShapeImpl::AddSegments(const int* indices, int segmentCount, const State&) {
    RED_KIT_ENTRY();
    if (segmentCount < 0) {
        return fail(RED_BAD_PARAM, "ILineShape::AddSegments: negative count");
    }
    // Works on a copy of the old list, since another shape may be using the array itself. Two
    // segments plus three new ones give ten indices.
    std::vector<int> values = m_segments ? m_segments->values() : std::vector<int>{};
    if (indices) {
        values.insert(values.end(), indices, indices + std::size_t(segmentCount) * 2);
    } else {
        // Without indices the new segments are pairs of zeros, to be written later through the
        // non-const GetSegments.
        values.resize(values.size() + std::size_t(segmentCount) * 2, 0);
    }
    m_segments = std::make_shared<IndexArray>(std::move(values), 2);
    return RED_OK;
}

// Without vertices the call succeeds with null, 0 and MFT_ZERO. Otherwise the format is MFT_FLOAT
// even if the vertices came in as doubles, because readVertices converts them. Do not keep the
// pointer past a later SetArray, which replaces the array.
RED_RC LineShapeImpl::GetVertexArray(void*& data, int& components, MESH_FORMAT& format, const State&) {
    RED_KIT_ENTRY();
    data = nullptr;
    components = 0;
    format = MFT_ZERO;
    if (!m_vertices) {
        return RED_OK;
    }
    FloatArray& array = writable(m_vertices);
    data = array.mutableData();
    components = array.components();
    format = MFT_FLOAT;
    return RED_OK;
}

RED_RC LineShapeImpl::GetSegments(int*& segments, int& segmentCount, const State&) {
    RED_KIT_ENTRY();
    segments = nullptr;
    segmentCount = 0;
    if (!m_segments) {
        return RED_OK;
    }
    IndexArray& array = writable(m_segments);
    segments = array.mutableData();
    segmentCount = array.count();
    return RED_OK;
}

RED_RC LineShapeImpl::GetVerticesCount(int& count, const State&) const {
    RED_KIT_ENTRY();
    count = m_vertices ? m_vertices->count() : 0;
    return RED_OK;
}

RED_RC LineShapeImpl::GetArray(const void*& data, int& components, MESH_FORMAT& format, int channel,
                               const State&) const {
    RED_KIT_ENTRY();
    data = nullptr;
    components = 0;
    format = MFT_ZERO;
    // Any other channel gives null and RED_OK, not an error.
    if (channel == MCL_VERTEX && m_vertices) {
        data = m_vertices->values().data();
        components = m_vertices->components();
        format = MFT_FLOAT;
    }
    return RED_OK;
}

RED_RC LineShapeImpl::GetSegments(const int*& segments, int& segmentCount) const {
    RED_KIT_ENTRY();
    segments = m_segments ? m_segments->values().data() : nullptr;
    // The parameter hides the method of the same name, hence this->.
    segmentCount = this->segmentCount();
    return RED_OK;
}

RED_RC LineShapeImpl::SetSharedArray(int channel, const void* data, int vertexCount, int components,
                                     MESH_FORMAT format, const State& state) {
    RED_KIT_ENTRY();
    if (channel != MCL_VERTEX || vertexCount < 0 || components < 1 || components > 4 ||
        (!data && vertexCount > 0)) {
        return fail(RED_BAD_PARAM, "ILineShape::SetSharedArray: bad channel, count or data");
    }
    const std::size_t count = std::size_t(vertexCount) * std::size_t(components);
    // The stored arrays hold floats, so double input is always copied.
    FloatArrayPtr shared = format == MFT_FLOAT ? findFloatArray(data, count) : nullptr;
    // The array found must match in layout as well as in size: twelve floats may be four vertices
    // of three components or six of two. Anything else is copied by SetArray.
    if (!shared || shared->components() != components || shared->values().size() != count) {
        return SetArray(channel, data, vertexCount, components, format, state);
    }
    m_vertices = std::move(shared);
    return RED_OK;
}

RED_RC LineShapeImpl::SetSharedSegments(const int* segments, int segmentCount, const State& state) {
    RED_KIT_ENTRY();
    if (segmentCount < 0 || (!segments && segmentCount > 0)) {
        return fail(RED_BAD_PARAM, "ILineShape::SetSharedSegments: bad indices or count");
    }
    const std::size_t count = std::size_t(segmentCount) * 2;
    IndexArrayPtr shared = findIndexArray(segments, count);
    if (!shared || shared->values().size() != count) {
        // AddSegments appends, so the old list has to go first; otherwise this call would extend
        // the segments, not replace them.
        m_segments.reset();
        return AddSegments(segments, segmentCount, state);
    }
    m_segments = std::move(shared);
    return RED_OK;
}

} // namespace RED::detail
