// The legacy triangle mesh: its editors and the rebuild that derives sections, normals, boxes,
// feature edges and connected parts from the triangles.
#include "QrSln/QrvMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Qrv {

namespace {

// Marks a triangle that computeParts has not labelled yet.
constexpr uint32_t kNoPart = 0xFFFFFFFFu;
constexpr float kPi = 3.1415927f;

using Point = Mesh::Point;

Point sub(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point cross(const Point& a, const Point& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// (0, 0, 0) for a vector without length, the vector itself at exactly unit length, else the
// vector divided by its length.
Point unit(const Point& a) {
    const float squared = dot(a, a);
    // The negated comparison also catches a squared length that is not a number, which `squared <=
    // 0.0f` would let through to the division.
    if (!(squared > 0.0f))
        return {0.0f, 0.0f, 0.0f};
    if (squared == 1.0f)
        return a;
    const float length = std::sqrt(squared);
    return {a.x / length, a.y / length, a.z / length};
}

// The angle between two edges leaving a corner. The cosine is clamped: in a sliver it can round
// beyond ±1, and the angle that is not a number would make the smoothed normals of every triangle
// around that vertex (0, 0, 0). A corner with an edge of no length has the angle 0 (its triangle
// has no area and no normal, so it weighs nothing either way).
float cornerAngle(const Point& toA, const Point& toB) {
    // Multiplying the squared lengths first lets one square root serve both edges.
    const float lengths = dot(toA, toA) * dot(toB, toB);
    if (!(lengths > 0.0f))
        return 0.0f;
    return std::acos(std::clamp(dot(toA, toB) / std::sqrt(lengths), -1.0f, 1.0f));
}

// Wall-clock seconds in steps of one millisecond: two edits within the same millisecond can get
// equal times, and a clock that is set back gives a smaller one.
double now() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<double>(ms.count()) / 1000.0;
}

// What smoothing and edge detection need of a triangle: its unit normal, which is (0, 0, 0)
// without area, and the angles in radians at corners 0, 1 and 2.
struct FaceInfo {
    Point normal;
    float angles[3];
};

FaceInfo faceInfo(const Mesh::Impl& mesh, const Mesh::Triangle& t) {
    const Point& p0 = mesh.positions[t[0]];
    const Point& p1 = mesh.positions[t[1]];
    const Point& p2 = mesh.positions[t[2]];
    FaceInfo info{};
    // The corner order decides which way the normal points; swapping two corners turns it round.
    // Code that compares faces has to allow for both directions.
    info.normal = unit(cross(sub(p1, p0), sub(p2, p0)));
    info.angles[0] = cornerAngle(sub(p2, p0), sub(p1, p0));
    info.angles[1] = cornerAngle(sub(p2, p1), sub(p0, p1));
    // The angles of a triangle add up to pi, so the third needs no arc cosine. When corners 0 and
    // 1 coincide, the first two angles are 0 and this one becomes pi, but the normal is then (0,
    // 0, 0) and the angle has no effect.
    info.angles[2] = kPi - info.angles[0] - info.angles[1];
    return info;
}

// For each vertex, the triangles (of a given list, by position in it) that use it, ascending; a
// triangle naming the vertex at two corners is listed twice. One flat array with an offset per
// vertex, so no list costs an allocation of its own.
class Adjacency {
public:
    // Built in two passes, counting and then filling. Triangles (0,1,2) and (0,2,3) over four
    // vertices first give the counts [0,2,1,2,1], then the offsets [0,2,3,5,6]: vertex 2 owns
    // entries 3 and 4. The vertex indices are not checked here and must be below the vertex count.
    Adjacency(const Mesh::Impl& mesh, const std::vector<uint32_t>& triangles) : m_offsets(mesh.vertexCount() + 1, 0) {
        for (const uint32_t t : triangles) {
            for (const uint32_t v : mesh.triangles[t])
                ++m_offsets[v + 1];
        }
        for (size_t v = 1; v < m_offsets.size(); ++v)
            m_offsets[v] += m_offsets[v - 1];
        m_entries.resize(m_offsets.back());
        // A separate write cursor per vertex, since begin() and end() still need the offsets
        // unchanged. Going through the triangles in rising order is what makes each vertex's list
        // ascending.
        std::vector<uint32_t> fill(m_offsets.begin(), m_offsets.end() - 1);
        for (uint32_t i = 0; i < triangles.size(); ++i) {
            // The entry is the position in the given list, not the triangle's index in the mesh.
            // The two agree only for a list such as allTriangles() returns; smoothSection has to
            // translate through its own list.
            for (const uint32_t v : mesh.triangles[triangles[i]])
                m_entries[fill[v]++] = i;
        }
    }
    [[nodiscard]] const uint32_t* begin(uint32_t vertex) const { return m_entries.data() + m_offsets[vertex]; }
    [[nodiscard]] const uint32_t* end(uint32_t vertex) const { return m_entries.data() + m_offsets[vertex + 1]; }
    [[nodiscard]] size_t size(uint32_t vertex) const { return m_offsets[vertex + 1] - m_offsets[vertex]; }

private:
    std::vector<size_t> m_offsets;
    std::vector<uint32_t> m_entries;
};

bool allZero(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Two comparisons instead of `!= 0.0f`, so that a value that is not a number counts as
        // zero too.
        if (values[i] < 0.0f || values[i] > 0.0f)
            return false;
    }
    return true;
}

// addTriangle makes room for normals and UVs whether or not they are set later. Dropping a list
// that holds nothing but zeros is what tells rebuild() to derive the normals. The cast relies on a
// triple being plain floats without padding.
template <typename Triple> void emptyWhenAllZero(std::vector<Triple>& list) {
    for (const Triple& triple : list) {
        if (!allZero(reinterpret_cast<const float*>(triple.data()), sizeof(Triple) / sizeof(float)))
            return;
    }
    list.clear();
}

template <typename T> void reorder(std::vector<T>& list, const std::vector<std::pair<uint32_t, uint32_t>>& order) {
    // A list dropped by emptyWhenAllZero has no entry for the indices in `order`, so it must stay
    // empty here.
    if (list.empty())
        return;
    std::vector<T> sorted;
    sorted.reserve(list.size());
    for (const auto& [material, index] : order)
        sorted.push_back(list[index]);
    list = std::move(sorted);
}

// The triangle index is the second half of the sort key, so triangles of one material keep their
// order and sorting a sorted mesh moves nothing. The lists that run parallel to the triangles must
// go through the same order, or materials, normals and UVs would end up on other triangles.
void sortByMaterial(Mesh::Impl& mesh) {
    emptyWhenAllZero(mesh.uvs);
    emptyWhenAllZero(mesh.normals);
    std::vector<std::pair<uint32_t, uint32_t>> order; // (material id, triangle index)
    order.reserve(mesh.triangleCount());
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t)
        order.emplace_back(mesh.materialIds[t], t);
    std::sort(order.begin(), order.end());
    reorder(mesh.triangles, order);
    reorder(mesh.materialIds, order);
    reorder(mesh.normals, order);
    reorder(mesh.uvs, order);
}

