// The rendering kit's real-time renderer on a scene of 1,000,000 triangles: one 1,000-triangle
// definition shown by 1,000 instances, drawn at 1280 x 720 with a point light and an ambient
// light. Reports frames per second and splits each frame into the kit's own CPU work (walking the
// shape graph, culling, sorting), the submission of the OpenGL commands (the kit's per-draw work
// and the driver's) and the wait for the driver to finish the frame.
//
// The second case adds what an architectural view under the sun has: a physical sky light (its
// environment reflected by the glossy material and lighting it by its irradiance), its sun with
// a shadow map, a ground under the instances and a glass pane in front of them. Built against an
// earlier kit, the same source measures that kit on the same scene.
#include "RedBenchWindow.h"

#include "ART/ART.h"
#include "RED/RED.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The window, the render list, the texture image and the frustum's aspect ratio all take their
// size from these two, so changing them here keeps the four in step.
constexpr int width = 1280;
constexpr int height = 720;
// 40 x 25 gives the 1,000 placements; changing either number also changes the triangle total that
// the benchmark's name states.
constexpr int columns = 40;
constexpr int rows = 25;

// A rippled 25 x 20 grid of quads: 1,000 triangles with normals.
RED::Object* makeDefinitionMesh(const RED::State& state) {
    // 25 x 20 cells of two triangles make 1,000. Neighbouring cells share vertices, so there are
    // 26 x 21 = 546 of them, which is why the vertex loops run up to and including nx and ny.
    constexpr int nx = 25;
    constexpr int ny = 20;
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<int> triangles;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const double u = double(i) / nx;
            const double v = double(j) / ny;
            // 6.283 is about a full turn, so the height goes through one wave in u and one in v
            // and stays within 0.15 of zero. The ground at z = -0.3 in addArchitecturalPasses
            // relies on that to stay below the ripples.
            const double z = 0.15 * std::sin(u * 6.283) * std::cos(v * 6.283);
            positions.insert(positions.end(), {float(u - 0.5), float(v - 0.5), float(z)});
            // The normal comes from the slopes of the height formula: a surface z(u, v) has its
            // normal along (-dz/du, -dz/dv, 1). That holds because x and y grow one for one with u
            // and v; stretching the positions alone would make the shading disagree with the
            // surface. At u = v = 0 the slopes are about 0.94 and 0, so the normal is near (-0.69,
            // 0, 0.73).
            const double dzdu = 0.15 * 6.283 * std::cos(u * 6.283) * std::cos(v * 6.283);
            const double dzdv = -0.15 * 6.283 * std::sin(u * 6.283) * std::sin(v * 6.283);
            const double length = std::sqrt(dzdu * dzdu + dzdv * dzdv + 1.0);
            normals.insert(normals.end(),
                           {float(-dzdu / length), float(-dzdv / length), float(1.0 / length)});
        }
    }
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // A row holds nx + 1 = 26 vertices, so the cell i = 0, j = 1 has a = 26, b = 27, c =
            // 52 and d = 53. Both triangles run counter-clockwise seen from +z, in agreement with
            // the normals.
            const int a = j * (nx + 1) + i;
            const int b = a + 1;
            const int c = a + nx + 1;
            const int d = c + 1;
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
    }
    RED::Object* mesh = RED::Factory::CreateInstance(RED::CID_MeshShape);
    auto* shape = mesh->As<RED::IMeshShape>();
    const int count = int(positions.size() / 3);
    shape->SetArray(RED::MCL_VERTEX, positions.data(), count, 3, RED::MFT_FLOAT, state);
    shape->SetArray(RED::MCL_NORMAL, normals.data(), count, 3, RED::MFT_FLOAT, state);
    shape->AddTriangles(triangles.data(), int(triangles.size() / 3), state);
    return mesh;
}

// Handles of one benchmark scene. open fills them and close deletes them; there is no destructor
// that does it, so a successful open must be paired with a close. The kit objects are held as
// plain pointers, so a copy of a Scene would refer to the same objects.
struct Scene {
    SDL_Window* sdlWindow = nullptr;
    SDL_GLContext context = nullptr;
    RED::Object* window = nullptr;
    RED::Object* viewpoint = nullptr;
    RED::Object* root = nullptr;
    RED::Object* definition = nullptr;
    RED::Object* material = nullptr;
    RED::Object* image = nullptr;
    RED::Object* glass = nullptr;
    std::vector<RED::Object*> instances;

