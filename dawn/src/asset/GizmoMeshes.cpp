/*
 * Builds the gizmo meshes from vertex and index tables and from computed circles, grids and basic
 * shapes. Each public function, directly or through targetMeshNamed, starts with emptyMesh, adds
 * sections of triangles or line segments, and sets the name last. Indices count from 0 within
 * their own section, so inserting or moving a vertex means correcting that section's index list
 * and no other. Nothing here keeps state between calls.
 */
#include "asset/GizmoMeshes.h"

#include "asset/AssetFactory.h"
#include "asset/asset/MeshAsset.h"
#include "document/Uri.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/ext/scalar_constants.hpp>

#include <cmath>
#include <initializer_list>
#include <string>

namespace quorin::dawn::gizmo {
namespace {

// A full turn as the gizmos' circles step it, in single precision.
constexpr float kTurn = 6.2831855f;

// The request becomes the descriptor of a generated mesh asset. Callers use the result without a
// null test, so they rely on createAsset answering a Mesh descriptor with a MeshAsset.
std::shared_ptr<MeshAsset> emptyMesh(const Uri& request) {
    return std::dynamic_pointer_cast<MeshAsset>(createAsset(generatedAssetDescriptor(AssetType::Mesh, request)));
}

std::shared_ptr<SubMesh> triangles(std::initializer_list<glm::vec3> vertices,
                                   std::initializer_list<glm::uvec3> indices) {
    auto section = std::make_shared<SubMesh>();
    section->vertices = vertices;
    section->triangles = indices;
    return section;
}

std::shared_ptr<SubLine> lines(std::initializer_list<glm::vec3> vertices, std::initializer_list<glm::uvec2> indices) {
    auto section = std::make_shared<SubLine>();
    section->vertices = vertices;
    section->segments = indices;
    return section;
}

// The angle of step i of a circle cut into `steps`, computed in single precision.
float circleAngle(std::uint32_t i, std::uint32_t steps) {
    return static_cast<float>(i) * kTurn / static_cast<float>(steps);
}

std::shared_ptr<MeshAsset> named(std::shared_ptr<MeshAsset> mesh, const std::string& name) {
    mesh->setName(name);
    return mesh;
}

// transform changes the section in place, so the shape is first appended to a new section. This
// lets one arrow or square be placed three times from the same source.
void addCopy(MeshAsset& mesh, const SubMesh& shape, const glm::mat4& matrix) {
    auto section = std::make_shared<SubMesh>();
    section->append(shape);
    section->transform(matrix);
    mesh.addSection(std::move(section));
}

// The disc and the padlock of the camera's and the light's targets.
std::shared_ptr<MeshAsset> targetMeshNamed(const Uri& request, const std::string& name) {
    // Vertex 0 is the centre and the rim takes vertices 1 to 20. Step i has just added rim vertex
    // i + 1, so it can close the triangle {0, i, i + 1}: step 1 gives {0, 1, 2} and step 19 gives
    // {0, 19, 20}. Step 0 has no earlier rim vertex to join.
    constexpr std::uint32_t steps = 20;
    constexpr float radius = 0.1f;
    auto disc = std::make_shared<SubMesh>();
    disc->vertices.push_back({0.0f, 0.0f, 0.0f});
    for (std::uint32_t i = 0; i < steps; ++i) {
        const float a = circleAngle(i, steps);
        disc->vertices.push_back({radius * std::cos(a), radius * std::sin(a), 0.0f});
        if (i > 0) {
            disc->triangles.push_back({0, i, i + 1});
        }
    }
    // Closes the disc from the last rim vertex, 20, back to the first, 1, which makes 20
    // triangles.
    disc->triangles.push_back({0, steps, 1});

    auto mesh = emptyMesh(request);
    mesh->addSection(std::move(disc));
    // The padlock lies outside the disc, up and to the right. Vertices 0 to 3 are the body, 0.2
    // wide and 0.12 high. The shackle is 0.02 thick: a left post (4 to 7), a bar (7 to 10) and a
    // right post (10 to 13). The bar shares vertices 7 and 10 with the posts, so moving either one
    // changes two parts.
    mesh->addSection(triangles({{0.1f, 0.1f, 0.0f},
                                {0.3f, 0.1f, 0.0f},
                                {0.1f, 0.22f, 0.0f},
                                {0.3f, 0.22f, 0.0f},
                                {0.13f, 0.22f, 0.0f},
                                {0.13f, 0.3f, 0.0f},
                                {0.15f, 0.22f, 0.0f},
                                {0.15f, 0.3f, 0.0f},
                                {0.15f, 0.28f, 0.0f},
                                {0.25f, 0.28f, 0.0f},
                                {0.25f, 0.3f, 0.0f},
                                {0.25f, 0.22f, 0.0f},
                                {0.27f, 0.22f, 0.0f},
                                {0.27f, 0.3f, 0.0f}},
                               {{0, 1, 3},
                                {0, 3, 2},
                                {4, 6, 7},
                                {4, 7, 5},
                                {7, 8, 9},
                                {7, 9, 10},
                                {10, 11, 12},
                                {10, 12, 13}}));
    return named(std::move(mesh), name);
}

// Lines over the square from -200 to 200 on the ground, one pair per step of `step` units.
std::shared_ptr<SubLine> gridLines(int step) {
    constexpr int extent = 200;
    auto section = std::make_shared<SubLine>();
    // `step` must be positive for the loop to end, and must divide 400 for the last line to fall
    // on +200. A step of 10 visits 41 positions and gives 82 lines.
    for (int k = -extent; k <= extent; k += step) {
        // Taken before the insert, so that n to n + 3 are the four vertices added in this pass.
        const auto n = static_cast<std::uint32_t>(section->vertices.size());
        const auto at = static_cast<float>(k);
        const auto edge = static_cast<float>(extent);
        // The first pair is the line parallel to z at x = k, the second the line parallel to x at
        // z = k.
        section->vertices.insert(section->vertices.end(),
                                 {{at, 0.0f, edge}, {at, 0.0f, -edge}, {edge, 0.0f, at}, {-edge, 0.0f, at}});
        section->segments.push_back({n, n + 1});
        section->segments.push_back({n + 2, n + 3});
    }
    return section;
}

} // namespace

std::shared_ptr<MeshAsset> transformMesh(const Uri& request) {
    const float quarter = glm::half_pi<float>();
    const glm::mat4 identity(1.0f);
    // Mx turns the y arrow onto +x, Mz onto +z.
    const glm::mat4 mx =
        glm::rotate(glm::rotate(identity, -quarter, glm::vec3{0.0f, 1.0f, 0.0f}), -quarter, glm::vec3{1.0f, 0.0f, 0.0f});
    // glm::rotate multiplies on the right, so the turn written last acts first. Mz takes +y to -x
    // about z, then -x to +z about y; Mx takes +y to -z about x, then -z to +x about y.
    const glm::mat4 mz =
        glm::rotate(glm::rotate(identity, quarter, glm::vec3{0.0f, 1.0f, 0.0f}), quarter, glm::vec3{0.0f, 0.0f, 1.0f});
    const std::initializer_list<glm::mat4> axes{mx, identity, mz};

    // Built once along +y, the direction that the identity matrix keeps and that mx and mz turn to
    // the other two axes.
    SubMesh arrow;
    arrow.append(SubMesh::cylinder(24, 0.03f, 1.0f, glm::vec3{0.0f}));
    arrow.append(SubMesh::cone(24, 0.07f, 0.3f, glm::vec3{0.0f, 1.0f, 0.0f}));
    const SubMesh square = SubMesh::square(0.4f, glm::vec3{0.2f, 0.0f, 0.2f});

    auto mesh = emptyMesh(request);
    for (const glm::mat4& matrix : axes) {
        addCopy(*mesh, arrow, matrix);
    }
    addCopy(*mesh, SubMesh::sphere(24, 0.12f, glm::vec3{0.0f}), identity);
    // The point (0.2, 0, 0.2) given to the square goes to (0, 0.2, 0.2) under mx and to (0.2, 0.2,
    // 0) under mz. Each square is thus placed between the two axes that its matrix's arrow does
    // not follow, on their positive sides.
    for (const glm::mat4& matrix : axes) {
        addCopy(*mesh, square, matrix);
    }
    addCopy(*mesh, SubMesh::ringSector(1.0f, 0.9f, 24, 0.0, 90.0, glm::vec3{0.0f}), identity);
    addCopy(*mesh, SubMesh::box(0.15f, glm::vec3{0.0f, 1.375f, 0.0f}), identity);
    return named(std::move(mesh), "Gizmo");
}

std::shared_ptr<MeshAsset> cameraMesh(const Uri& request) {
    auto mesh = emptyMesh(request);
    // Four lines from the origin, each at 45 degrees to the -z axis, since they move 10 sideways
    // for 10 in depth.
    mesh->addSection(lines({{0.0f, 0.0f, 0.0f},
                            {0.0f, 10.0f, -10.0f},
                            {0.0f, -10.0f, -10.0f},
                            {-10.0f, 0.0f, -10.0f},
                            {10.0f, 0.0f, -10.0f}},
                           {{0, 1}, {0, 2}, {0, 3}, {0, 4}}));
    // Vertex 0, the origin, belongs to no triangle.
    constexpr float h = 0.02f;
    // A cube of side 0.04 around the origin, with two triangles for each face. The second triangle
    // of a pair runs the shared diagonal the other way, as in {1, 2, 3} and {2, 1, 4}, which gives
    // both the same winding. Removing the unused vertex 0 would shift every index below.
    mesh->addSection(triangles({{0.0f, 0.0f, 0.0f},
                                {h, -h, -h},
                                {-h, -h, h},
                                {-h, -h, -h},
                                {h, -h, h},
                                {h, h, h},
                                {-h, h, -h},
                                {-h, h, h},
                                {h, h, -h}},
                               {{1, 2, 3},
                                {2, 1, 4},
                                {5, 6, 7},
                                {6, 5, 8},
                                {1, 5, 4},
                                {5, 1, 8},
                                {5, 2, 4},
                                {2, 5, 7},
                                {6, 1, 3},
                                {1, 6, 8},
                                {6, 2, 7},
                                {2, 6, 3}}));
    return named(std::move(mesh), "CameraGizmo");
}

std::shared_ptr<MeshAsset> cameraTargetMesh(const Uri& request) {
    return targetMeshNamed(request, "CameraTargetGizmo");
}

std::shared_ptr<MeshAsset> targetMesh(const Uri& request) { return targetMeshNamed(request, "TargetGizmo"); }

std::shared_ptr<MeshAsset> spotLightMesh(const Uri& request) {
    constexpr std::uint32_t steps = 40;
    // Index of the first circle vertex: the apex and the four line ends already take 0 to 4, so
    // the circle has 5 to 44. A vertex added to the list below must raise this number too.
    constexpr std::uint32_t first = 5;
    auto cone = lines({{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, -1.0f}, {0.0f, -1.0f, -1.0f}, {-1.0f, 0.0f, -1.0f},
                       {1.0f, 0.0f, -1.0f}},
                      {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
    for (std::uint32_t i = 0; i < steps; ++i) {
        const float a = circleAngle(i, steps);
        // The circle has radius 1 at z = -1, so the four lines from the apex end on it; step 10, a
        // quarter turn, meets the line to (0, 1, -1).
        cone->vertices.push_back({std::cos(a), std::sin(a), -1.0f});
        if (i > 0) {
            cone->segments.push_back({first + i - 1, first + i});
        }
    }
    // Joins vertex 44 back to vertex 5, the one segment the loop cannot make.
    cone->segments.push_back({first + steps - 1, first});

    auto mesh = emptyMesh(request);
    mesh->addSection(std::move(cone));
    return named(std::move(mesh), "LightGizmo");
}

std::shared_ptr<MeshAsset> gridMesh(const Uri& request) {
    auto mesh = emptyMesh(request);
    // The coarse and the fine grid are separate sections. Each coarse line is also drawn by the
    // fine one, which has 401 positions and so 802 lines.
    mesh->addSection(gridLines(10));
    mesh->addSection(gridLines(1));
    return named(std::move(mesh), "GridGizmo");
}

std::shared_ptr<MeshAsset> compassMesh(const Uri& request) {
    auto mesh = emptyMesh(request);
    // The arm towards -x, kept apart from the other three: its underside, {0, 2, 3} and {2, 3, 4},
    // and the upper face on its -z side. The section after it holds only the upper face on the +z
    // side.
    mesh->addSection(triangles(
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f}, {-0.25f, 0.0f, 0.25f}, {-0.25f, 0.0f, -0.25f}, {-1.0f, 0.0f, 0.0f}},
        {{0, 2, 3}, {1, 3, 4}, {2, 3, 4}}));
    mesh->addSection(triangles({{0.0f, 0.1f, 0.0f}, {-0.25f, 0.0f, 0.25f}, {-1.0f, 0.0f, 0.0f}}, {{0, 1, 2}}));
    // The arms towards -z, +x and +z, three triangles each: two for the underside and one upper
    // face. Corners shared by neighbouring arms are listed again, so each arm has its own base
    // vertices.
    mesh->addSection(triangles({{0.0f, 0.0f, 0.0f},
                                {0.0f, 0.1f, 0.0f},
                                {0.25f, 0.0f, -0.25f},
                                {-0.25f, 0.0f, -0.25f},
                                {0.0f, 0.0f, -1.0f},
                                {0.25f, 0.0f, 0.25f},
                                {0.25f, 0.0f, -0.25f},
                                {1.0f, 0.0f, 0.0f},
                                {-0.25f, 0.0f, 0.25f},
                                {0.25f, 0.0f, 0.25f},
                                {0.0f, 0.0f, 1.0f}},
                               {{0, 2, 3},
                                {2, 3, 4},
                                {1, 2, 4},
                                {0, 5, 6},
                                {5, 6, 7},
                                {1, 5, 7},
                                {0, 8, 9},
                                {8, 9, 10},
                                {1, 8, 10}}));
    // The remaining upper face of those three arms, all starting at the raised centre, vertex 0.
    // Going round the compass, these faces alternate with the upper faces of the section before.
    mesh->addSection(triangles({{0.0f, 0.1f, 0.0f},
                                {-0.25f, 0.0f, -0.25f},
                                {0.0f, 0.0f, -1.0f},
                                {0.25f, 0.0f, -0.25f},
                                {1.0f, 0.0f, 0.0f},
                                {0.25f, 0.0f, 0.25f},
                                {0.0f, 0.0f, 1.0f}},
                               {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}}));

