// The kit's tracer against a peer path tracer on scenes both can be given the same way (the peer's
// driver, bench/cycles_peer.py, builds the same geometry, materials, lights and camera):
// - "room": a closed room, walls of albedo 0.5, floor and ceiling of albedo 0.8, one emissive
//   panel under the ceiling and one point light, traced to completion with a fixed number of
//   samples per pixel and a fixed diffuse bounce cap; the mean radiance is reported.
// - "sunlit": a room lit by the sun and a physical sky through an open window (a table, a glass,
//   a metal and a white ball), traced for a fixed time budget.
// - "interior": the same room with a glazed window (a pane of glass 1 cm thick), a glossy floor
//   (a varnish over brown) and the sun falling on the floor, traced for a fixed time budget.
// Each run writes its picture (linear radiance times the exposure, 8 bits, top row first) to the
// file given. Environment: PEER_SCENE (room, sunlit or interior), PEER_SECONDS (budget), PEER_SAMPLES (room:
// samples per pixel, a square), PEER_BOUNCES (room: diffuse bounce cap), PEER_EXPOSURE, PEER_OUT;
// RED_THREADS sets the tracer's threads.
#include "RedBenchWindow.h"

#include "RED/RED.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

double envNumber(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value ? std::atof(value) : fallback;
}

