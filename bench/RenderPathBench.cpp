// A ray-traced still of the sunlit scene of the end-to-end render tests (an imported box on an
// imported ground, a date-and-place sun, physical sky, global illumination) at 640 x 480, through
// the whole program path: the document's render entity, the render engine's task, its operator,
// the Ray target set-up, the kit's tracing, the read-back and the saved file. Beside it, in the
// same run, the kit's tracing alone of the same scene and size (the Ray target set up by the
// engine, then only the kit window's frame tracing until the picture is complete), so that what
// the program adds to the tracer can be judged. Run under xvfb-run when there is no display.
#include "render/support/SunlitScene.h"

#include "document/DocumentImpl.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "render/RenderEngineImpl.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/REDsdk.h"
#include "system/SystemImpl.h"

#include "RED/RED.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace quorin;

constexpr std::uint32_t kHeight = 480;
constexpr std::uint32_t kPanoramaHeight = 64;
// The kit's soft anti-aliasing of the Ray target's render list: 3, squared samples per pixel.
constexpr int kSamplesPerPixel = 9;
constexpr int kMaxTicks = 1000000;

// CPU seconds of the whole process: on a shared machine the fair measure of the work done.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A folder of its own under the system's temporary folder, removed with its content at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        m_path = fs::temp_directory_path() / ("render-path-bench-" + std::to_string(random()));
        fs::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The program over scratch folders, its engine started, with the sunlit scene built in it.
class Program {
public:
    bool open(std::string& error) {
        m_system = std::make_unique<dawn::SystemImpl>(m_data.path() / "Org", m_temporary.path());
        try {
            if (!m_system->engine().initialize()) {
                error = "the engine did not start";
                return false;
            }
            m_scene = std::make_unique<test::SunlitScene>(*m_system, m_files.path(), kHeight, kPanoramaHeight,
                                                          [this] { m_system->update(0.0); });
        } catch (const std::exception& failure) {
            error = failure.what();
            return false;
        }
        return true;
    }
    void close() {
        m_scene.reset();
        if (m_system) {
            m_system->engine().shutdown();
        }
        m_system.reset();
    }

    [[nodiscard]] dawn::RenderEngineImpl& renderEngine() {
        return dynamic_cast<dawn::EngineImpl&>(m_system->engine()).renderEngineImpl();
    }
    [[nodiscard]] const test::SunlitScene& scene() const { return *m_scene; }

    // Ticks the program as its main loop does while the user looks at the scene, until the engine
    // has mirrored the box into the kit; false when it has not after many ticks.
    bool showScene() {
        dawn::ZavoviManager& zavovi = renderEngine().zavovi();
        for (int tick = 0; tick < 100 && zavovi.instanceGeometry(m_scene->box()) == nullptr; ++tick) {
            m_system->update(0.016);
        }
        return zavovi.instanceGeometry(m_scene->box()) != nullptr;
    }

    // Renders the shot through the engine's task, ticking the program as its main loop does;
    // false when the task could not start or did not end.
    bool render(entt::entity shot) {
        if (!showScene() || !renderEngine().startTask(1, {std::uint32_t(shot)})) {
            return false;
        }
        for (int tick = 0; tick < kMaxTicks && renderEngine().state() != 0; ++tick) {
            m_system->update(0.016);
        }
        return renderEngine().state() == 0;
    }

private:
    ScratchFolder m_data;
    ScratchFolder m_temporary;
    ScratchFolder m_files;
    std::unique_ptr<dawn::SystemImpl> m_system;
    std::unique_ptr<test::SunlitScene> m_scene;
};

void reportPixels(benchmark::State& bench, double seconds, double cpuSeconds, int width, int height) {
    const double samples = double(width) * double(height) * kSamplesPerPixel * double(bench.iterations());
    bench.counters["width"] = width;
    bench.counters["height"] = height;
    bench.counters["samples/s"] = samples / seconds;
    bench.counters["samples/cpu s"] = samples / cpuSeconds;
}

void RenderPathRayStill(benchmark::State& bench) {
    Program program;
    std::string error;
    if (!program.open(error)) {
        bench.SkipWithError(error.c_str());
        return;
    }
    const fs::path& output = program.scene().rayOutput();
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    for (auto _ : bench) {
        fs::remove(output);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        const bool rendered = program.render(program.scene().rayRender());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += processSeconds() - cpuStart;
        if (!rendered || !fs::exists(output)) {
            bench.SkipWithError("the render task did not write its image");
            break;
        }
    }
    reportPixels(bench, seconds, cpuSeconds, int(program.scene().width()), int(kHeight));
    // RENDER_PATH_KEEP names a file to keep the still in (its noise is measured from it).
    if (const char* keep = std::getenv("RENDER_PATH_KEEP"); keep && fs::exists(output)) {
        std::error_code ignored;
        fs::copy_file(output, keep, fs::copy_options::overwrite_existing, ignored);
    }
    program.close();
}

// The same picture traced by the kit alone: the engine sets the Ray target up for the shot (not
// timed), then only the kit window's frame tracing runs until the picture is complete; the
// engine's poll afterwards reads the finished picture and puts the real-time world back.
void RenderPathKitOnlyRayStill(benchmark::State& bench) {
    Program program;
    std::string error;
    if (!program.open(error) || !program.showScene()) {
        bench.SkipWithError(error.empty() ? "the scene was not mirrored" : error.c_str());
        return;
    }
    dawn::RenderEngineImpl& engine = program.renderEngine();
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    long long rays = 0;
    int calls = 0;
    for (auto _ : bench) {
        engine.setupRayImage(program.scene().rayRender());
        RED::IWindow* window = engine.kitWindow();
        bool complete = false;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        while (!complete && window->FrameTracing(complete, nullptr, 500.0) == RED_OK) {
            ++calls;
            for (const RED::VRLStatistics& list : window->GetFrameStatistics().renderLists) {
                for (const RED::ViewpointStatistics& viewpoint : list.viewpoints) {
                    rays += viewpoint.tracedRays;
                }
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += processSeconds() - cpuStart;
        // The picture is complete: the engine's next poll takes it and restores the world.
        dawn::zavovi::ImagePtr image;
        for (int poll = 0; poll < 10 && !image; ++poll) {
            image = engine.pollRayImage();
        }
        if (!complete || !image) {
            bench.SkipWithError("the kit did not complete the picture");
            break;
        }
    }
    reportPixels(bench, seconds, cpuSeconds, int(program.scene().width()), int(kHeight));
    bench.counters["calls"] = calls;
    bench.counters["rays/s"] = double(rays) / seconds;
    program.close();
}

BENCHMARK(RenderPathRayStill)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(RenderPathKitOnlyRayStill)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