    // Builds a flat quad as two triangles that share the diagonal a-c. The normal is taken from a,
    // b and c, so d must lie in their plane, and the corners must run counter-clockwise seen from
    // the side the quad faces. Three corners on one line would give a zero cross product and no
    // usable normal. It touches no member, so it also works on a Scene that was never opened.
    RED::Object* makeQuad(const RED::Vector3& a, const RED::Vector3& b, const RED::Vector3& c, const RED::Vector3& d,
                          const RED::State& state) {
        RED::Vector3 n = (b - a).Cross(c - a);
        n.Normalize();
        std::vector<float> positions, normals;
        for (const RED::Vector3& p : {a, b, c, d}) {
            positions.insert(positions.end(), {float(p._x), float(p._y), float(p._z)});
            normals.insert(normals.end(), {float(n._x), float(n._y), float(n._z)});
        }
        const int triangles[] = {0, 1, 2, 0, 2, 3};
        RED::Object* mesh = RED::Factory::CreateInstance(RED::CID_MeshShape);
        auto* shape = mesh->As<RED::IMeshShape>();
        shape->SetArray(RED::MCL_VERTEX, positions.data(), 4, 3, RED::MFT_FLOAT, state);
        shape->SetArray(RED::MCL_NORMAL, normals.data(), 4, 3, RED::MFT_FLOAT, state);
        shape->AddTriangles(triangles, 2, state);
        return mesh;
    }

    // The sky, its sun with a shadow map, a ground and a glass pane.
    void addArchitecturalPasses(RED::IResourceManager* resources, const RED::State& state) {
        // root and material must exist by now: the new shapes are hung under root, and the ground
        // takes the opaque material that open has set up.
        auto* rootShape = root->As<RED::ITransformShape>();
        RED::Object* skyObject = RED::Factory::CreateInstance(RED::CID_LightShape);
        auto* sky = skyObject->As<RED::ISkyLightShape>();
        // This one direction feeds the sky model and, negated, the directional light, so the sky
        // and the shadows agree on where the sun stands. Its length before normalising is about
        // 1.32, which puts the sun some 37 degrees above the horizon.
        RED::Vector3 towardsSun{-0.3, 1.0, 0.8};
        towardsSun.Normalize();
        sky->SetPhysicalModel(1.0, 3.0, 1.0, 7, RED::Color{0.5}, 0.7, -0.7, towardsSun, 1.0, 1.0, -towardsSun, 1.0,
                              1.0, 0.0, 0.7, state);
        rootShape->AddChild(skyObject, RED_SHP_DAG_UPDATE, state);
        RED::Object* sun = RED::Factory::CreateInstance(RED::CID_LightShape);
        sun->As<RED::ILightShape>()->SetDirectionalLight(-towardsSun, RED::Color::WHITE, RED::Color::WHITE, state);
        sun->As<RED::ILightShape>()->SetRenderMode(RED::RM_SHADOW_CASTER, 1, state);
        sun->As<RED::ILightShape>()->SetRenderMode(RED::RM_SHADOW_MAP, 1, state);
        rootShape->AddChild(sun, RED_SHP_DAG_UPDATE, state);
        // The ground stands under a backdrop transform, as the program's own ground does: the
        // surfaces see it below the horizon, lit by the sky and the sun.
        RED::Object* ground = RED::Factory::CreateInstance(RED::CID_TransformShape);
        ground->As<RED::ITransformShape>()->AddChild(makeQuad({-2500, -2500, -0.3}, {2500, -2500, -0.3},
                                                              {2500, 2500, -0.3}, {-2500, 2500, -0.3}, state),
                                                     RED_SHP_DAG_UPDATE, state);
        ground->As<RED::IShape>()->SetMaterial(material, state);
        ground->As<RED::ITransformShape>()->SetBackdrop(true);
        rootShape->AddChild(ground, RED_SHP_DAG_UPDATE, state);
        // glass is created on this path alone; close tests the pointer to know whether there is a
        // second material to delete.
        resources->CreateMaterial(glass, state);
        const RED::Matrix& I = RED::Matrix::IDENTITY;
        const int uv = RED::MCL_TEX0;
        // Beside the opaque material set up in open, the black and the 0.9 have changed places:
        // the first colour is black here, and 0.9 stands where the other has black. The index is
        // 1.5 instead of 1.
        glass->As<RED::IMaterial>()->SetupRealisticMaterial(
            true, false, RED::Color::BLACK, nullptr, I, uv, RED::Color::BLACK, nullptr, I, uv, RED::Color::BLACK, 0.0,
            true, false, nullptr, I, RED::Color{0.9}, nullptr, I, uv, 0.0, nullptr, I, uv, 1.5f, nullptr, I, uv,
            RED::Color::WHITE, 1.0, false, false, RED::Color{1.0}, nullptr, I, uv, 0.0, nullptr, I, uv, nullptr, I,
            uv, uv, 0.0, 0.0, nullptr, I, uv, nullptr, &RED::LayerSet::ALL_LAYERS, resources, state);
        // The front row of instances is centred on y = -14.4 and reaches at most about 0.71
        // further, so a pane at y = -16 stands clear between them and the camera at y = -30. Its
        // corner order makes it face -y, towards the camera, and its lower edge rests on the
        // ground's height.
        RED::Object* pane = makeQuad({-12, -16, -0.3}, {12, -16, -0.3}, {12, -16, 6}, {-12, -16, 6}, state);
        pane->As<RED::IShape>()->SetMaterial(glass, state);
        rootShape->AddChild(pane, RED_SHP_DAG_UPDATE, state);
    }