// Relies on the triangles being sorted by material, so that each material is one run: the ids 2,
// 2, 5, 5, 5 give the starts 0 and 2.
void computeSections(Mesh::Impl& mesh) {
    mesh.sectionStarts.clear();
    if (mesh.triangles.empty())
        return;
    mesh.sectionStarts.reserve(200);
    mesh.sectionStarts.push_back(0);
    for (uint32_t i = 1; i < mesh.triangleCount(); ++i) {
        if (mesh.materialIds[i] != mesh.materialIds[i - 1])
            mesh.sectionStarts.push_back(i);
    }
}

// One past the section's last triangle. The last section has no successor and ends with the
// triangle list.
uint32_t sectionEnd(const Mesh::Impl& mesh, uint32_t section) {
    return section + 1 < mesh.sectionStarts.size() ? mesh.sectionStarts[section + 1] : mesh.triangleCount();
}

void computeBoxes(Mesh::Impl& mesh) {
    mesh.box = Mesh::Box{};
    mesh.materialBoxes.clear();
    for (uint32_t s = 0; s < mesh.sectionStarts.size(); ++s) {
        const uint32_t start = mesh.sectionStarts[s];
        const uint32_t material = mesh.materialIds[start];
        // Sorting leaves one section per material, so a fresh box can be inserted for each section
        // without losing an earlier one. It is looked up after the insert, to be extended in
        // place.
        mesh.materialBoxes.insert(material, Mesh::Box{});
        Mesh::Box& box = *mesh.materialBoxes.find(material);
        for (uint32_t t = start; t < sectionEnd(mesh, s); ++t) {
            for (const uint32_t v : mesh.triangles[t]) {
                const Point& p = mesh.positions[v];
                const float corner[3] = {p.x, p.y, p.z};
                box.extend(corner);
                mesh.box.extend(corner);
            }
        }
    }
}