std::string envText(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

RED::IResourceManager* resources() {
    return RED::Factory::CreateInstance(RED::CID_ResourceManager)->As<RED::IResourceManager>();
}

// An axis-aligned box of 12 triangles, or the quad of its face `face` alone.
struct Mesh {
    std::vector<float> positions;
    std::vector<int> triangles;

    void quad(const double a[3], const double b[3], const double c[3], const double d[3]) {
        const int first = int(positions.size() / 3);
        for (const double* p : {a, b, c, d}) {
            positions.insert(positions.end(), {float(p[0]), float(p[1]), float(p[2])});
        }
        triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    void box(double x0, double y0, double z0, double x1, double y1, double z1) {
        const double p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
        for (const auto& f : faces) {
            quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]]);
        }
    }
    // A UV sphere.
    void sphere(double cx, double cy, double cz, double r) {
        constexpr int segments = 48;
        constexpr int rings = 24;
        const int first = int(positions.size() / 3);
        for (int j = 0; j <= rings; ++j) {
            for (int i = 0; i <= segments; ++i) {
                const double theta = pi * j / rings;
                const double phi = 2.0 * pi * i / segments;
                positions.insert(positions.end(), {float(cx + r * std::sin(theta) * std::cos(phi)),
                                                   float(cy + r * std::sin(theta) * std::sin(phi)),
                                                   float(cz + r * std::cos(theta))});
            }
        }
        for (int j = 0; j < rings; ++j) {
            for (int i = 0; i < segments; ++i) {
                const int a = first + j * (segments + 1) + i;
                const int b = a + segments + 1;
                triangles.insert(triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        }
    }
};

class Peer {
public:
    Peer(int width, int height) : m_width(width), m_height(height) {}

    bool open() {
        if (!redbench::openWindow(m_width, m_height, m_sdlWindow, m_context, m_window)) {
            return false;
        }
        const RED::State state = resources()->GetState();
        m_window->As<RED::IWindow>()->CreateVRL(m_list, m_width, m_height, RED::FMT_FLOAT_RGBA, true, state);
        auto* list = m_list->As<RED::IViewpointRenderList>();
        list->SetClearColor(RED::Color::BLACK, state);
        m_viewpoint = RED::Factory::CreateInstance(RED::CID_Viewpoint);
        list->InsertViewpoint(m_viewpoint, state);
        resources()->CreateImage2D(m_image, state);
        m_image->As<RED::IImage2D>()->SetRenderImage(m_list, m_width, m_height, 0, 0, RED::TGT_TEX_2D, state);
        return true;
    }

    RED::IViewpoint& view() { return *m_viewpoint->As<RED::IViewpoint>(); }
    RED::IOptions& options() { return *m_viewpoint->As<RED::IOptions>(); }
    RED::IViewpointRenderList& list() { return *m_list->As<RED::IViewpointRenderList>(); }

    RED::Object* material(const RED::Color& diffuse, const RED::Color& reflection, double glossiness,
                          const RED::Color& transmission, float ior) {
        return redbench::makeRealisticMaterial(resources(), diffuse, nullptr, reflection, glossiness, transmission,
                                               ior);
    }

    RED::Object* emitter(const RED::Color& radiance) {
        const RED::State state = resources()->GetState();
        RED::Object* m = nullptr;
        resources()->CreateMaterial(m, state);
        const RED::Matrix& I = RED::Matrix::IDENTITY;
        const int uv = RED::MCL_TEX0;
        m->As<RED::IMaterial>()->SetupGenericMaterial(
            true, false, radiance, nullptr, I, uv, RED::Color::BLACK, nullptr, I, uv, RED::Color::BLACK, nullptr, I,
            uv, RED::Color::BLACK, nullptr, I, uv, 0.0, RED::Color::BLACK, nullptr, I, uv, 0.0, false, false,
            nullptr, I, 0.0, false, RED::Color::WHITE, nullptr, I, uv, 0.0, nullptr, I, uv, uv,
            &RED::LayerSet::ALL_LAYERS, nullptr, resources(), state);
        return m;
    }

    void add(const Mesh& mesh, RED::Object* withMaterial) {
        const RED::State state = resources()->GetState();
        RED::Object* object = RED::Factory::CreateInstance(RED::CID_MeshShape);
        auto* shape = object->As<RED::IMeshShape>();
        shape->SetArray(RED::MCL_VERTEX, mesh.positions.data(), int(mesh.positions.size() / 3), 3, RED::MFT_FLOAT,
                        state);
        shape->AddTriangles(mesh.triangles.data(), int(mesh.triangles.size() / 3), state);
        object->As<RED::IShape>()->SetMaterial(withMaterial, state);
        view().AddShape(object, state);
    }

    // Traces until complete or until the budget is spent; answers the seconds spent.
    double trace(double budgetSeconds) {
        const auto start = std::chrono::steady_clock::now();
        bool complete = false;
        double spent = 0.0;
        while (!complete) {
            const double left = budgetSeconds - spent;
            if (left <= 0.0) {
                break;
            }
            m_window->As<RED::IWindow>()->FrameTracing(complete, nullptr, std::min(500.0, left * 1000.0));
            spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        return spent;
    }

    // Writes the picture (8-bit RGB, top row first, after "P6 width height 255") and answers the
    // mean of its channels in [0, 1].
    double save(const std::string& path) {
        m_image->As<RED::IImage2D>()->GetPixels(0xFFFFFFFF);
        const unsigned char* p = m_image->As<RED::IImage2D>()->GetLocalPixels();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file) {
            std::fprintf(file, "P6 %d %d 255\n", m_width, m_height);
        }
        double sum = 0.0;
        for (int y = m_height - 1; y >= 0; --y) {
            for (int x = 0; x < m_width; ++x) {
                const unsigned char* q = p + (std::size_t(y) * m_width + x) * 4;
                sum += q[0] + q[1] + q[2];
                if (file) {
                    std::fwrite(q, 1, 3, file);
                }
            }
        }
        if (file) {
            std::fclose(file);
        }
        return sum / (3.0 * 255.0 * m_width * m_height);
    }

    void close() { redbench::closeWindow(m_sdlWindow, m_context); }

private:
    int m_width;
    int m_height;
    SDL_Window* m_sdlWindow = nullptr;
    SDL_GLContext m_context = nullptr;
    RED::Object* m_window = nullptr;
    RED::Object* m_list = nullptr;
    RED::Object* m_viewpoint = nullptr;
    RED::Object* m_image = nullptr;
};

void setCommonOptions(Peer& peer, int bounces, double exposure) {
    const RED::State state = resources()->GetState();
    RED::IOptions& o = peer.options();
    o.SetOptionValue(RED::OPTIONS_RAY_PRIMARY, true, state);
    o.SetOptionValue(RED::OPTIONS_RAY_TRANSPARENCY, 16, state);
    o.SetOptionValue(RED::OPTIONS_RAY_REFRACTIONS, 16, state);
    o.SetOptionValue(RED::OPTIONS_RAY_REFLECTIONS, 6, state);
    o.SetOptionValue(RED::OPTIONS_RAY_SHADOWS, 17, state);
    o.SetOptionValue(RED::OPTIONS_RAY_ENABLE_GLOSSY_EFFECTS, true, state);
    o.SetOptionValue(RED::OPTIONS_RAY_GI, true, state);
    o.SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_PASSES_COUNT, bounces, state);
    RED::PostProcess& post = peer.view().GetPostProcessSettings();
    post.SetExposure(exposure);
}

