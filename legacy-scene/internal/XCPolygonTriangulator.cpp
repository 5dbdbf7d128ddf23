// The GLU tesselator's callbacks collecting triangles into a triangle list.
#include "XCPolygonTriangulator.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace Quorin {

namespace {

using Callback = void(GLAPIENTRY*)();

// Runs a callback's work on the current triangulator. Without one, or when the work throws, the
// callback's line goes to the standard error stream; nothing leaves the callback.
template <typename Work> void guarded(const char* name, bool reportsUnknown, Work&& work) {
    // Read once at the start, so the whole callback works on one triangulator. It is set only
    // while an XCCurrentTriangulator exists, which is why each GLU call that can reach a callback
    // is wrapped in one.
    XCPolygonTriangulator* current = XCPolygonTriangulator::s_currentTriangulator;
    if (!current) {
        std::fprintf(stderr, "Catch exception \"%s\" in XCPolygonTriangulator::%s\n", "No triangulator set", name);
        return;
    }
    try {
        work(*current);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Catch exception \"%s\" in XCPolygonTriangulator::%s\n", e.what(), name);
    } catch (...) {
        // The callbacks that pass false for reportsUnknown swallow such an exception without a
        // line.
        if (reportsUnknown)
            std::fprintf(stderr, "Catch unknown exception in XCPolygonTriangulator::%s\n", name);
    }
}

} // namespace

XCPolygonTriangulator* XCPolygonTriangulator::s_currentTriangulator = nullptr;

// Swapping with an empty vector gives the memory back, where vector::clear would keep the
// capacity. A list reused after a large polygon does not hold on to its storage.
void XCTriangleList::clear() {
    triangleCount = 0;
    addedVertexCount = 0;
    std::vector<double>().swap(addedVertexCoords);
    std::vector<uint32_t>().swap(vertexIndices);
    std::vector<void*>().swap(polygonData);
    std::vector<XCCornerAttributes>().swap(cornerAttributes);
}

XCPolygonTriangulator::XCPolygonTriangulator() {
    newTesselator();
}

// Runs at construction and again after a failed polygon. Callbacks belong to one tesselator, so a
// fresh one needs all of them registered again; the edge flag's is set by each triangulate call.
// Only the vertex callback is the _DATA form, so it alone receives the polygon's data pointer.
void XCPolygonTriangulator::newTesselator() {
    tesselator = gluNewTess();
    if (!tesselator)
        throw std::bad_alloc();
    gluTessCallback(tesselator, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&CBBeginTess));
    gluTessCallback(tesselator, GLU_TESS_END, reinterpret_cast<Callback>(&CBEndTess));
    gluTessCallback(tesselator, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&CBVertexDataTess));
    gluTessCallback(tesselator, GLU_TESS_ERROR, reinterpret_cast<Callback>(&CBErrorTess));
    gluTessCallback(tesselator, GLU_TESS_COMBINE, reinterpret_cast<Callback>(&CBCombineTess));
}

XCPolygonTriangulator::~XCPolygonTriangulator() {
    freeVertices();
    // The pointer is null when replacing a failed tesselator did not succeed.
    if (tesselator) {
        // Deleting a tesselator that is still inside a polygon can raise GLU's error callback,
        // which needs a current triangulator.
        const XCCurrentTriangulator current(this);
        gluDeleteTess(tesselator);
    }
    errorText.clear();
}

// Records are allocated one by one because GLU holds their addresses until the polygon ends;
// growth of the vector moves only the pointers. Reserving first means push_back cannot throw after
// the new, so the record is never left without an owner.
XCTessVertex* XCPolygonTriangulator::newVertex(const XCTessVertex& vertex) {
    ownedVertices.reserve(ownedVertices.size() + 1);
    auto* record = new XCTessVertex(vertex);
    ownedVertices.push_back(record);
    return record;
}

// Call this only when GLU is not working on a polygon, as it would still hold these addresses.
void XCPolygonTriangulator::freeVertices() {
    for (XCTessVertex* record : ownedVertices)
        delete record;
    ownedVertices.clear();
}