    // Builds the window, the render target, the camera and the shape graph. On false nothing but
    // the window has been attempted, and the caller leaves without calling close.
    bool open(bool architectural) {
        if (!redbench::openWindow(width, height, sdlWindow, context, window)) {
            return false;
        }
        auto* resources = RED::Factory::CreateInstance(RED::CID_ResourceManager)->As<RED::IResourceManager>();
        const RED::State state = resources->GetState();
        auto* kitWindow = window->As<RED::IWindow>();
        // The benchmark reads finishMilliseconds, the wait for the driver, from frames drawn with
        // this setting on.
        kitWindow->SetFinishFrames(true);
        RED::Object* list = nullptr;
        kitWindow->CreateVRL(list, width, height, RED::FMT_RGBA, true, state);
        auto* renderList = list->As<RED::IViewpointRenderList>();
        renderList->SetClearColor(RED::Color{0.2, 0.2, 0.25}, state);
        viewpoint = RED::Factory::CreateInstance(RED::CID_Viewpoint);
        auto* view = viewpoint->As<RED::IViewpoint>();
        renderList->InsertViewpoint(viewpoint, state);
        resources->CreateImage2D(image, state);
        image->As<RED::IImage2D>()->SetRenderImage(list, width, height, 0, 0, RED::TGT_TEX_2D, state);

        // Camera above the grid of instances, looking down at an angle.
        const RED::Vector3 eye{0.0, -30.0, 28.0};
        // The second argument is the vector from the point looked at to the eye. Passing the eye
        // itself therefore aims the camera at the origin, the middle of the grid, from about 41
        // units away.
        const RED::Matrix camera = redbench::viewFrom(eye, eye);
        view->SetViewingMatrix(camera, state);
        // The cast comes before the division: 720 / 1280 in integers would be 0 instead of 0.5625.
        view->SetFrustumPerspective(0.6, double(height) / width, state);

        resources->CreateMaterial(material, state);
        const RED::Matrix& I = RED::Matrix::IDENTITY;
        const int uv = RED::MCL_TEX0;
        material->As<RED::IMaterial>()->SetupRealisticMaterial(
            true, false, RED::Color{0.7, 0.6, 0.5}, nullptr, I, uv, RED::Color{0.2}, nullptr, I, uv,
            RED::Color::BLACK, 0.0, false, false, nullptr, I, RED::Color::BLACK, nullptr, I, uv, 0.0, nullptr,
            I, uv, 1.0f, nullptr, I, uv, RED::Color::WHITE, 1.0, false, false, RED::Color{0.5}, nullptr, I,
            uv, 0.0, nullptr, I, uv, nullptr, I, uv, uv, 0.0, 0.0, nullptr, I, uv, nullptr,
            &RED::LayerSet::ALL_LAYERS, resources, state);

        // The 1,000 instances all point to this one transform, so its mesh exists once and the
        // material set on it serves them all.
        definition = RED::Factory::CreateInstance(RED::CID_TransformShape);
        definition->As<RED::ITransformShape>()->AddChild(makeDefinitionMesh(state), RED_SHP_DAG_UPDATE,
                                                         state);
        definition->As<RED::IShape>()->SetMaterial(material, state);
        root = RED::Factory::CreateInstance(RED::CID_TransformShape);
        auto* rootShape = root->As<RED::ITransformShape>();
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                RED::Object* instance = RED::Factory::CreateInstance(RED::CID_TransformShape);
                // The rotation is applied first, about the mesh's own centre, and the translation
                // after it; the other order would swing the instances round the origin. Columns
                // run from (0 - 20) * 1.2 = -24 to 22.8 in x and rows from -14.4 to 14.4 in y. The
                // angle grows with i + j, so neighbours along a row or column are turned
                // differently.
                const RED::Matrix placement =
                    RED::Matrix::Translation({(i - columns / 2) * 1.2, (j - rows / 2) * 1.2, 0.0}) *
                    RED::Matrix::Rotation(RED::Vector3::ZAXIS, 0.1 * (i + j));
                instance->As<RED::ITransformShape>()->SetMatrix(&placement, state);
                instance->As<RED::ITransformShape>()->AddChild(definition, RED_SHP_DAG_UPDATE, state);
                rootShape->AddChild(instance, RED_SHP_DAG_UPDATE, state);
                // close deletes the instances one by one from this list.
                instances.push_back(instance);
            }
        }
        RED::Object* light = RED::Factory::CreateInstance(RED::CID_LightShape);
        const float intensity = 400.0f;
        light->As<RED::ILightShape>()->SetPointLight(RED::ATN_PHYSICAL, &intensity, {0.0, 0.0, 15.0},
                                                     RED::Color::WHITE, RED::Color::WHITE, state);
        rootShape->AddChild(light, RED_SHP_DAG_UPDATE, state);
        RED::Object* ambient = RED::Factory::CreateInstance(RED::CID_LightShape);
        ambient->As<RED::ILightShape>()->SetAmbientLight(RED::Color{0.1}, state);
        rootShape->AddChild(ambient, RED_SHP_DAG_UPDATE, state);
        // The extra shapes go in while root is still detached; the view receives the finished
        // graph just below.
        if (architectural) {
            addArchitecturalPasses(resources, state);
        }
        view->AddShape(root, state);
        return true;
    }

    // Takes the scene apart from its users to what they use: viewpoint and root, then the
    // instances, then the definition they share, then the window, materials and image. The OpenGL
    // context goes last, so that it still exists while the kit deletes objects that may hold
    // OpenGL resources. It is meant for a scene whose open returned true.
    void close() {
        auto* resources = RED::Factory::CreateInstance(RED::CID_ResourceManager)->As<RED::IResourceManager>();
        const RED::State state = resources->GetState();
        RED::Factory::DeleteInstance(viewpoint, state);
        RED::Factory::DeleteInstance(root, state);
        for (RED::Object* instance : instances) {
            RED::Factory::DeleteInstance(instance, state);
        }
        RED::Factory::DeleteInstance(definition, state);
        RED::Factory::DeleteInstance(window, state);
        resources->DeleteMaterial(material, state);
        if (glass) {
            resources->DeleteMaterial(glass, state);
        }
        resources->DeleteImage(image, state);
        redbench::closeWindow(sdlWindow, context);
    }
};