// The closed room: x in [0, 4], y in [0, 3], z in [0, 2.5].
void buildRoom(Peer& peer) {
    const RED::State state = resources()->GetState();
    Mesh walls;
    const double p[8][3] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 2.5}, {4, 0, 2.5}, {4, 3, 2.5}, {0, 3, 2.5}};
    walls.quad(p[0], p[1], p[5], p[4]);
    walls.quad(p[1], p[2], p[6], p[5]);
    walls.quad(p[2], p[3], p[7], p[6]);
    walls.quad(p[3], p[0], p[4], p[7]);
    Mesh floorAndCeiling;
    floorAndCeiling.quad(p[0], p[3], p[2], p[1]);
    floorAndCeiling.quad(p[4], p[5], p[6], p[7]);
    Mesh panel;
    const double a[3] = {0.9, 1.2, 2.45}, b[3] = {1.5, 1.2, 2.45}, c[3] = {1.5, 1.8, 2.45}, d[3] = {0.9, 1.8, 2.45};
    panel.quad(a, b, c, d);
    peer.add(walls, peer.material(RED::Color{0.5}, RED::Color::BLACK, 0.0, RED::Color::BLACK, 1.0f));
    peer.add(floorAndCeiling, peer.material(RED::Color{0.8}, RED::Color::BLACK, 0.0, RED::Color::BLACK, 1.0f));
    peer.add(panel, peer.emitter(RED::Color{5.0}));
    // A point light of colour C with the inverse-square fall-off: a white surface facing it at
    // distance d shows C / d^2, the radiance of a radiant intensity of pi C.
    RED::Object* light = RED::Factory::CreateInstance(RED::CID_LightShape);
    light->As<RED::ILightShape>()->SetPointLight(RED::ATN_QUADRATIC, nullptr, {3.0, 1.5, 1.5}, RED::Color{1.0},
                                                 RED::Color{1.0}, state);
    peer.view().AddShape(light, state);
    peer.view().SetViewingMatrix(redbench::viewFrom({0.3, 0.3, 1.2}, RED::Vector3{0.3, 0.3, 1.2} -
                                                                          RED::Vector3{3.5, 2.5, 1.0}),
                                 state);
}