bool uses(const Mesh::Triangle& triangle, uint32_t vertex) {
    return triangle[0] == vertex || triangle[1] == vertex || triangle[2] == vertex;
}

// Boundary edges once, shared edges once from their lower triangle when the faces are not
// parallel. The triangles sharing an edge are those of both ends' lists; the shorter list is
// walked, which finds the same triangles in the same order.
void computeEdges(Mesh::Impl& mesh, const std::vector<FaceInfo>& faces, const Adjacency& adjacency) {
    // None: no other triangle on the edge so far. Skip: a lower triangle has dealt with it, or the
    // faces are parallel. Append: a higher triangle meets this one at an angle.
    enum class Decision { None, Skip, Append };
    mesh.edges.clear();
    mesh.edges.reserve(static_cast<size_t>(mesh.triangleCount()) * 3);
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = mesh.triangles[t][k];
            const uint32_t b = mesh.triangles[t][(k + 1) % 3];
            const uint32_t walked = adjacency.size(a) <= adjacency.size(b) ? a : b;
            const uint32_t other = walked == a ? b : a;
            Decision decision = Decision::None;
            for (const uint32_t* u = adjacency.begin(walked); u != adjacency.end(walked); ++u) {
                // The adjacency entries serve directly as triangle indices here, which holds
                // because rebuild() passes the list of all triangles in order.
                if (*u == t || !uses(mesh.triangles[*u], other))
                    continue;
                // Entries ascend, so lower triangles are met before higher ones. A higher triangle
                // overrides an earlier Skip, and with several higher ones the last decides.
                if (*u < t) {
                    if (decision == Decision::None)
                        decision = Decision::Skip;
                } else {
                    // The absolute value treats faces wound in opposite directions as parallel as
                    // well. The threshold allows about a quarter of a degree. A triangle without
                    // area has a zero normal, so the product is 0 and the edge is kept.
                    const bool parallel = std::fabs(dot(faces[*u].normal, faces[t].normal)) > 0.99999f;
                    decision = parallel ? Decision::Skip : Decision::Append;
                }
            }
            // None also gets here and is appended: that is the boundary edge.
            if (decision != Decision::Skip)
                mesh.edges.emplace_back(a, b);
        }
    }
}