// After a throw the list may hold triangles collected before the error, so its content is not a
// finished result. The triangulator itself can be used again, since the failed tesselator has been
// replaced. triangleList goes on pointing at the caller's list after the return.
void XCPolygonTriangulator::triangulate(XCTriangleList& list, uint32_t newIndex,
                                        const std::vector<std::vector<Corner>>& contours, void* polygonData,
                                        bool independentTriangles) {
    triangleList = &list;
    list.clear();
    firstNewIndex = newIndex;
    freeVertices();
    errorText.clear();
    // Without the edge-flag callback nothing changes this value, so all corners of the polygon are
    // marked true.
    edgeFlag = true;
    // Passing null removes the callback an earlier call may have registered; otherwise that call's
    // choice would carry over to this polygon.
    gluTessCallback(tesselator, GLU_TESS_EDGE_FLAG,
                    independentTriangles ? reinterpret_cast<Callback>(&CBEdgeFlag) : nullptr);
    // Makes one GLU call with this object current, then turns an error recorded by the callbacks
    // into an exception. The inner scope restores the previous triangulator before anything is
    // thrown, and GLU has returned by then, so no exception crosses its frames.
    const auto step = [this](auto&& call) {
        {
            const XCCurrentTriangulator current(this);
            call();
        }
        if (errorText.empty())
            return;
        // A polygon left half-fed would fail the next one: start over with a fresh tesselator.
        const std::string failure = errorText;
        {
            // GLU may report the unfinished polygon while being deleted. error() ignores that
            // because errorText is already set, so the first error survives.
            const XCCurrentTriangulator current(this);
            gluDeleteTess(tesselator);
        }
        tesselator = nullptr;
        newTesselator();
        throw std::runtime_error(failure);
    };
    step([&] { gluTessBeginPolygon(tesselator, polygonData); });
    for (const std::vector<Corner>& contour : contours) {
        step([&] { gluTessBeginContour(tesselator); });
        for (const Corner& corner : contour) {
            // GLU gives this pointer back unchanged, to the vertex callback and as a neighbour in
            // the combine callback. Both cast it to XCTessVertex, so nothing else may be passed as
            // vertex data.
            XCTessVertex* record = newVertex(corner.vertex);
            double position[3] = {corner.position[0], corner.position[1], corner.position[2]};
            step([&] { gluTessVertex(tesselator, position, record); });
        }
        step([&] { gluTessEndContour(tesselator); });
    }
    // GLU does the tesselation in this call, so the records of all contours must still be alive
    // here.
    step([&] { gluTessEndPolygon(tesselator); });
}

void XCPolygonTriangulator::CBBeginTess(unsigned type) {
    guarded("CBBeginTess", true, [&](XCPolygonTriangulator& t) { t.begin(type); });
}

// Nothing is left to do at the end of a primitive, because vertex() closes triangles as their
// corners arrive.
void XCPolygonTriangulator::CBEndTess() {
    guarded("CBEndTess", false, [](XCPolygonTriangulator&) {});
}

void XCPolygonTriangulator::CBVertexDataTess(void* vertex, void* polygonData) {
    guarded("CBVertexDataTess", true, [&](XCPolygonTriangulator& t) {
        // A vertex without a record is what GLU hands on after a combination failed.
        if (vertex)
            t.vertex(*static_cast<XCTessVertex*>(vertex), polygonData);
    });
}

void XCPolygonTriangulator::CBErrorTess(unsigned error) {
    guarded("CBErrorTess", true, [&](XCPolygonTriangulator& t) { t.error(error); });
}

void XCPolygonTriangulator::CBCombineTess(double coords[3], void* neighbours[4], float weights[4], void** out) {
    guarded("CBCombineTess", true, [&](XCPolygonTriangulator& t) { t.combine(coords, neighbours, weights, out); });
}

// GLU sends a flag only when it changes; it holds for the vertices that follow until the next one,
// so it is kept on the triangulator and copied by vertex().
void XCPolygonTriangulator::CBEdgeFlag(unsigned char flag) {
    guarded("CBEdgeFlag", false, [&](XCPolygonTriangulator& t) { t.edgeFlag = flag == GL_TRUE; });
}

void XCPolygonTriangulator::begin(unsigned type) {
    if (!errorText.empty())
        return;
    if (!triangleList) {
        errorText = "Error : No list of Triangles has been attached to XCPolygonTriangulator object";
        return;
    }
    if (type == GL_TRIANGLES || type == GL_TRIANGLE_STRIP || type == GL_TRIANGLE_FAN)
        primitiveType = type;
    // Positions are counted per primitive, so a new fan or strip starts again with its own first
    // three vertices.
    vertexCounter = 0;
}

// Both arrays grow together, so entry i of each describes the same corner. The attributes are
// copied, so later changes to the record do not reach corners already stored.
void XCPolygonTriangulator::appendCorner(const XCTessVertex& record) {
    triangleList->vertexIndices.push_back(record.index);
    triangleList->cornerAttributes.push_back(record.attributes);
}

void XCPolygonTriangulator::closeTriangle(void* polygonData) {
    ++triangleList->triangleCount;
    triangleList->polygonData.push_back(polygonData);
}

