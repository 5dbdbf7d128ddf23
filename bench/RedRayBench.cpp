// The rendering kit's ray tracer on a standard interior: a room of about 100,000 triangles (tiled
// walls, floor and ceiling, a window with a glass pane, furniture, shared sphere definitions
// placed several times) lit by the sun through the window and by a physical sky, with diffuse,
// textured glossy, mirror and glass materials, traced at 640 x 480 with 64 samples per pixel and
// global illumination. Reports samples per second and rays per second (camera, path and shadow
// rays), and in the same run Embree's raw throughput for as many incoherent rays (random origins
// in the room, random directions, rtcIntersect1 on every core) on the same triangles placed the
// same way, so the tracer's own cost per ray can be judged.
#include "RedBenchWindow.h"

#include "RED/RED.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

namespace {

// CPU seconds of the whole process: on a shared machine the fair measure of what a ray costs.
double processSeconds() {
    // The clock adds up the time of all threads, so eight busy threads advance it by about eight
    // seconds per second. Its absolute value is of no use here; callers subtract two readings.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Throughput of a run, by the wall clock and by the CPU time of the process.
struct Throughput {
    // With several threads at work the first figure grows with the number of cores, while the
    // second stays near the rate of a single core and suffers less from other programs on the
    // machine.
    double perSecond = 0.0;
    double perCpuSecond = 0.0;
};

constexpr int width = 640;
constexpr int height = 480;
// Samples along one side of a pixel, so the count per pixel is its square. The render list is set
// up with it and the benchmark computes its sample total from it, so both follow a change.
constexpr int softAntiAlias = 8; // 64 samples per pixel
constexpr double pi = 3.14159265358979323846;

// The room: x in [0, 8], y in [0, 6], z in [0, 3]; the window is in the wall y = 6.
constexpr double roomX = 8.0;
// The three sizes drive the walls and the origins of the raw rays, but the window opening, the
// pane, the furniture and the spheres are given as plain numbers in Room and do not move with
// them.
constexpr double roomY = 6.0;
constexpr double roomZ = 3.0;

// A mesh as the kit and Embree both take it.
struct MeshData {
    // The first three arrays run in parallel: vertex k owns floats 3k to 3k + 2 of positions and
    // normals and 2k to 2k + 1 of uvs. triangles holds three vertex indices per triangle. Add
    // vertices through vertex(), which keeps the arrays in step.
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<int> triangles;

    // Appends one vertex and returns its index, derived from the new size: after the first call
    // there are 3 floats, so the result is 3 / 3 - 1 = 0.
    int vertex(double x, double y, double z, double nx, double ny, double nz, double u, double v) {
        positions.insert(positions.end(), {float(x), float(y), float(z)});
        normals.insert(normals.end(), {float(nx), float(ny), float(nz)});
        uvs.insert(uvs.end(), {float(u), float(v)});
        return int(positions.size() / 3) - 1;
    }
};

// A grid of n x m cells on the rectangle origin + s du + t dv (s, t in [0, 1]), facing du x dv;
// cells for which skip answers true are left out (the window's opening).
template <class Skip>
void addGrid(MeshData& mesh, const double origin[3], const double du[3], const double dv[3], int n, int m,
             double uvScale, Skip skip) {
    // The cross product of the two edges gives the grid one normal for all its vertices. du and dv
    // must not be parallel or zero, since its length is a divisor below, and n and m must be at
    // least 1.
    const double nx = du[1] * dv[2] - du[2] * dv[1];
    const double ny = du[2] * dv[0] - du[0] * dv[2];
    const double nz = du[0] * dv[1] - du[1] * dv[0];
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Index of this grid's first vertex. It lets several grids share one mesh: the front wall adds
    // 81 x 31 = 2,511 vertices, so the window wall's indices start at 2,511.
    const int first = int(mesh.positions.size() / 3);
    // Vertices are also made for cells that are skipped later. Some then belong to no triangle,
    // but the row stride stays n + 1 and the index formula below needs no exceptions.
    for (int j = 0; j <= m; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double s = double(i) / n;
            const double t = double(j) / m;
            mesh.vertex(origin[0] + s * du[0] + t * dv[0], origin[1] + s * du[1] + t * dv[1],
                        origin[2] + s * du[2] + t * dv[2], nx / length, ny / length, nz / length, s * uvScale,
                        t * uvScale);
        }
    }
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < n; ++i) {
            // skip is given the corner of the cell with the smallest s and t, not its centre; a
            // caller that wants the centre adds half a cell itself.
            if (skip(double(i) / n, double(j) / m)) {
                continue;
            }
            // With n = 1 the first cell gives 0, 1, 3 and 0, 3, 2: both triangles turn from du
            // towards dv, so their winding agrees with the normal. Swapping du and dv flips both
            // together.
            const int a = first + j * (n + 1) + i;
            mesh.triangles.insert(mesh.triangles.end(), {a, a + 1, a + n + 2, a, a + n + 2, a + n + 1});
        }
    }
}