    // Steps of 10 degrees on the ground. With radius 1 the circle passes through the tips of the
    // arms, at steps 0, 9, 18 and 27.
    constexpr std::uint32_t steps = 36;
    auto circle = std::make_shared<SubLine>();
    for (std::uint32_t i = 0; i < steps; ++i) {
        const float a = circleAngle(i, steps);
        circle->vertices.push_back({std::cos(a), 0.0f, std::sin(a)});
        if (i > 0) {
            circle->segments.push_back({i - 1, i});
        }
    }
    circle->segments.push_back({steps - 1, 0});
    mesh->addSection(std::move(circle));
    return named(std::move(mesh), "CompassGizmo");
}

std::shared_ptr<MeshAsset> safeFrameMesh(const Uri& request) {
    auto mesh = emptyMesh(request);
    // A frame around an open square from -1 to 1, reaching out to 100 on each side. Outer corner i
    // + 4 belongs to inner corner i, and each side is a trapezoid of two triangles; the middle has
    // none, so it stays uncovered.
    mesh->addSection(triangles({{-1.0f, -1.0f, 0.0f},
                                {1.0f, -1.0f, 0.0f},
                                {1.0f, 1.0f, 0.0f},
                                {-1.0f, 1.0f, 0.0f},
                                {-100.0f, -100.0f, 0.0f},
                                {100.0f, -100.0f, 0.0f},
                                {100.0f, 100.0f, 0.0f},
                                {-100.0f, 100.0f, 0.0f}},
                               {{0, 1, 4}, {1, 5, 4}, {1, 2, 5}, {2, 6, 5}, {2, 3, 6}, {3, 7, 6}, {0, 7, 3}, {0, 4, 7}}));
    return named(std::move(mesh), "SafeFrame");
}

std::shared_ptr<MeshAsset> boundingBoxMesh(const Uri& request) {
    auto mesh = emptyMesh(request);
    // The 12 edges of a cube from -1 to 1. Vertices 0 to 3 go round the top and 4 to 7 round the
    // bottom in the same order, so each upright edge joins i to i + 4.
    mesh->addSection(lines({{1.0f, 1.0f, 1.0f},
                            {-1.0f, 1.0f, 1.0f},
                            {-1.0f, 1.0f, -1.0f},
                            {1.0f, 1.0f, -1.0f},
                            {1.0f, -1.0f, 1.0f},
                            {-1.0f, -1.0f, 1.0f},
                            {-1.0f, -1.0f, -1.0f},
                            {1.0f, -1.0f, -1.0f}},
                           {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}));
    return named(std::move(mesh), "BoundingBox");
}

} // namespace quorin::dawn::gizmo
