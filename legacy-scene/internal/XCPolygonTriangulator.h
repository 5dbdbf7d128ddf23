#pragma once

// Polygons, possibly with holes, whose corners may carry texture coordinates, turned into
// triangles by the GLU tesselator. The callbacks collect GLU's primitives (triangles, fans, strips)
// into an attached triangle list, interpolate the attributes of the vertices GLU creates where
// contours cross, and keep the first error; nothing is thrown inside GLU. The caller looks at
// errorText after every GLU call and throws it (std::runtime_error).
#include <cstdint>
#include <string>
#include <vector>

struct GLUtesselator;

namespace Quorin {

struct XCCornerAttributes {
    bool hasUV = false;
    float u = 0.0f;
    float v = 0.0f;
    bool edgeFlag = false;
    bool hasNormal = false;
    float nx = 0.0f;
    float ny = 0.0f;
    float nz = 0.0f;
};

// What travels through GLU as a vertex's data pointer.
struct XCTessVertex {
    uint32_t index = 0;
    XCCornerAttributes attributes;
};

struct XCTriangleList {
    void clear();

    uint32_t triangleCount = 0;
    uint32_t addedVertexCount = 0;        // vertices GLU created by combination
    std::vector<double> addedVertexCoords; // three per created vertex, in creation order
    std::vector<uint32_t> vertexIndices;   // three per triangle
    std::vector<void*> polygonData;        // one per triangle
    std::vector<XCCornerAttributes> cornerAttributes; // three per triangle
};

class XCTriangulator {
public:
    virtual ~XCTriangulator() = default;
};

class XCPolygonTriangulator : public XCTriangulator {
public:
    // GLU's enumerations that the triangulator uses (GLU_TESS_*).
    static constexpr unsigned kTessBegin = 100100;
    static constexpr unsigned kTessEnd = 100102;
    static constexpr unsigned kTessError = 100103;
    static constexpr unsigned kTessEdgeFlag = 100104;
    static constexpr unsigned kTessCombine = 100105;
    static constexpr unsigned kTessVertexData = 100107;

    // Creates the tesselator and registers every callback but the edge flag's.
    XCPolygonTriangulator();
    XCPolygonTriangulator(const XCPolygonTriangulator&) = delete;
    XCPolygonTriangulator& operator=(const XCPolygonTriangulator&) = delete;
    ~XCPolygonTriangulator() override;

    // One contour corner for triangulate: its position and the record handed to GLU with it.
    struct Corner {
        double position[3];
        XCTessVertex vertex;
    };
    // Triangulates one polygon in the calling order GLU expects: attaches and clears the list,
    // numbers created vertices from firstNewIndex, frees the records of an earlier polygon, and
    // feeds every contour. With independentTriangles the edge-flag callback is registered, so GLU
    // emits triangles only. Throws std::runtime_error with the first error.
    void triangulate(XCTriangleList& list, uint32_t firstNewIndex, const std::vector<std::vector<Corner>>& contours,
                     void* polygonData, bool independentTriangles);

    // A new vertex record owned by the triangulator.
    XCTessVertex* newVertex(const XCTessVertex& vertex);
    // Frees the vertex records of an earlier polygon.
    void freeVertices();

    static void CBBeginTess(unsigned type);
    static void CBEndTess();
    static void CBVertexDataTess(void* vertex, void* polygonData);
    static void CBErrorTess(unsigned error);
    static void CBCombineTess(double coords[3], void* neighbours[4], float weights[4], void** out);
    static void CBEdgeFlag(unsigned char flag);

    // The triangulator whose callbacks run (GLU's callbacks here carry no user pointer).
    static XCPolygonTriangulator* s_currentTriangulator;

    XCTriangleList* triangleList = nullptr;
    GLUtesselator* tesselator = nullptr;
    uint32_t primitiveType = 0;
    std::vector<XCTessVertex*> ownedVertices;
    uint32_t vertexCounter = 0;
    XCTessVertex firstVertex;
    XCTessVertex lastVertex;
    bool stripParity = false;
    bool edgeFlag = true;
    uint32_t firstNewIndex = 0;
    std::string errorText;

private:
    void newTesselator();
    void begin(unsigned type);
    void vertex(XCTessVertex& vertex, void* polygonData);
    void error(unsigned code);
    void combine(const double coords[3], void* const neighbours[4], const float weights[4], void** out);
    void appendCorner(const XCTessVertex& vertex);
    void closeTriangle(void* polygonData);
};

// Sets the current triangulator for the lifetime of the guard and restores the previous one after.
class XCCurrentTriangulator {
public:
    explicit XCCurrentTriangulator(XCPolygonTriangulator* triangulator)
        : m_previous(XCPolygonTriangulator::s_currentTriangulator) {
        XCPolygonTriangulator::s_currentTriangulator = triangulator;
    }
    ~XCCurrentTriangulator() { XCPolygonTriangulator::s_currentTriangulator = m_previous; }
    XCCurrentTriangulator(const XCCurrentTriangulator&) = delete;
    XCCurrentTriangulator& operator=(const XCCurrentTriangulator&) = delete;

private:
    XCPolygonTriangulator* m_previous;
};

} // namespace Quorin