void addBox(MeshData& mesh, const double low[3], const double high[3], int cells) {
    // Adds the six sides of an axis-aligned box, 12 * cells * cells triangles in all. The sides do
    // not share vertices, so the edges stay sharp. low must be below high on all three axes: a
    // zero extent would make addGrid divide by a zero length.
    const double sx = high[0] - low[0];
    const double sy = high[1] - low[1];
    const double sz = high[2] - low[2];
    const auto none = [](double, double) {
        return false;
    };
    struct Face {
        double origin[3], du[3], dv[3];
    };
    // The order of du and dv decides which way a side faces. The top has x then y, whose cross
    // product is +z; the bottom has y then x, which gives -z. All six point outwards.
    const Face faces[] = {
        {{low[0], low[1], low[2]}, {0, sy, 0}, {sx, 0, 0}},  // bottom (-z)
        {{low[0], low[1], high[2]}, {sx, 0, 0}, {0, sy, 0}}, // top (+z)
        {{low[0], low[1], low[2]}, {sx, 0, 0}, {0, 0, sz}},  // front (-y)
        {{low[0], high[1], low[2]}, {0, 0, sz}, {sx, 0, 0}}, // back (+y)
        {{low[0], low[1], low[2]}, {0, 0, sz}, {0, sy, 0}},  // left (-x)
        {{high[0], low[1], low[2]}, {0, sy, 0}, {0, 0, sz}}, // right (+x)
    };
    for (const Face& face : faces) {
        addGrid(mesh, face.origin, face.du, face.dv, cells, cells, 1.0, none);
    }
}