// The sunlit room: x in [0, 5], y in [0, 4], z in [0, 2.7]; a window of 2 x 1.4 m in the wall
// y = 4, the sun low in front of it.
void buildSunlit(Peer& peer, bool interior) {
    const RED::State state = resources()->GetState();
    Mesh shell;
    Mesh floor;
    shell.box(-0.2, -0.2, -0.2, 0.0, 4.2, 2.9); // west wall
    shell.box(5.0, -0.2, -0.2, 5.2, 4.2, 2.9);  // east wall
    shell.box(0.0, -0.2, -0.2, 5.0, 0.0, 2.9);  // south wall
    (interior ? floor : shell).box(0.0, -0.2, -0.2, 5.0, 4.2, 0.0); // floor
    shell.box(0.0, -0.2, 2.7, 5.0, 4.2, 2.9);   // ceiling
    // The north wall around the window x in [1.5, 3.5], z in [0.8, 2.2].
    shell.box(0.0, 4.0, 0.0, 1.5, 4.2, 2.7);
    shell.box(3.5, 4.0, 0.0, 5.0, 4.2, 2.7);
    shell.box(1.5, 4.0, 0.0, 3.5, 4.2, 0.8);
    shell.box(1.5, 4.0, 2.2, 3.5, 4.2, 2.7);
    Mesh table;
    table.box(1.8, 1.6, 0.72, 3.4, 2.6, 0.76);
    for (const auto& [x, y] : {std::pair{1.85, 1.65}, {3.30, 1.65}, {1.85, 2.50}, {3.30, 2.50}}) {
        table.box(x, y, 0.0, x + 0.05, y + 0.05, 0.72);
    }
    Mesh glass;
    glass.sphere(2.7, 2.3, 0.91, 0.15);
    Mesh metal;
    metal.sphere(2.2, 2.1, 0.96, 0.2);
    Mesh white;
    white.sphere(3.0, 2.0, 0.91, 0.15);
    peer.add(shell, peer.material(RED::Color{0.7}, RED::Color::BLACK, 0.0, RED::Color::BLACK, 1.0f));
    peer.add(table, peer.material(RED::Color{0.45, 0.3, 0.2}, RED::Color{0.04}, 0.6, RED::Color::BLACK, 1.5f));
    peer.add(glass, peer.material(RED::Color::BLACK, RED::Color::BLACK, 1.0, RED::Color::WHITE, 1.5f));
    peer.add(metal, peer.material(RED::Color::BLACK, RED::Color{0.9}, 0.8, RED::Color::BLACK, 1.0f));
    peer.add(white, peer.material(RED::Color{0.8}, RED::Color::BLACK, 0.0, RED::Color::BLACK, 1.0f));
    if (interior) {
        peer.add(floor,
                 peer.material(RED::Color{0.5, 0.35, 0.22}, RED::Color{0.04}, 0.6, RED::Color::BLACK, 1.5f));
        Mesh pane;
        pane.box(1.5, 4.09, 0.8, 3.5, 4.1, 2.2);
        peer.add(pane, peer.material(RED::Color::BLACK, RED::Color::BLACK, 1.0, RED::Color::WHITE, 1.5f));
    }
    // The program's sky and sun set-up.
    RED::Object* skyObject = RED::Factory::CreateInstance(RED::CID_LightShape);
    auto* sky = skyObject->As<RED::ISkyLightShape>();
    RED::Vector3 towardsSun = interior ? RED::Vector3{0.25, 1.0, 0.7} : RED::Vector3{-0.3, 1.0, 0.55};
    towardsSun.Normalize();
    sky->SetPhysicalModel(1.0, 1.8, 1.0, 7, RED::Color{0.5}, 0.7, -0.7, towardsSun, 1.0, 1.0, -towardsSun, 1.0, 1.0,
                          0.0, 0.7, state);
    RED::Object* skyTexture = nullptr;
    sky->CreatePhysicalSkyTexture(skyTexture, false, 256, false, true, false, state);
    sky->SetSkyTexture(skyTexture, true, RED::Vector3::XAXIS, RED::Vector3::ZAXIS, state);
    sky->SetEmissiveSky(true, state);
    RED::ILightShape* sun = sky->GetSunLight();
    sun->As<RED::ISunLightShape>()->SetSamplesCount(8, state);
    peer.view().AddShape(skyObject, state);
    peer.view().AddShape(sun, state);
    // The interior is seen from the window (the sky itself out of the picture: the peer's sky
    // seen directly is not the kit's).
    const RED::Vector3 eye = interior ? RED::Vector3{2.6, 3.8, 1.7} : RED::Vector3{0.5, 0.4, 1.5};
    const RED::Vector3 target = interior ? RED::Vector3{2.2, 0.5, 0.4} : RED::Vector3{2.6, 3.6, 0.9};
    peer.view().SetViewingMatrix(redbench::viewFrom(eye, eye - target), state);
}

void PeerScene(benchmark::State& benchState) {
    const std::string scene = envText("PEER_SCENE", "room");
    const int width = scene == "room" ? 160 : 320;
    const int height = scene == "room" ? 120 : 240;
    Peer peer(width, height);
    if (!peer.open()) {
        benchState.SkipWithError("no window");
        return;
    }
    const RED::State state = resources()->GetState();
    const int bounces = int(envNumber("PEER_BOUNCES", 4));
    setCommonOptions(peer, bounces, envNumber("PEER_EXPOSURE", 1.0));
    peer.view().SetFrustumPerspective(0.5 * 60.0 * pi / 180.0, double(height) / width, state);
    const int samples = int(envNumber("PEER_SAMPLES", 64));
    peer.list().SetSoftAntiAlias(std::max(1, int(std::lround(std::sqrt(double(samples))))), state);
    if (scene == "room") {
        buildRoom(peer);
    } else {
        // The program's sampling rates (Ray options) and the most passes a list takes (256): the
        // budget ends the picture, the whole of them makes the reference.
        peer.options().SetOptionValue(RED::OPTIONS_RAY_LIGHTS_SAMPLING_RATE, 12, state);
        peer.options().SetOptionValue(RED::OPTIONS_RAY_GLOSSY_SAMPLING_RATE, 8, state);
        peer.options().SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_HEMI_SAMPLING_RATE, 25, state);
        peer.list().SetSoftAntiAlias(16, state);
        buildSunlit(peer, scene == "interior");
    }
    resources()->EndState();
    const double budget = envNumber("PEER_SECONDS", 1e9);
    for (auto _ : benchState) {
        const double spent = peer.trace(budget);
        const double mean = peer.save(envText("PEER_OUT", "/tmp/peer.ppm"));
        benchState.counters["seconds"] = spent;
        benchState.counters["mean"] = mean;
        std::printf("scene %s seconds %.2f mean %.6f\n", scene.c_str(), spent, mean);
    }
    peer.close();
}

BENCHMARK(PeerScene)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