void RedRasterMillionTriangles(benchmark::State& bench) {
    Scene scene;
    if (!scene.open(bench.range(0) != 0)) {
        bench.SkipWithError("no OpenGL context");
        return;
    }
    auto* window = scene.window->As<RED::IWindow>();
    window->FrameDrawing(RED::State()); // first frame uploads the geometry
    double collect = 0.0;
    double submit = 0.0;
    double finish = 0.0;
    long long triangles = 0;
    int drawCalls = 0;
    // The loop body is what the benchmark times, so building the scene, the first frame and close
    // stay outside. The statistics are read straight after the frame they describe: times are
    // summed over the run, while the triangle and draw call counts keep the last frame's values.
    for (auto _ : bench) {
        window->FrameDrawing(RED::State());
        const RED::FrameStatistics& statistics = window->GetFrameStatistics();
        collect += statistics.collectMilliseconds;
        submit += statistics.submitMilliseconds;
        finish += statistics.finishMilliseconds;
        // Takes the last render list and its first viewpoint; back and front need both to be
        // non-empty, which the list and viewpoint made by open provide.
        triangles = statistics.renderLists.back().viewpoints.front().drawnTriangles;
        drawCalls = statistics.drawCalls;
    }
    const double frames = double(bench.iterations());
    // kIsRate divides by the elapsed time, which UseRealTime makes wall time: 300 frames in 5
    // seconds show as 60. The times below are plain averages per frame.
    bench.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    bench.counters["kit_cpu_ms"] = collect / frames;
    bench.counters["submit_ms"] = submit / frames;
    bench.counters["driver_finish_ms"] = finish / frames;
    bench.counters["triangles"] = double(triangles);
    bench.counters["draw_calls"] = double(drawCalls);
    scene.close();
}