// One label per set of triangles connected through shared vertices, grown section by section from
// each section's first unlabelled triangle. A triangle is queued once at most, which labels the
// same sets as queuing it once per neighbour while keeping large fans linear.
void computeParts(Mesh::Impl& mesh, const Adjacency& adjacency) {
    mesh.parts.assign(mesh.triangleCount(), kNoPart);
    std::vector<bool> queued(mesh.triangleCount(), false);
    uint32_t label = 0;
    std::vector<uint32_t> list;
    for (uint32_t s = 0; s < mesh.sectionStarts.size(); ++s) {
        const uint32_t start = mesh.sectionStarts[s];
        const uint32_t end = sectionEnd(mesh, s);
        // The first triangle may already have a label, since growth follows shared vertices across
        // section borders. The label is still raised afterwards, so labels differ between parts
        // but can leave gaps: if triangles 0 and 1 touch, triangle 2 stands apart and each is a
        // section of its own, the labels are 0, 0, 2.
        list.assign(1, start);
        uint32_t seed = 0;
        size_t read = 0;
        while (read < list.size()) {
            const uint32_t t = list[read];
            if (mesh.parts[t] == kNoPart) {
                mesh.parts[t] = label;
                for (const uint32_t v : mesh.triangles[t]) {
                    for (const uint32_t* u = adjacency.begin(v); u != adjacency.end(v); ++u) {
                        if (mesh.parts[*u] == kNoPart && !queued[*u]) {
                            queued[*u] = true;
                            list.push_back(*u);
                        }
                    }
                }
            }
            ++read;
            if (read < list.size())
                continue;
            ++label;
            ++seed;
            // What lies before the last seed is labelled already, so the search resumes right
            // behind it instead of at the section's start. When nothing is found, `read` stays at
            // the end of the list and the loop stops.
            for (uint32_t i = start + seed; i < end; ++i) {
                if (mesh.parts[i] == kNoPart) {
                    seed = i - start;
                    list.assign(1, i);
                    read = 0;
                    break;
                }
            }
        }
    }
}

std::vector<uint32_t> allTriangles(const Mesh::Impl& mesh) {
    std::vector<uint32_t> list(mesh.triangleCount());
    for (uint32_t t = 0; t < list.size(); ++t)
        list[t] = t;
    return list;
}

} // namespace

// Uses only the lowest and the third byte of the id: 0x00020003 gives 33 * 3 + 2 = 101. Ids that
// differ only in the other two bytes get the same hash and are told apart by the equality
// function.
uint32_t Mesh::materialHash(const uint32_t& key) {
    return 33u * (key & 0xFFu) + ((key >> 16) & 0xFFu);
}

Mesh::Impl::Impl()
    : materialBoxes(1024, 1024, &Mesh::materialHash, [](const uint32_t& a, const uint32_t& b) { return a == b; }) {}

// Sorting comes first because the sections, faces, adjacency, edges and parts refer to triangles
// by index. Vertices are not moved.
void Mesh::Impl::rebuild() {
    sortByMaterial(*this);
    computeSections(*this);
    const std::vector<uint32_t> all = allTriangles(*this);
    std::vector<FaceInfo> faces;
    faces.reserve(triangleCount());
    for (const Triangle& t : triangles)
        faces.push_back(faceInfo(*this, t));
    const Adjacency adjacency(*this, all);
    // Empty only when no triangle had a normal set. If just one had, the list stays, and the
    // triangles without normals keep their zeros. Normals derived here are kept by later rebuilds,
    // unless they are all zero.
    if (normals.empty()) {
        normals.reserve(triangleCount());
        for (const FaceInfo& face : faces)
            normals.push_back({face.normal, face.normal, face.normal});
    }
    computeBoxes(*this);
    computeEdges(*this, faces, adjacency);
    computeParts(*this, adjacency);
}

Mesh::Mesh() : m_impl(std::make_shared<Impl>()) {
    m_impl->modificationTime = now();
}

Mesh::~Mesh() = default;

// Runs after the destructor of the derived editor, so the time is taken once the rebuild is done.
Mesh::EditorBase::~EditorBase() {
    if (!m_silent)
        m_mesh->m_impl->modificationTime = now();
}

// The rebuild happens once, here, and not at each edit: until the editor is gone, sections, boxes,
// edges and parts still describe the mesh before the edits. The mesh must outlive its editor.
Mesh::Editor::~Editor() {
    m_mesh->impl().rebuild();
}

// The returned index stays valid, since rebuild() does not reorder vertices.
uint32_t Mesh::Editor::addVertex(const Point& position) {
    Impl& mesh = m_mesh->impl();
    mesh.positions.push_back(position);
    return mesh.vertexCount() - 1;
}