MeshData makeSphere(int segments, int rings) {
    // A sphere of radius 1 about the origin, so a vertex's position serves as its normal too. The
    // placements bring the real size and position.
    MeshData mesh;
    for (int j = 0; j <= rings; ++j) {
        const double theta = pi * j / rings;
        // The column i = segments repeats the positions of i = 0 with u = 1 instead of 0. Without
        // it the last strip would run its texture backwards from nearly 1 to 0.
        for (int i = 0; i <= segments; ++i) {
            const double phi = 2.0 * pi * i / segments;
            const double x = std::sin(theta) * std::cos(phi);
            const double y = std::sin(theta) * std::sin(phi);
            const double z = std::cos(theta);
            mesh.vertex(x, y, z, x, y, z, double(i) / segments, double(j) / rings);
        }
    }
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < segments; ++i) {
            const int a = j * (segments + 1) + i;
            const int b = a + segments + 1;
            // The winding faces outwards. At the two poles a whole row of vertices falls on one
            // point, so one triangle of each cell there has no area; these still count in the 64 x
            // 32 x 2 = 4,096.
            mesh.triangles.insert(mesh.triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return mesh;
}

// The room's geometry, built once in the constructor and then read by both the kit's scene and the
// Embree run, so the two trace the same triangles. placements points to the member sphere of the
// same object, so a Room must not be copied or moved: the pointers would still lead to the old
// one.
struct Room {
    MeshData walls; // floor excluded; the window wall has its opening
    MeshData floor;
    MeshData ceiling;
    MeshData furniture;
    MeshData glass;
    MeshData sphere;
    std::vector<std::pair<const MeshData*, RED::Matrix>> placements; // the sphere's placements

    Room() {
        const auto none = [](double, double) {
            return false;
        };
        {
            // x then y makes the floor face up. The cells are about 6 cm wide, and the texture
            // coordinates run from 0 to 8 along both sides.
            const double o[3] = {0, 0, 0}, du[3] = {roomX, 0, 0}, dv[3] = {0, roomY, 0};
            addGrid(floor, o, du, dv, 130, 100, 8.0, none); // 26,000
        }
        {
            const double o[3] = {0, 0, roomZ}, du[3] = {0, roomY, 0}, dv[3] = {roomX, 0, 0};
            addGrid(ceiling, o, du, dv, 100, 130, 1.0, none); // 26,000
        }
        {
            const double o[3] = {0, 0, 0}, du[3] = {roomX, 0, 0}, dv[3] = {0, 0, roomZ};
            addGrid(walls, o, du, dv, 80, 30, 1.0, none); // front wall, 4,800
        }
        {
            // The window wall (y = 6, facing -y): an opening x in [2.5, 5.5], z in [0.8, 2.4].
            const double o[3] = {0, roomY, 0}, du[3] = {0, 0, roomZ}, dv[3] = {roomX, 0, 0};
            // s runs along z and t along x here, since du is the vertical edge. Cells are 0.1 x
            // 0.1, and the test uses their centres so that rounding at the borders cannot matter:
            // the first column inside has x = 2.55 and the last 5.45. That drops 30 x 16 = 480
            // cells and leaves 3,840 triangles.
            addGrid(walls, o, du, dv, 30, 80, 1.0, [](double s, double t) {
                const double z = s * roomZ + 0.5 * roomZ / 30;
                const double x = t * roomX + 0.5 * roomX / 80;
                return x > 2.5 && x < 5.5 && z > 0.8 && z < 2.4;
            });
        }
        {
            const double o[3] = {0, 0, 0}, du[3] = {0, 0, roomZ}, dv[3] = {0, roomY, 0};
            addGrid(walls, o, du, dv, 30, 60, 1.0, none); // left wall, 3,600
        }
        {
            const double o[3] = {roomX, 0, 0}, du[3] = {0, roomY, 0}, dv[3] = {0, 0, roomZ};
            addGrid(walls, o, du, dv, 60, 30, 1.0, none); // right wall, 3,600
        }
        {
            // A closed box of 12 triangles, 2 cm thick, that exactly fills the opening and starts
            // at the wall's plane. A ray passing through the window crosses two of its surfaces.
            const double low[3] = {2.5, 6.0, 0.8}, high[3] = {5.5, 6.02, 2.4};
            addBox(glass, low, high, 1);
        }
        // A table, a cupboard and a bench: finely tiled boxes.
        const double boxes[][6] = {
            {2.0, 2.0, 0.0, 4.5, 3.2, 0.75}, {0.2, 4.0, 0.0, 1.0, 5.8, 2.0}, {5.5, 0.5, 0.0, 7.5, 1.1, 0.45}};
        // A row holds the low corner followed by the high corner.
        for (const auto& b : boxes) {
            const double low[3] = {b[0], b[1], b[2]}, high[3] = {b[3], b[4], b[5]};
            addBox(furniture, low, high, 16); // 3,072 each
        }
        sphere = makeSphere(64, 32); // 4,096
        // Six placements of the sphere: 24,576 triangles.
        const double spheres[][4] = {{2.8, 2.6, 1.05, 0.3},  {3.7, 2.5, 0.95, 0.2}, {6.2, 3.5, 0.5, 0.5},
                                     {7.0, 2.0, 0.35, 0.35}, {1.5, 1.0, 0.4, 0.4},  {5.0, 4.5, 0.3, 0.3}};
        // A row holds the centre and the radius. Scaling is applied before translation, so the
        // centre is not scaled. The first two rest on the table: 1.05 - 0.3 and 0.95 - 0.2 both
        // give its height of 0.75; the other four touch the floor.
        for (const auto& s : spheres) {
            placements.emplace_back(&sphere, RED::Matrix::Translation({s[0], s[1], s[2]}) *
                                                 RED::Matrix::Scaling({s[3], s[3], s[3]}));
        }
    }

    [[nodiscard]] long long triangles() const {
        // Counts triangles as placed, so the sphere counts six times although it is stored once.
        // The walls give 15,840, floor and ceiling 52,000, the furniture 9,216, the glass 12 and
        // the spheres 24,576: 101,644 together.
        long long count = 0;
        for (const MeshData* mesh : {&walls, &floor, &ceiling, &furniture, &glass}) {
            count += (long long)mesh->triangles.size() / 3;
        }
        return count + (long long)placements.size() * (long long)sphere.triangles.size() / 3;
    }
};

RED::Object* makeMesh(const MeshData& data, const RED::State& state) {
    RED::Object* mesh = RED::Factory::CreateInstance(RED::CID_MeshShape);
    auto* shape = mesh->As<RED::IMeshShape>();
    // The count comes from the positions and is used for normals and uvs as well, which holds as
    // long as the mesh was filled through vertex().
    const int count = int(data.positions.size() / 3);
    shape->SetArray(RED::MCL_VERTEX, data.positions.data(), count, 3, RED::MFT_FLOAT, state);
    shape->SetArray(RED::MCL_NORMAL, data.normals.data(), count, 3, RED::MFT_FLOAT, state);
    shape->SetArray(RED::MCL_TEX0, data.uvs.data(), count, 2, RED::MFT_FLOAT, state);
    shape->AddTriangles(data.triangles.data(), int(data.triangles.size() / 3), state);
    return mesh;
}

// The kit's side of the comparison. The order is open, trace, close; room is filled as soon as the
// object is constructed and stays usable for the Embree run. materials and transforms collect what
// the helpers create so that close can delete it.
struct TracedScene {
    Room room;
    SDL_Window* sdlWindow = nullptr;
    SDL_GLContext context = nullptr;
    RED::Object* window = nullptr;
    RED::Object* list = nullptr;
    RED::Object* viewpoint = nullptr;
    RED::Object* root = nullptr;
    RED::Object* image = nullptr;
    RED::Object* texture = nullptr;
    std::vector<RED::Object*> materials;
    std::vector<RED::Object*> transforms;

    RED::IResourceManager* resources() {
        return RED::Factory::CreateInstance(RED::CID_ResourceManager)->As<RED::IResourceManager>();
    }

    // Creates a material and records it for close, so materials made through here need no deleting
    // by the caller.
    RED::Object* material(const RED::Color& diffuse, RED::Object* diffuseTexture,
                          const RED::Color& reflection, double glossiness, const RED::Color& transmission,
                          float ior) {
        RED::Object* m = redbench::makeRealisticMaterial(resources(), diffuse, diffuseTexture, reflection,
                                                         glossiness, transmission, ior);
        materials.push_back(m);
        return m;
    }

    // Hangs the mesh under a new transform that carries both the matrix and the material. That is
    // why one mesh can be placed several times with different materials, as the spheres are. root
    // must have been created before the first call.
    void place(RED::Object* mesh, RED::Object* withMaterial, const RED::Matrix& matrix) {
        const RED::State state = resources()->GetState();
        RED::Object* transform = RED::Factory::CreateInstance(RED::CID_TransformShape);
        transform->As<RED::ITransformShape>()->SetMatrix(&matrix, state);
        transform->As<RED::ITransformShape>()->AddChild(mesh, RED_SHP_DAG_UPDATE, state);
        transform->As<RED::IShape>()->SetMaterial(withMaterial, state);
        root->As<RED::ITransformShape>()->AddChild(transform, RED_SHP_DAG_UPDATE, state);
        transforms.push_back(transform);
    }

    bool open() {
        if (!redbench::openWindow(width, height, sdlWindow, context, window)) {
            return false;
        }
        const RED::State state = resources()->GetState();
        auto* kitWindow = window->As<RED::IWindow>();
        kitWindow->CreateVRL(list, width, height, RED::FMT_FLOAT_RGBA, true, state);
        auto* renderList = list->As<RED::IViewpointRenderList>();
        renderList->SetClearColor(RED::Color::MAGENTA, state);
        renderList->SetSoftAntiAlias(softAntiAlias, state);
        viewpoint = RED::Factory::CreateInstance(RED::CID_Viewpoint);
        auto* view = viewpoint->As<RED::IViewpoint>();
        renderList->InsertViewpoint(viewpoint, state);
        resources()->CreateImage2D(image, state);
        image->As<RED::IImage2D>()->SetRenderImage(list, width, height, 0, 0, RED::TGT_TEX_2D, state);

        // From the front corner towards the window, at eye height.
        const RED::Vector3 eye{1.0, 0.6, 1.6};
        // The camera looks at (4.5, 5.5, 1.2), close to the window wall; the second argument is
        // the eye minus that point.
        const RED::Matrix camera = redbench::viewFrom(eye, eye - RED::Vector3{4.5, 5.5, 1.2});
        view->SetViewingMatrix(camera, state);
        view->SetFrustumPerspective(0.6, double(height) / width, state);
        // These limits and switches decide how many rays a sample sets off. Changing one changes
        // the work, so results from before and after no longer compare.
        auto* options = viewpoint->As<RED::IOptions>();
        options->SetOptionValue(RED::OPTIONS_RAY_PRIMARY, true, state);
        options->SetOptionValue(RED::OPTIONS_RAY_TRANSPARENCY, 16, state);
        options->SetOptionValue(RED::OPTIONS_RAY_REFRACTIONS, 16, state);
        options->SetOptionValue(RED::OPTIONS_RAY_REFLECTIONS, 6, state);
        options->SetOptionValue(RED::OPTIONS_RAY_SHADOWS, 17, state);
        options->SetOptionValue(RED::OPTIONS_RAY_ENABLE_GLOSSY_EFFECTS, true, state);
        options->SetOptionValue(RED::OPTIONS_RAY_GI, true, state);
        options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_PASSES_COUNT, 2, state);
        RED::PostProcess& post = view->GetPostProcessSettings();
        post.OverrideLuminance(4.0, 4.0, 1, 0.0, 15.0);
        post.SetToneMapping(RED::TMO_REINHARD_WHITE);
        post.SetGamma(2.2);

        // A checker texture for the floor.
        std::vector<unsigned char> checker(64 * 64 * 3);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Squares of 8 x 8 pixels: x = 9, y = 0 gives 1 + 0, odd, so 200; x = 9, y = 9
                // gives 1 + 1, even, so 120.
                const unsigned char value = ((x / 8 + y / 8) % 2) ? 200 : 120;
                for (int c = 0; c < 3; ++c) {
                    checker[std::size_t(y * 64 + x) * 3 + c] = value;
                }
            }
        }
        resources()->CreateImage2D(texture, state);
        texture->As<RED::IImage2D>()->SetLocalPixels(checker.data(), RED::FMT_RGB, 64, 64, state);

        root = RED::Factory::CreateInstance(RED::CID_TransformShape);
        const RED::Matrix I = RED::Matrix::IDENTITY;
        RED::Object* white =
            material(RED::Color{0.8}, nullptr, RED::Color::BLACK, 0.0, RED::Color::BLACK, 1.0f);
        place(makeMesh(room.walls, state), white, I);
        place(makeMesh(room.ceiling, state), white, I);
        place(makeMesh(room.floor, state),
              material(RED::Color{0.9, 0.7, 0.5}, texture, RED::Color{0.15}, 0.6, RED::Color::BLACK, 1.0f),
              I);
        place(makeMesh(room.furniture, state),
              material(RED::Color{0.4, 0.25, 0.15}, nullptr, RED::Color{0.05}, 0.3, RED::Color::BLACK, 1.0f),
              I);
        place(makeMesh(room.glass, state),
              material(RED::Color::BLACK, nullptr, RED::Color::BLACK, 1.0, RED::Color{0.95}, 1.5f), I);
        RED::Object* sphereMaterials[] = {
            material(RED::Color::BLACK, nullptr, RED::Color{0.95}, 1.0, RED::Color::BLACK, 1.0f),  // mirror
            material(RED::Color::BLACK, nullptr, RED::Color::BLACK, 1.0, RED::Color::WHITE, 1.5f), // glass
            material(RED::Color{0.7, 0.1, 0.1}, nullptr, RED::Color{0.3}, 0.7, RED::Color::BLACK, 1.0f),
            material(RED::Color{0.2, 0.5, 0.8}, nullptr, RED::Color::BLACK, 0.0, RED::Color::BLACK, 1.0f)};
        RED::Object* sphere = makeMesh(room.sphere, state);
        for (std::size_t i = 0; i < room.placements.size(); ++i) {
            // Six placements share four materials in turn: numbers 4 and 5 wrap round to the
            // mirror and the glass again.
            place(sphere, sphereMaterials[i % 4], room.placements[i].second);
        }
        view->AddShape(root, state);

        // The physical sky and its sun, low in front of the window.
        RED::Object* skyObject = RED::Factory::CreateInstance(RED::CID_LightShape);
        auto* sky = skyObject->As<RED::ISkyLightShape>();
        // y is positive, so the sun stands beyond the window wall, about 23 degrees above the
        // horizon, and its light enters through the opening.
        RED::Vector3 towardsSun{-0.3, 1.0, 0.45};
        towardsSun.Normalize();
        sky->SetPhysicalModel(1.0, 3.0, 1.0, 7, RED::Color{0.5}, 0.7, -0.7, towardsSun, 1.0, 1.0, -towardsSun,
                              1.0, 1.0, 0.0, 0.7, state);
        // The texture is generated from the model set just above, so the model has to come first.
        RED::Object* skyTexture = nullptr;
        sky->CreatePhysicalSkyTexture(skyTexture, false, 256, false, true, false, state);
        sky->SetSkyTexture(skyTexture, true, RED::Vector3::XAXIS, RED::Vector3::ZAXIS, state);
        sky->SetEmissiveSky(true, state);
        // This sun belongs to the sky object and is not a separately created light. Both are added
        // to the view directly, not under root.
        RED::ILightShape* sun = sky->GetSunLight();
        sun->As<RED::ISunLightShape>()->SetSamplesCount(8, state);
        view->AddShape(skyObject, state);
        view->AddShape(sun, state);
        return true;
    }

    // Users go before what they use: the graph before its materials, and the materials before the
    // checker texture that the floor's one refers to. The context is closed last. Call it after an
    // open that returned true.
    void close() {
        const RED::State state = resources()->GetState();
        RED::Factory::DeleteInstance(viewpoint, state);
        RED::Factory::DeleteInstance(root, state);
        for (RED::Object* transform : transforms) {
            RED::Factory::DeleteInstance(transform, state);
        }
        RED::Factory::DeleteInstance(window, state);
        for (RED::Object* m : materials) {
            resources()->DeleteMaterial(m, state);
        }
        resources()->DeleteImage(image, state);
        resources()->DeleteImage(texture, state);
        redbench::closeWindow(sdlWindow, context);
    }
};