// The light bake of a room of 4 x 4 x 3 m with a window in its south wall and the sun shining
// through it (the kit's sunlit-room test), 32 hemisphere rays a point: seconds per bake.
void ArtBakeSunlitRoom(benchmark::State& bench) {
    auto* resources = RED::Factory::CreateInstance(RED::CID_ResourceManager)->As<RED::IResourceManager>();
    const RED::State state = resources->GetState();
    RED::Object* room = RED::Factory::CreateInstance(RED::CID_TransformShape);
    auto* roomShape = room->As<RED::ITransformShape>();
    // Used for makeQuad alone. It is never opened, so there is nothing to close.
    Scene quads;
    using V = RED::Vector3;
    // Nine quads: floor, ceiling, three whole walls, and four pieces of the south wall y = -2 that
    // leave an opening from -1 to 1 in x and from 0.8 to 2.2 in z.
    const std::vector<std::array<V, 4>> panels{
        {V(-2, -2, 0), V(2, -2, 0), V(2, 2, 0), V(-2, 2, 0)},       {V(-2, -2, 3), V(-2, 2, 3), V(2, 2, 3), V(2, -2, 3)},
        {V(-2, 2, 0), V(2, 2, 0), V(2, 2, 3), V(-2, 2, 3)},         {V(-2, -2, 0), V(-2, 2, 0), V(-2, 2, 3), V(-2, -2, 3)},
        {V(2, 2, 0), V(2, -2, 0), V(2, -2, 3), V(2, 2, 3)},         {V(-2, -2, 0), V(-1, -2, 0), V(-1, -2, 3), V(-2, -2, 3)},
        {V(1, -2, 0), V(2, -2, 0), V(2, -2, 3), V(1, -2, 3)},       {V(-1, -2, 0), V(1, -2, 0), V(1, -2, 0.8), V(-1, -2, 0.8)},
        {V(-1, -2, 2.2), V(1, -2, 2.2), V(1, -2, 3), V(-1, -2, 3)}};
    for (const auto& p : panels) {
        roomShape->AddChild(quads.makeQuad(p[0], p[1], p[2], p[3], state), RED_SHP_DAG_UPDATE, state);
    }
    ART::IAssetManager* assets = ART::Factory::CreateInstance(ART::CID_AssetManager)->As<ART::IAssetManager>();
    // Already of unit length, as cosine and sine of the same angle. The sun stands in the south,
    // 0.7 radians or about 40 degrees up, so light through the opening falls on the floor from
    // about y = -1.05 (lower edge, 0.8 / tan 0.7 = 0.95 m in) to y = 0.61 (upper edge, 2.61 m in).
    const RED::Vector3 towardsSun{0.0, -std::cos(0.7), std::sin(0.7)};
    for (auto _ : bench) {
        // Declared inside the loop, so an iteration starts with new caches and does not take over
        // the results of the one before.
        ART::GICaches r;
        ART::GIFilteringPositions indoor, outdoor;
        const std::vector<RED::Object*> none;
        assets->GenerateGeometryGICache(r.giCaches, r.giCachesBakedLights, r.aoCaches, r.groundAo, r.groundBc, room,
                                        RED::LayerSet::ALL_LAYERS, indoor, outdoor, none, none, none, none, none, false,
                                        RED::Color(0.3), 0.0, 100, 1, 32, 30, 1000, 10, 0.5, false, towardsSun, nullptr,
                                        nullptr);
    }
    RED::Factory::DeleteInstance(room, state);
}
// Wall time is what counts here: by default the library's CPU time covers the calling thread, and
// would miss work done on others.
BENCHMARK(ArtBakeSunlitRoom)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// 0: point and ambient light; 1: with the sky, the sun's shadows, the ground and glass.
BENCHMARK(RedRasterMillionTriangles)->ArgName("architectural")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->MinTime(5.0);

} // namespace
