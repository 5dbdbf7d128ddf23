// A definition's geometry turned into a triangulated mesh: triangles as they are, polygons and
// polygons with holes through the GLU tesselator.
#include "QrSln/QrvMesh.h"
#include "SlnLoaderObjects.h"
#include "XCPolygonTriangulator.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Quorin::Vexil {

// The vertices left out of a mesh: those with a coordinate at or beyond the limit.
struct XCInvalidVertex {
    bool touched = false; // the current face touched such a vertex
    double limit = 1e30;
    std::vector<uint32_t> indices; // ascending
};

} // namespace Quorin::Vexil

namespace QrSln {

namespace {

using Quorin::XCPolygonTriangulator;
using Quorin::Vexil::XCInvalidVertex;

// Copies the usable vertices on construction and then takes the faces one at a time. Its editor
// rebuilds the mesh on destruction, so the builder must be gone before sections or normals are
// read.
class MeshBuilder {
public:
    MeshBuilder(Qrv::Mesh& mesh, ISlnList<CSlnPoint>* vertices) : m_mesh(mesh), m_editor(mesh, false) {
        m_fileVertexCount = vertices ? std::max(vertices->getCount(), 0) : 0;
        for (int i = 0; i < m_fileVertexCount; ++i) {
            const CSlnPoint& p = *vertices->getItem(i);
            if (outOfRange(p.x) || outOfRange(p.y) || outOfRange(p.z)) {
                // Indices are added in rising order, which the binary search in map() depends on.
                m_invalid.indices.push_back(static_cast<uint32_t>(i));
                continue;
            }
            m_editor.addVertex({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        }
    }

    // Holes are looked at first, so that a three-cornered face with holes also goes through the
    // tesselator. A face without holes and with fewer than three corners adds nothing.
    void addFace(ISlnFace& face) {
        ISlnList<SSlnCorner>* corners = face.getCorners();
        ISlnList<ISlnHole>* holes = face.getHoles();
        const int n = corners ? corners->getCount() : 0;
        if (holes && holes->getCount() > 0)
            addPolygon(face, true);
        else if (n >= 4)
            addPolygon(face, false);
        else if (n == 3)
            addTriangle(face);
    }

private:
    // Also true for coordinates that are not numbers, which the tesselator cannot order.
    bool outOfRange(double coordinate) const { return !(std::fabs(coordinate) < m_invalid.limit); }

    // The mesh index of a file vertex, or none when it was left out or is not a vertex of the file.
    std::optional<uint32_t> map(int32_t index) {
        // The bound is the file's vertex count, not the mesh's, because faces number the vertices
        // as the file does.
        if (index < 0 || index >= m_fileVertexCount) {
            m_invalid.touched = true;
            return std::nullopt;
        }
        const auto below = std::lower_bound(m_invalid.indices.begin(), m_invalid.indices.end(),
                                            static_cast<uint32_t>(index));
        if (below != m_invalid.indices.end() && *below == static_cast<uint32_t>(index)) {
            m_invalid.touched = true;
            return std::nullopt;
        }
        // Each vertex left out before this one moves it down by one. With 2 and 5 left out, file
        // vertex 4 becomes 3 and file vertex 7 becomes 5.
        return static_cast<uint32_t>(index) - static_cast<uint32_t>(below - m_invalid.indices.begin());
    }

    // The three corners are mapped before anything is added, so a corner without a mesh vertex
    // drops the whole triangle and leaves no trace of it in the mesh.
    void addTriangle(ISlnFace& face) {
        ISlnList<SSlnCorner>* list = face.getCorners();
        SSlnCorner c[3];
        uint32_t mapped[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = *list->getItem(k);
            const std::optional<uint32_t> index = map(c[k].vertex);
            if (!index)
                return;
            mapped[k] = *index;
        }
        const uint32_t t =
            m_editor.addTriangle(mapped[0], mapped[1], mapped[2], static_cast<uint32_t>(face.getMaterialId()));
        // Normals and UVs are taken only when the three corners all carry them; a partly filled
        // set would mix real values with unset ones.
        const auto all = [&](int32_t flag) {
            return (c[0].flags & flag) && (c[1].flags & flag) && (c[2].flags & flag);
        };
        if (all(SSlnCorner::kHasNormal)) {
            const float normals[9] = {c[0].nx, c[0].ny, c[0].nz, c[1].nx, c[1].ny, c[1].nz, c[2].nx, c[2].ny, c[2].nz};
            m_editor.setTriangleNormals(t, normals);
        }
        if (all(SSlnCorner::kHasUV)) {
            const float uvs[6] = {c[0].u, c[0].v, c[1].u, c[1].v, c[2].u, c[2].v};
            m_editor.setTriangleUVs(t, uvs);
        }
    }

    // One contour for the tesselator; false when a corner names a vertex that was left out.
    bool contour(ISlnList<SSlnCorner>* list, std::vector<XCPolygonTriangulator::Corner>& out) {
        int count = list ? list->getCount() : 0;
        // A contour that repeats its first vertex at the end is shortened: 4, 7, 9, 4 is passed on
        // as 4, 7, 9.
        if (count > 1 && list->getItem(count - 1)->vertex == list->getItem(0)->vertex)
            --count;
        bool valid = true;
        for (int i = 0; i < count; ++i) {
            const SSlnCorner corner = *list->getItem(i);
            const std::optional<uint32_t> index = map(corner.vertex);
            if (!index) {
                // The loop goes on after a bad corner, so `out` is incomplete when the result is
                // false and the caller must not use it.
                valid = false;
                continue;
            }
            // Read back from the mesh, so that the tesselator works on the same rounded float
            // position that the mesh stores.
            const Qrv::Mesh::Point& p = m_mesh.impl().positions[*index];
            XCPolygonTriangulator::Corner c{{p.x, p.y, p.z}, {}};
            c.vertex.index = *index;
            c.vertex.attributes.edgeFlag = true;
            if (corner.flags & SSlnCorner::kHasUV) {
                c.vertex.attributes.hasUV = true;
                c.vertex.attributes.u = corner.u;
                c.vertex.attributes.v = corner.v;
            }
            out.push_back(c);
        }
        return valid;
    }

    void addPolygon(ISlnFace& face, bool withHoles) {
        std::vector<std::vector<XCPolygonTriangulator::Corner>> contours(1);
        bool valid = contour(face.getCorners(), contours[0]);
        if (withHoles) {
            ISlnList<ISlnHole>* holes = face.getHoles();
            for (int h = 0; h < holes->getCount(); ++h) {
                contours.emplace_back();
                // contour() stands before `&& valid` so that it still runs for each hole after an
                // earlier one has failed.
                valid = contour(holes->getItem(h)->getCorners(), contours.back()) && valid;
            }
        }
        // A single bad corner, in the outline or in a hole, drops the whole face. Leaving out just
        // that hole would fill it.
        if (!valid)
            return;
        // The vertex count is passed because the result names mesh vertices directly: with 100
        // vertices in the mesh, two added ones are 100 and 101. No vertex may be added between
        // this call and appendResult.
        m_triangulator.triangulate(m_list, m_mesh.impl().vertexCount(), contours, &face, true);
        // Without holes a negative material id becomes 0. With holes it is kept, so -1 turns into
        // 4294967295 in the cast below, as it does for plain triangles.
        const int32_t material = withHoles ? face.getMaterialId() : std::max(face.getMaterialId(), 0);
        appendResult(static_cast<uint32_t>(material));
    }

    void appendResult(uint32_t material) {
        const std::vector<double>& coords = m_list.addedVertexCoords;
        // Added in the tesselator's order, directly behind the existing vertices, since the
        // triangles below already refer to them by those indices.
        for (uint32_t i = 0; i < m_list.addedVertexCount; ++i) {
            m_editor.addVertex({static_cast<float>(coords[i * 3]), static_cast<float>(coords[i * 3 + 1]),
                                static_cast<float>(coords[i * 3 + 2])});
        }
        for (uint32_t t = 0; t < m_list.triangleCount; ++t) {
            const uint32_t* v = &m_list.vertexIndices[t * 3];
            const Quorin::XCCornerAttributes* a = &m_list.cornerAttributes[t * 3];
            const uint32_t added = m_editor.addTriangle(v[0], v[1], v[2], material);
            const float uvs[6] = {a[0].u, a[0].v, a[1].u, a[1].v, a[2].u, a[2].v};
            m_editor.setTriangleUVs(added, uvs);
        }
    }

    Qrv::Mesh& m_mesh;
    Qrv::Mesh::Editor m_editor;
    // Counts the file's vertices including those left out, so it can be larger than the mesh's
    // vertex count.
    int m_fileVertexCount = 0;
    XCInvalidVertex m_invalid;
    XCPolygonTriangulator m_triangulator;
    Quorin::XCTriangleList m_list;
};

} // namespace

std::shared_ptr<Qrv::Mesh>& CSlnLoaderDefinition::getMesh(std::shared_ptr<Qrv::Mesh>& mesh) {
    // The caller's pointer is replaced even when the definition has no vertices or faces; the
    // result is then an empty mesh, not null.
    mesh = std::make_shared<Qrv::Mesh>();
    {
        // The inner scope ends the builder, and with it the first rebuild, before smoothing
        // starts. Without it there would be no sections yet and the loop below would do nothing.
        MeshBuilder builder(*mesh, getVertices());
        ISlnList<ISlnFace>* faces = getFaces();
        const int count = faces ? faces->getCount() : 0;
        for (int i = 0; i < count; ++i)
            builder.addFace(*faces->getItem(i));
    }
    // A second editor on the finished sections. smoothSection changes only normals, so the
    // sections stay valid throughout the loop; the closing rebuild runs as the function returns.
    Qrv::Mesh::Editor smoothing(*mesh, false);
    for (uint32_t s = 0; s < mesh->sectionCount(); ++s)
        smoothing.smoothSection(s, 45.0f);
    return mesh;
}

} // namespace QrSln