// Embree alone: the same placed triangles in a two-level scene, as many incoherent rays.
Throughput rawRaysPerSecond(const Room& room, long long rayCount) {
    // Limits Embree's own threading to one thread. The rays are shot from threads started further
    // down, and building the scenes happens before the clock starts, so this does not slow the
    // measured part.
    RTCDevice device = rtcNewDevice("threads=1");
    RTCScene top = rtcNewScene(device);
    std::vector<RTCScene> scenes;
    // Makes one bottom-level scene per mesh. The buffers belong to Embree and must be filled
    // before the geometry is committed, and the scene is committed after the geometry is attached.
    // Releasing the geometry afterwards is fine because the scene holds its own reference. The
    // scene is also stored in scenes for release at the end.
    const auto build = [&](const MeshData& mesh) {
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        const std::size_t vertices = mesh.positions.size() / 3;
        const std::size_t triangles = mesh.triangles.size() / 3;
        auto* p = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertices));
        auto* t = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), triangles));
        std::copy(mesh.positions.begin(), mesh.positions.end(), p);
        std::copy(mesh.triangles.begin(), mesh.triangles.end(), t);
        rtcCommitGeometry(geometry);
        RTCScene scene = rtcNewScene(device);
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
        scenes.push_back(scene);
        return scene;
    };
    const auto instance = [&](RTCScene scene, const RED::Matrix& matrix) {
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_INSTANCE);
        rtcSetGeometryInstancedScene(geometry, scene);
        // The function takes an untyped pointer, so the compiler cannot check the layout: Data()
        // has to yield 16 consecutive floats, column by column.
        rtcSetGeometryTransform(geometry, 0, RTC_FORMAT_FLOAT4X4_COLUMN_MAJOR, matrix.Data());
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(top, geometry);
        rtcReleaseGeometry(geometry);
    };
    // The unmoved meshes go in as instances with an identity matrix as well, so a ray enters them
    // through the same two levels as the spheres.
    for (const MeshData* mesh : {&room.walls, &room.ceiling, &room.floor, &room.furniture, &room.glass}) {
        instance(build(*mesh), RED::Matrix::IDENTITY);
    }
    RTCScene sphere = build(room.sphere);
    for (const auto& placement : room.placements) {
        instance(sphere, placement.second);
    }
    // Comes after the last instance is attached; a scene must be committed before rays are traced
    // in it.
    rtcCommitScene(top);

    // hardware_concurrency may return 0 when the number is unknown; the calling thread still works
    // then.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // Threads draw their work from this shared counter in batches, so a faster thread simply takes
    // more of them. With 10,000 rays the batches start at 0, 4,096 and 8,192, the last is cut off
    // at 10,000, and a thread that draws 12,288 stops.
    std::atomic<long long> next{0};
    std::atomic<long long> hits{0};
    constexpr long long batch = 4096;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processSeconds();
    const auto work = [&](unsigned index) {
        // The index gives a thread its own starting value, so the threads do not shoot the same
        // rays.
        std::uint64_t state = 0x9E3779B97F4A7C15ull * (index + 1);
        const auto uniform = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The shift keeps the upper 53 bits, as many as a double's significand holds, and the
            // factor is 1 / 2^53. The result lies in [0, 1) and never reaches 1.
            return double(state >> 11) * (1.0 / 9007199254740992.0);
        };
        long long found = 0;
        for (;;) {
            const long long first = next.fetch_add(batch);
            if (first >= rayCount) {
                break;
            }
            const long long last = std::min(first + batch, rayCount);
            for (long long i = first; i < last; ++i) {
                // Choosing z evenly in [-1, 1) and an angle evenly round the axis spreads
                // directions evenly over the sphere. z = 0.6 gives r = 0.8, so the vector has
                // length 1. The max guards the root against a tiny negative value from rounding.
                const double z = 2.0 * uniform() - 1.0;
                const double phi = 2.0 * pi * uniform();
                const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
                RTCIntersectContext context;
                rtcInitIntersectContext(&context);
                // The braces set the fields not assigned below to zero, among them the near
                // distance and the time.
                RTCRayHit rh{};
                // Origins keep 0.1 away from the walls, floor and ceiling, so x lies between 0.1
                // and 7.9.
                rh.ray.org_x = float(0.1 + uniform() * (roomX - 0.2));
                rh.ray.org_y = float(0.1 + uniform() * (roomY - 0.2));
                rh.ray.org_z = float(0.1 + uniform() * (roomZ - 0.2));
                rh.ray.dir_x = float(r * std::cos(phi));
                rh.ray.dir_y = float(r * std::sin(phi));
                rh.ray.dir_z = float(z);
                rh.ray.tfar = std::numeric_limits<float>::infinity();
                rh.ray.mask = 0xFFFFFFFFu;
                // Embree writes the hit fields when it finds something and leaves them alone
                // otherwise. Without this reset, the comparison after the call could not tell a
                // miss from a hit.
                rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
                rtcIntersect1(top, &context, &rh);
                found += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID ? 1 : 0;
            }
        }
        // Hits are counted in a local variable and added once at the end, so the threads do not
        // contend for the atomic at each ray.
        hits += found;
    };
    {
        // The calling thread does the work of index 0, so one thread fewer is started. The jthread
        // destructors join at the end of this block; without the block the clock below would be
        // read while threads were still tracing.
        std::vector<std::jthread> workers;
        for (unsigned i = 1; i < threads; ++i) {
            workers.emplace_back(work, i);
        }
        work(0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = processSeconds() - cpuStart;
    // Makes the hit count an observed result, so the tracing cannot be dropped as unused.
    benchmark::DoNotOptimize(hits.load());
    rtcReleaseScene(top);
    for (RTCScene scene : scenes) {
        rtcReleaseScene(scene);
    }
    rtcReleaseDevice(device);
    return {double(rayCount) / seconds, double(rayCount) / cpuSeconds};
}

void RedRayStandardInterior(benchmark::State& bench) {
    TracedScene scene;
    if (!scene.open()) {
        bench.SkipWithError("no OpenGL context");
        return;
    }
    auto* window = scene.window->As<RED::IWindow>();
    double tracedSeconds = 0.0;
    double tracedCpuSeconds = 0.0;
    long long rays = 0;
    long long samples = 0;
    int calls = 0;
    for (auto _ : bench) {
        // Called before an image so that tracing begins from the start and does not continue an
        // earlier one.
        window->StopFrameTracing(1);
        bool complete = false;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        while (!complete) {
            // Tracing proceeds in slices with a budget of 500 ms and sets complete when the image
            // is done. The statistics are read after each slice and added up, which takes
            // tracedRays to be the count of that call; a running total would be counted
            // repeatedly.
            window->FrameTracing(complete, nullptr, 500.0);
            ++calls;
            for (const RED::VRLStatistics& list : window->GetFrameStatistics().renderLists) {
                for (const RED::ViewpointStatistics& viewpoint : list.viewpoints) {
                    rays += viewpoint.tracedRays;
                }
            }
        }
        tracedSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tracedCpuSeconds += processSeconds() - cpuStart;
        // Computed and not measured: 640 x 480 x 64 = 19,660,800 samples per image. The cast makes
        // the whole product long long.
        samples += (long long)width * height * softAntiAlias * softAntiAlias;
    }
    const double tracerRays = double(rays) / tracedSeconds;
    const double tracerCpuRays = double(rays) / tracedCpuSeconds;
    // Runs after tracing has ended, so the two do not compete for the cores, and shoots the
    // average number of rays of one image.
    const Throughput raw = rawRaysPerSecond(scene.room, rays / (long long)bench.iterations());
    bench.counters["triangles"] = double(scene.room.triangles());
    bench.counters["calls"] = calls;
    bench.counters["samples/s"] = double(samples) / tracedSeconds;
    bench.counters["rays/s"] = tracerRays;
    bench.counters["raw rays/s"] = raw.perSecond;
    // The share of Embree's bare rate that the tracer reaches: 0.25 would mean that a ray costs
    // four times as much with the kit's shading and sampling around it. The CPU version below
    // makes the same comparison without depending on how many cores were free.
    bench.counters["tracer/raw"] = tracerRays / raw.perSecond;
    bench.counters["rays/cpu s"] = tracerCpuRays;
    bench.counters["raw rays/cpu s"] = raw.perCpuSecond;
    bench.counters["tracer/raw cpu"] = tracerCpuRays / raw.perCpuSecond;
    scene.close();
}

// One iteration is one complete image. Opening the scene and the Embree run lie outside the timed
// loop and do not enter the reported time.
BENCHMARK(RedRayStandardInterior)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