void XCPolygonTriangulator::vertex(XCTessVertex& record, void* polygonData) {
    if (!errorText.empty() || !triangleList)
        return;
    try {
        ++vertexCounter;
        // One record can be emitted in several triangles with different flags. The flag is written
        // before the copies are made, so each stored corner keeps the flag of its own emission.
        record.attributes.edgeFlag = edgeFlag;
        switch (primitiveType) {
        case GL_TRIANGLES:
            appendCorner(record);
            // A triangle is counted at its first corner: vertices 1 and 4 of six give two
            // triangles. Between the first and third corner the count is therefore ahead of the
            // stored indices.
            if ((vertexCounter - 1) % 3 == 0)
                closeTriangle(polygonData);
            break;
        case GL_TRIANGLE_FAN:
        case GL_TRIANGLE_STRIP:
            if (vertexCounter <= 3) {
                appendCorner(record);
                // For a fan firstVertex is the hub, vertex 1, and stays so. For a strip it is the
                // older of the last two vertices, at this point vertex 2.
                if (vertexCounter == (primitiveType == GL_TRIANGLE_FAN ? 1u : 2u))
                    firstVertex = record;
                if (vertexCounter == 3) {
                    closeTriangle(polygonData);
                    lastVertex = record;
                    stripParity = true;
                }
            } else if (primitiveType == GL_TRIANGLE_FAN) {
                // Each further vertex joins the hub and the vertex before it: 1 2 3 is followed by
                // 1 3 4 and 1 4 5.
                appendCorner(firstVertex);
                appendCorner(lastVertex);
                appendCorner(record);
                closeTriangle(polygonData);
                lastVertex = record;
            } else {
                // Every second triangle of a strip would turn the other way, so the two older
                // corners are swapped by parity. After 1 2 3, vertex 4 gives 3 2 4 and vertex 5
                // gives 3 4 5, all with the same winding.
                appendCorner(stripParity ? lastVertex : firstVertex);
                appendCorner(stripParity ? firstVertex : lastVertex);
                appendCorner(record);
                closeTriangle(polygonData);
                firstVertex = lastVertex;
                lastVertex = record;
                stripParity = !stripParity;
            }
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        // Kept as errorText so that triangulate throws it after the GLU call; left to guarded, it
        // would only be printed.
        errorText = e.what();
    } catch (...) {
        errorText = "Unknown exception";
    }
}

void XCPolygonTriangulator::error(unsigned code) {
    if (!errorText.empty())
        return;
    // GLU numbers its four missing begin/end codes consecutively, just below the coordinate code,
    // so this range covers them. Other codes set no text, and triangulate goes on.
    if (code >= GLU_TESS_MISSING_BEGIN_POLYGON && code < GLU_TESS_COORD_TOO_LARGE)
        errorText = "Error : Incorrect polygon data submission";
    else if (code == GLU_TESS_COORD_TOO_LARGE)
        errorText = "Error: Polygon coordinate data too large";
}

void XCPolygonTriangulator::combine(const double coords[3], void* const neighbours[4], const float weights[4],
                                    void** out) {
    if (!errorText.empty())
        return;
    XCTessVertex created;
    // The count is read before it is raised. With firstNewIndex 8 the first created vertex gets 8
    // and the next 9, and the coordinates of index n start at 3 * (n - 8) in addedVertexCoords.
    created.index = triangleList ? triangleList->addedVertexCount + firstNewIndex : firstNewIndex;
    if (triangleList) {
        triangleList->addedVertexCoords.insert(triangleList->addedVertexCoords.end(), coords, coords + 3);
        ++triangleList->addedVertexCount;
    }
    int present = 0;
    int withUV = 0;
    int withNormal = 0;
    XCCornerAttributes& a = created.attributes;
    for (int i = 0; i < 4; ++i) {
        const auto* neighbour = static_cast<const XCTessVertex*>(neighbours[i]);
        if (!neighbour) {
            // Unused neighbour slots are null with weight 0. Written as a negated equality, the
            // test also rejects a NaN weight.
            if (!(weights[i] == 0.0f)) {
                errorText = "XCPolygonTriangulator::CombineTess - Error : Inconsistent vertex pointer and weight";
                return;
            }
            continue;
        }
        ++present;
        const XCCornerAttributes& n = neighbour->attributes;
        // Attributes are weighted sums: neighbours with u 0 and 1 and weights 0.25 and 0.75 give
        // 0.75.
        if (n.hasUV) {
            a.u += weights[i] * n.u;
            a.v += weights[i] * n.v;
            ++withUV;
        }
        if (n.hasNormal) {
            a.nx += weights[i] * n.nx;
            a.ny += weights[i] * n.ny;
            a.nz += weights[i] * n.nz;
            ++withNormal;
        }
    }
    // Either all present neighbours carry UVs or none does. With three out of four the sum would
    // lack one share of the weight and give a false coordinate. Normals follow the same rule.
    if (withUV > 0 && withUV != present) {
        errorText = "XCPolygonTriangulator::CombineTess - Error : Inconsistent use of UV coordinates";
        return;
    }
    if (withNormal > 0 && withNormal != present) {
        errorText = "XCPolygonTriangulator::CombineTess - Error : Inconsistent use of normals";
        return;
    }
    // The flags are set so that this vertex can itself be a neighbour in a later combination. Its
    // edge flag is filled in by vertex() when GLU emits it.
    a.hasUV = withUV > 0;
    a.hasNormal = withNormal > 0;
    *out = newVertex(created);
}

} // namespace Quorin