// Keeps the four per-triangle lists at one length, also when an earlier rebuild had dropped the
// normals or UVs. The returned index holds only while this editor lives, because the rebuild sorts
// the triangles. The vertices must exist by then.
uint32_t Mesh::Editor::addTriangle(uint32_t v0, uint32_t v1, uint32_t v2, uint32_t materialId) {
    Impl& mesh = m_mesh->impl();
    mesh.triangles.push_back({v0, v1, v2});
    mesh.materialIds.push_back(materialId);
    mesh.uvs.resize(mesh.triangles.size());
    mesh.normals.resize(mesh.triangles.size());
    return mesh.triangleCount() - 1;
}

void Mesh::Editor::setTriangleNormals(uint32_t triangle, const float (&n)[9]) {
    m_mesh->impl().normals[triangle] = {Point{n[0], n[1], n[2]}, Point{n[3], n[4], n[5]}, Point{n[6], n[7], n[8]}};
}

void Mesh::Editor::setTriangleUVs(uint32_t triangle, const float (&uv)[6]) {
    m_mesh->impl().uvs[triangle] = {UV{uv[0], uv[1]}, UV{uv[2], uv[3]}, UV{uv[4], uv[5]}};
}

// Works on the sections and normals left by the last rebuild, so triangles must have been added
// through an editor that is already gone. Only neighbours in the same section count, which keeps
// borders between materials sharp.
void Mesh::Editor::smoothSection(uint32_t section, float creaseAngle) {
    Impl& mesh = m_mesh->impl();
    const uint32_t start = mesh.sectionStarts[section];
    const uint32_t end = sectionEnd(mesh, section);
    std::vector<uint32_t> listed;
    for (uint32_t t = start; t < end; ++t)
        listed.push_back(t);
    std::vector<FaceInfo> faces;
    faces.reserve(listed.size());
    for (const uint32_t t : listed)
        faces.push_back(faceInfo(mesh, mesh.triangles[t]));
    const Adjacency adjacency(mesh, listed);
    // Comparing cosines saves an arc cosine per pair of faces. 45 degrees gives about 0.707, and a
    // smaller angle between faces means a larger cosine.
    const float limit = std::cos(creaseAngle * 0.017453292f);

    const auto smoothNormal = [&](uint32_t local, int corner) -> Point {
        const FaceInfo& face = faces[local];
        // A crease angle of 0 asks for flat shading: each corner gets the face's own normal.
        if (limit >= 1.0f)
            return face.normal;
        const uint32_t v = mesh.triangles[listed[local]][corner];
        Point sum{0.0f, 0.0f, 0.0f};
        for (const uint32_t* u = adjacency.begin(v); u != adjacency.end(v); ++u) {
            const Triangle& other = mesh.triangles[listed[*u]];
            const FaceInfo& info = faces[*u];
            // Weighting by the angle at the shared vertex keeps the result independent of how a
            // flat area is cut into triangles.
            const float w = other[1] == v ? info.angles[1] : other[2] == v ? info.angles[2] : info.angles[0];
            const float d = dot(info.normal, face.normal);
            // A neighbour wound the other way is turned round before it is added. At 45 degrees a
            // product of 0.9 adds the normal, -0.9 subtracts it, and 0.5 leaves it out as a
            // crease.
            float sign = 0.0f;
            if (d >= limit)
                sign = 1.0f;
            else if (d <= -limit)
                sign = -1.0f;
            else
                continue;
            sum = {sum.x + sign * w * info.normal.x, sum.y + sign * w * info.normal.y, sum.z + sign * w * info.normal.z};
        }
        return unit(sum);
    };

    // smoothNormal reads only the face normals computed above, not the list being written, so the
    // order of triangles and corners does not affect the result.
    for (uint32_t local = 0; local < listed.size(); ++local) {
        std::array<Point, 3>& normals = mesh.normals[listed[local]];
        for (int corner = 2; corner >= 0; --corner)
            normals[corner] = smoothNormal(local, corner);
    }
}

} // namespace Qrv
