// The built program as a user waits for it, each run a fresh process with a fresh home on an X
// server of the driver's own (1920 x 1080, no window manager), driven with xdotool:
// - start to the welcome window painted;
// - a project of 10,000 box instances opened from the Open dialog (Return on its path) until the
//   main window, titled with the project's name, shows its editing page (the viewport's window
//   mapped) painted; the engine starts within it, as it does for a user's first project;
// - a 100,000-triangle OBJ imported from the Import dialog (Return on its path, the options
//   answered with Return) until its row shows on the Library page;
// - an OBJ of 2,000 groups and 200,000 triangles imported the same way, beside the same file
//   imported by the headless System alone (the import's own cost, with no frame drawn): the
//   program's import should stay within twice the headless one;
// - the 640 x 360 Art render of a project's only render, from the click on "Render All" until
//   the PNG is written whole;
// - a house with an overhanging roof and a balcony under the sun, orbited by right drags in the
//   viewport: from the drag's move to the first picture that shows the move, and to the
//   picture settled;
// - with a 1,000,000-triangle scene shown, a click or a key to the File menu or the Save As dialog
//   painted; Ctrl+S after a turn of the wheel, then a click on File, to the menu painted; Alt+R,
//   the render window's add tile and its close, each to its answer painted;
// - a model of 3,000,000 triangles, or of 20,000 objects, dragged from the Library onto the
//   viewport, then a click on File: to the menu painted.
// The fixtures are made once in a temporary folder with the headless System. Each run is timed
// by hand: read the median of the repetitions. Needs Xvfb and xdotool, no display of its own:
// build/release/bench/StartupBench
// SOLVANE_BENCH_PROGRAM names another build of the program to drive (an earlier one, to compare).
#include "storage/support/DocumentSystem.h"
#include "support/ObjFixtures.h"
#include "support/ProgramDriver.h"

#include "api/Archetype.h"
#include "api/Camera.h"
#include "api/Render.h"
#include "asset/AssetLibrary.h"
#include "document/ArchetypeLevel.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "io/SqlStorage.h"
#include "io/WorkingCopyLocation.h"

#include "foundation/command/CommandStack.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quorin;
using test::Clock;
using test::ProgramDriver;
using test::ScreenRect;
using test::Window;
using Type = dawn::Archetype::Type;
using std::chrono::seconds;

// The program driven: the one built beside the benchmark unless SOLVANE_BENCH_PROGRAM names
// another.
std::string programPath() {
    const char* other = std::getenv("SOLVANE_BENCH_PROGRAM");
    return other != nullptr && *other != '\0' ? std::string(other) : std::string(SOLVANE_PROGRAM_PATH);
}

double secondsOf(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

void require(bool condition, const std::string& what) {
    if (!condition) {
        throw std::runtime_error("the fixture could not be made: " + what);
    }
}

// Ticks the headless System until its tasks are done: a large import parses on a worker for
// longer than one settle's ticks last. False after ten minutes.
bool settleLong(test::DocumentSystem& system) {
    const Clock::time_point end = Clock::now() + std::chrono::minutes(10);
    while (!system.settle()) {
        if (Clock::now() > end) {
            return false;
        }
    }
    return true;
}

// The fixtures, made once with the headless System: the 100,000-triangle grid, a project of
// 10,000 boxes in 100 groups, and a project whose only render (Art, 360 lines high, through the
// selected 16:9 camera "Street" aimed at a few boxes) writes a PNG into the folder.
struct Fixtures {
    Fixtures() {
        fs::create_directories(folder);
        test::writeWavedGridObj(grid);
        test::writeGroupedStripsObj(groups, 2000, 50);
        std::ofstream(box) << test::kBoxObj;
        makeLargeProject();
        makeStreetProject();
    }
    ~Fixtures() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    Fixtures(const Fixtures&) = delete;
    Fixtures& operator=(const Fixtures&) = delete;

    // The box imported into the document; its object definition.
    entt::entity importBox(test::DocumentSystem& system) { return importObj(system, box); }

    // An OBJ file imported into the document, any instance the import placed removed; its
    // object definition.
    static entt::entity importObj(test::DocumentSystem& system, const fs::path& obj) {
        dawn::DocumentImpl& document = system.document();
        dawn::AssetLibrary& library = document.assetLibrary();
        library.importList(obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
        require(settleLong(system), "importing " + obj.filename().string());
        entt::entity definition = entt::null;
        for (const entt::entity entity : library.importEntities(library.importerOfFile(obj))) {
            if (document.isOfType(Type::ObjectDefinition, entity)) {
                definition = entity;
            }
        }
        require(definition != entt::null, "finding the definition of " + obj.filename().string());
        // The import may have placed one box itself.
        for (const entt::entity instance : document.entitiesOfType(Type::ObjectInstance)) {
            static_cast<void>(document.destroy(Type::ObjectInstance, instance));
        }
        return definition;
    }

    void makeLargeProject() {
        test::DocumentSystem system;
        system.start();
        require(system.settle(), "starting the System");
        dawn::DocumentImpl& document = system.document();
        const entt::entity definition = importBox(system);
        for (int group = 0; group < 100; ++group) {
            const entt::entity parent = document.createArchetype(Type::GroupInstance);
            static_cast<void>(dawn::Archetype(parent, &document).setName("Row " + std::to_string(group)));
            for (int item = 0; item < 100; ++item) {
                const glm::vec3 position(float(item) * 4.0f - 200.0f, 0.0f, float(group) * 4.0f - 200.0f);
                require(document.instantiate(definition, dawn::ArchetypeLevel::Public, position, parent)
                            .has_value(),
                        "placing a box");
            }
            document.commandStack().clear();
        }
        require(system.settle(), "placing the boxes");
        require(document.entitiesOfType(Type::ObjectInstance).size() == 10000, "10,000 boxes");
        require(document.saveAs(largeProject), "saving the large project");
        require(system.settle(), "saving the large project");
    }

    void makeStreetProject() {
        test::DocumentSystem system;
        system.start();
        require(system.settle(), "starting the System");
        dawn::DocumentImpl& document = system.document();
        const entt::entity definition = importBox(system);
        for (int item = 0; item < 5; ++item) {
            require(document
                        .instantiate(definition, dawn::ArchetypeLevel::Public,
                                     glm::vec3(float(item) * 3.0f - 6.0f, 0.0f, 0.0f), entt::null)
                        .has_value(),
                    "placing a box");
        }
        const entt::entity street = document.createArchetype(Type::Camera);
        require(street != entt::null, "making the camera");
        dawn::Camera camera(street, &document);
        static_cast<void>(camera.setName("Street"));
        static_cast<void>(camera.setRatio(16.0 / 9.0));
        static_cast<void>(camera.setPosition(glm::vec3(0.0f, 4.0f, 14.0f)));
        static_cast<void>(camera.setTarget(glm::vec3(0.0f, 1.0f, 0.0f)));
        require(document.selectionManager()
                    .select({street}, static_cast<std::uint64_t>(dawn::SelectionContext::Camera),
                            dawn::SelectionManager::Replace)
                    .has_value(),
                "selecting the camera");
        for (const entt::entity other : document.entitiesOfType(Type::Render)) {
            static_cast<void>(document.destroy(Type::Render, other));
        }
        const entt::entity entity = document.createArchetype(Type::Render);
        require(entity != entt::null, "making the render");
        dawn::Render render(entity, &document);
        static_cast<void>(render.setName("Street"));
        static_cast<void>(render.setCamera(street));
        static_cast<void>(render.setType(dawn::RenderType::Perspective));
        static_cast<void>(render.setHeight(360));
        static_cast<void>(render.setRaytraced(false));
        static_cast<void>(render.setOutputPath(renderOutput));
        require(render.camera() == street && render.height() == 360 && render.outputPath() == renderOutput,
                "setting up the render");
        document.commandStack().clear();
        require(system.settle(), "making the street");
        require(document.saveAs(streetProject), "saving the street project");
        require(system.settle(), "saving the street project");
    }

    fs::path folder = fs::temp_directory_path() / "solvane-startup-bench";
    fs::path grid = folder / "grid100k.obj";
    fs::path groups = folder / "groups2000.obj";
    fs::path box = folder / "box.obj";
    fs::path largeProject = folder / "large.slnx";
    fs::path streetProject = folder / "street.slnx";
    fs::path renderOutput = folder / "street.png";
};

std::unique_ptr<Fixtures> g_fixtures;

Fixtures& fixtures() {
    if (!g_fixtures) {
        g_fixtures = std::make_unique<Fixtures>();
    }
    return *g_fixtures;
}

// A house of 8 x 6 m with walls 3 m high, a roof slab 1 m over every wall and a balcony out of
// one wall, as an OBJ of boxes (y up, as the program imports it).
void writeHouseObj(const fs::path& path) {
    std::ofstream out(path);
    int vertices = 0;
    const auto box = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
        for (int k = 0; k < 8; ++k) {
            out << "v " << ((k & 1) ? x1 : x0) << ' ' << ((k & 2) ? y1 : y0) << ' ' << ((k & 4) ? z1 : z0)
                << '\n';
        }
        // Corners by bits (x, y, z); each face counter-clockwise seen from outside.
        static constexpr int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2},
                                            {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
        for (const auto& f : faces) {
            out << "f " << vertices + f[0] + 1 << ' ' << vertices + f[1] + 1 << ' ' << vertices + f[2] + 1
                << '\n';
            out << "f " << vertices + f[0] + 1 << ' ' << vertices + f[2] + 1 << ' ' << vertices + f[3] + 1
                << '\n';
        }
        vertices += 8;
    };
    box(-4.0, 0.0, -3.0, 4.0, 3.0, 3.0);     // walls
    box(-5.0, 3.0, -4.0, 5.0, 3.25, 4.0);    // roof, 1 m over every wall
    box(-1.5, 1.4, 3.0, 1.5, 1.55, 4.4);     // balcony
}

// A project of one model, made once in a folder of its own: the OBJ that `write` makes, imported
// and placed at the origin, the view's camera at `eye` aimed at `target`, saved with the
// headless System.
struct ModelProject {
    // `placed` false leaves the model in the Library only; `more` adds to the document before
    // it is saved.
    ModelProject(const std::string& name, const std::function<void(const fs::path&)>& write, const glm::vec3& eye,
                 const glm::vec3& target, bool placed = true,
                 const std::function<void(dawn::DocumentImpl&)>& more = {})
        : folder(fs::temp_directory_path() / ("solvane-" + name + "-bench")), obj(folder / (name + ".obj")),
          project(folder / (name + ".slnx")) {
        fs::create_directories(folder);
        write(obj);
        test::DocumentSystem system;
        system.start();
        require(system.settle(), "starting the System");
        dawn::DocumentImpl& document = system.document();
        const entt::entity definition = Fixtures::importObj(system, obj);
        require(!placed ||
                    document.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null)
                        .has_value(),
                "placing the " + name);
        std::optional<dawn::Camera> camera = document.currentCamera();
        require(camera.has_value(), "finding the view's camera");
        require(camera->setPosition(eye) && camera->setTarget(target), "aiming the view's camera");
        if (more) {
            more(document);
        }
        document.commandStack().clear();
        require(system.settle(), "making the " + name);
        require(document.saveAs(project), "saving the " + name + " project");
        require(system.settle(), "saving the " + name + " project");
    }
    ~ModelProject() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    ModelProject(const ModelProject&) = delete;
    ModelProject& operator=(const ModelProject&) = delete;

    fs::path folder;
    fs::path obj;
    fs::path project;
};

// The house project: the house at the origin and the view's camera 14 m away, looking at it from
// a little above its eaves.
ModelProject& houseFixture() {
    static ModelProject house("house", writeHouseObj, glm::vec3(10.0f, 4.0f, 10.0f), glm::vec3(0.0f, 1.5f, 0.0f));
    return house;
}

// Asks `condition` again every `interval` until it holds; false after the deadline. The driver
// waits on X events only for windows and titles: a page's pixels and a file's bytes are polled,
// to within the interval (20 ms where each question grabs the screen).
bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = seconds(60),
               std::chrono::milliseconds interval = std::chrono::milliseconds(5)) {
    const Clock::time_point end = Clock::now() + deadline;
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
    return true;
}

// Whether the 8 x 8 pixels at (x, y) show a painted surface: neighbours mostly alike (the X
// server's root weave, which a window shows until it paints, alternates) and not all black.
bool paintedAt(const QImage& screen, int x, int y) {
    int alike = 0;
    int pairs = 0;
    bool allBlack = true;
    for (int row = y; row < y + 8; ++row) {
        for (int column = x; column < x + 8; ++column) {
            const QRgb here = screen.pixel(column, row);
            allBlack = allBlack && qRed(here) == 0 && qGreen(here) == 0 && qBlue(here) == 0;
            alike += here == screen.pixel(column + 1, row) ? 1 : 0;
            ++pairs;
        }
    }
    return !allBlack && alike * 10 >= pairs * 9;
}

// The part of the screen inside the rectangle.
QImage area(const QImage& screen, const ScreenRect& rect) {
    return screen.copy(rect.x, rect.y, rect.width, rect.height);
}

// One run of the program in a sandbox of its own.
class Run {
public:
    explicit Run(const std::string& name)
        : m_sandbox(fs::temp_directory_path() / ("solvane-startup-run-" + name)) {
        std::error_code ignored;
        fs::remove_all(m_sandbox, ignored);
        fs::create_directories(m_sandbox);
        driver = std::make_unique<ProgramDriver>(programPath(), m_sandbox);
        if (!driver->serverRunning()) {
            throw std::runtime_error("Xvfb did not start");
        }
    }
    // The driver kills the program and stops its X server: what the program holds is not timed.
    ~Run() {
        driver.reset();
        std::error_code ignored;
        fs::remove_all(m_sandbox, ignored);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Starts the program; the welcome window, painted.
    Window startToWelcome() {
        if (!driver->start()) {
            throw std::runtime_error("the program did not start");
        }
        // The program's first window; xdotool's name search reads WM_NAME, which Qt sets one
        // title late, so the title is read from _NET_WM_NAME instead.
        const std::optional<Window> welcome = driver->waitForNewWindow({});
        if (!welcome || driver->title(*welcome) != "Solvane Nox") {
            fail("no welcome window");
        }
        if (!painted(*welcome)) {
            const std::optional<ScreenRect> place = driver->geometry(*welcome);
            fail("the welcome window does not paint" +
                 (place ? " at " + std::to_string(place->x) + "," + std::to_string(place->y) + " " +
                              std::to_string(place->width) + "x" + std::to_string(place->height)
                        : std::string(" (no geometry)")));
        }
        return *welcome;
    }

    // Waits until the mapped window has painted itself: at its centre or in one of its corners
    // the screen no longer shows the root weave.
    bool painted(Window window) {
        return pollUntil([&] {
            const std::optional<ScreenRect> place = driver->geometry(window);
            const QImage screen = driver->grabScreen();
            if (!place || screen.isNull() || place->width < 40 || place->height < 40) {
                return false;
            }
            const int right = std::min(place->x + place->width, screen.width()) - 20;
            const int bottom = std::min(place->y + place->height, screen.height()) - 20;
            return paintedAt(screen, place->centreX(), place->centreY()) ||
                   paintedAt(screen, place->x + 10, place->y + 10) || paintedAt(screen, right, bottom);
        });
    }

    // Asks for a file through the dialog that `keys` opens from `window`, types its path; the
    // dialog, ready for the Return that takes the file.
    Window fileDialog(Window window, const std::string& keys, const fs::path& file) {
        const std::vector<Window> before = driver->visibleWindows();
        if (!driver->focus(window) || !driver->key(keys)) {
            fail("the keys " + keys + " did not reach the program");
        }
        const std::optional<Window> dialog = driver->waitForNewWindow(before);
        if (!dialog || !painted(*dialog) || !driver->focus(*dialog) || !driver->type(file.string())) {
            fail(keys + " shows no file dialog");
        }
        return *dialog;
    }

    // Opens the project through the Open dialog; the main window showing its editing page and
    // the moment Return was pressed on the path.
    std::pair<Window, Clock::time_point> open(Window welcome, const fs::path& project) {
        static_cast<void>(fileDialog(welcome, "ctrl+o", project));
        const std::vector<Window> before = driver->visibleWindows();
        const Clock::time_point pressed = Clock::now();
        if (!driver->key("Return")) {
            fail("Return did not reach the Open dialog");
        }
        const std::string name = project.stem().string() + " - Solvane Nox";
        const std::optional<Window> main = driver->waitForNewWindow(before);
        if (!main) {
            fail("no main window for " + name);
        }
        // The editing page holds the viewport's own window, which the loading page hides.
        const bool editing = pollUntil([&] {
            const std::optional<ScreenRect> view = driver->largestForeignChild(*main);
            return view && view->width > 100 && view->height > 100 && driver->title(*main) == name;
        });
        if (!editing || !painted(*main)) {
            fail("the main window shows no editing page");
        }
        return {*main, pressed};
    }

    // Saves the screen and the program's output beside the sandbox, then throws.
    [[noreturn]] void fail(const std::string& what) {
        const fs::path keep = fs::temp_directory_path() / "solvane-startup-failure";
        fs::create_directories(keep);
        static_cast<void>(driver->saveScreen(keep / "screen.png"));
        std::error_code ignored;
        fs::copy_file(driver->errorFile(), keep / "stderr.txt", fs::copy_options::overwrite_existing,
                      ignored);
        throw std::runtime_error(what + " (screen and output in " + keep.string() + ")");
    }

    std::unique_ptr<ProgramDriver> driver;

private:
    fs::path m_sandbox;
};

// Reports a failed run as the benchmark's error instead of ending the process.
template <class Body> void guarded(benchmark::State& state, Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// From the program's start (its X server already up) to the welcome window painted.
void BM_StartToWelcomeWindowPainted(benchmark::State& state) {
    for (auto _ : state) {
        guarded(state, [&] {
            Run run("welcome");
            const Clock::time_point started = Clock::now();
            static_cast<void>(run.startToWelcome());
            state.SetIterationTime(secondsOf(Clock::now() - started));
        });
    }
}
BENCHMARK(BM_StartToWelcomeWindowPainted)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5);

// Return on the 10,000-instance project in the Open dialog, to its editing page painted.
void BM_Open10000InstanceProjectToEditingPage(benchmark::State& state) {
    const fs::path project = fixtures().largeProject;
    for (auto _ : state) {
        guarded(state, [&] {
            Run run("open");
            const Window welcome = run.startToWelcome();
            const auto [main, pressed] = run.open(welcome, project);
            state.SetIterationTime(secondsOf(Clock::now() - pressed));
        });
    }
}
BENCHMARK(BM_Open10000InstanceProjectToEditingPage)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

// Whether the program's working copy holds the record of a finished import: a chunk named by an
// import's id, which the import writes when it ends, just before its row is added. The copy is
// read, not the file itself, which the program may be writing.
bool recorded(ProgramDriver& x) {
    const fs::path workingCopy = dawn::WorkingCopyLocation::sharedFolder(x.home() / "tmp") /
                                 std::string(dawn::WorkingCopyLocation::fileName);
    const fs::path copy = x.home() / "working-copy-read";
    std::error_code error;
    fs::copy_file(workingCopy, copy, fs::copy_options::overwrite_existing, error);
    if (error) {
        return false;
    }
    try {
        const dawn::SqlStorage storage(copy, dawn::SqlStorage::Mode::ReadOnly, false);
        const std::vector<std::string> names = storage.names(dawn::Storage::defaultTable);
        return std::any_of(names.begin(), names.end(), [](const std::string& name) {
            return foundation::Uid::fromString(name).has_value();
        });
    } catch (const std::exception&) {
        return false;
    }
}

// Return on the OBJ in the Import dialog of a new project, to its row painted on the Library page
// (the row comes when the import ends, when its record is in the working copy).
void importToLibraryRow(benchmark::State& state, const fs::path& obj) {
    for (auto _ : state) {
        guarded(state, [&] {
            Run run("import");
            ProgramDriver& x = *run.driver;
            const Window welcome = run.startToWelcome();
            if (!x.focus(welcome) || !x.key("ctrl+n")) {
                run.fail("Ctrl+N did not reach the welcome window");
            }
            const std::optional<Window> main = x.waitForNewWindow({welcome});
            std::optional<ScreenRect> window;
            std::optional<ScreenRect> view;
            const bool editing = main && pollUntil([&] {
                                     window = x.geometry(*main);
                                     view = x.largestForeignChild(*main);
                                     return window && view && view->width > 100;
                                 });
            if (!editing || !run.painted(*main)) {
                run.fail("Ctrl+N shows no main window");
            }
            // The Library page, between the sidebar's column and the viewport.
            const auto [libraryX, libraryY] =
                test::layout::bottomSectionCentre(*window, test::layout::BottomSection::Library);
            if (!x.click(libraryX, libraryY)) {
                run.fail("the Library section could not be clicked");
            }
            const ScreenRect page{window->x + test::layout::sidebarColumn + 1, view->y,
                                  view->x - window->x - test::layout::sidebarColumn - 2, view->height};
            QImage shown = area(x.grabScreen(), page);
            // The page is shown once two grabs in a row agree.
            const bool settled = pollUntil([&] {
                const QImage again = area(x.grabScreen(), page);
                const bool same = again == shown;
                shown = again;
                return same;
            });
            if (!settled) {
                run.fail("the Library page does not settle");
            }
            const std::vector<Window> before = x.visibleWindows();
            const Window dialog = run.fileDialog(*main, "ctrl+i", obj);
            const Clock::time_point pressed = Clock::now();
            if (!x.key("Return")) {
                run.fail("Return did not reach the Import dialog");
            }
            // Where the dialog lay over the page, the page shows again as it was once the dialog
            // has gone: only then does a change of the page tell of the row.
            if (!x.waitUntilHidden(dialog, seconds(60))) {
                run.fail("the Import dialog stays");
            }
            // The import options, when the level asks for them: Return answers Yes, given again to a
            // dialog that is still there half a second later.
            int answers = 0;
            Clock::time_point lastAnswer;
            const bool rowShown = pollUntil(
                [&] {
                    for (const Window candidate : x.visibleWindows()) {
                        const bool fresh = candidate != dialog &&
                                           std::find(before.begin(), before.end(), candidate) == before.end();
                        if (fresh && Clock::now() - lastAnswer > std::chrono::milliseconds(500) &&
                            x.focus(candidate) && x.key("Return")) {
                            ++answers;
                            lastAnswer = Clock::now();
                        }
                    }
                    return recorded(x) && area(x.grabScreen(), page) != shown;
                },
                seconds(300), std::chrono::milliseconds(20));
            if (!rowShown) {
                run.fail("no library row for the import");
            }
            state.SetIterationTime(secondsOf(Clock::now() - pressed));
            state.counters["answers"] = answers;
        });
    }
}

void BM_Import100kTriangleObjToLibraryRow(benchmark::State& state) {
    importToLibraryRow(state, fixtures().grid);
}
BENCHMARK(BM_Import100kTriangleObjToLibraryRow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

void BM_Import2000GroupObjToLibraryRow(benchmark::State& state) {
    importToLibraryRow(state, fixtures().groups);
}
BENCHMARK(BM_Import2000GroupObjToLibraryRow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

// The same OBJ imported by the headless System, from the call until the import is recorded:
// what the import costs without a window.
void BM_Import2000GroupObjHeadless(benchmark::State& state) {
    const fs::path obj = fixtures().groups;
    for (auto _ : state) {
        guarded(state, [&] {
            test::DocumentSystem system;
            system.start();
            require(system.settle(), "starting the System");
            dawn::AssetLibrary& library = system.document().assetLibrary();
            const Clock::time_point started = Clock::now();
            library.importList(obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
            require(system.settle(), "importing " + obj.filename().string());
            state.SetIterationTime(secondsOf(Clock::now() - started));
            require(!library.importerOfFile(obj).isNull(), "recording the import");
            state.counters["assets"] = static_cast<double>(library.importerAssets(library.importerOfFile(obj)).size());
        });
    }
}
BENCHMARK(BM_Import2000GroupObjHeadless)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

// Whether the text is a whole PNG: its signature and its closing chunk.
bool wholePng(const std::string& bytes) {
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    static const std::string end = std::string("IEND\xae\x42\x60\x82", 8);
    return bytes.size() > signature.size() + end.size() &&
           bytes.compare(0, signature.size(), signature) == 0 &&
           bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
}

// A click on "Render All" in the render window of the street project, to the PNG written whole.
void BM_ArtRender640x360(benchmark::State& state) {
    Fixtures& made = fixtures();
    for (auto _ : state) {
        guarded(state, [&] {
            std::error_code ignored;
            fs::remove(made.renderOutput, ignored);
            Run run("render");
            ProgramDriver& x = *run.driver;
            const Window welcome = run.startToWelcome();
            const Window main = run.open(welcome, made.streetProject).first;
            const std::vector<Window> before = x.visibleWindows();
            if (!x.focus(main) || !x.key("alt+r")) {
                run.fail("Alt+R did not reach the main window");
            }
            const std::optional<Window> window = x.waitForNewWindow(before);
            std::optional<ScreenRect> place;
            if (!window || !run.painted(*window) || !(place = x.geometry(*window))) {
                run.fail("Alt+R shows no render window");
            }
            // "Render All" closes the bottom bar at the right: 150 wide, at most 30 high, inside
            // the window's margins.
            const Clock::time_point clicked = Clock::now();
            if (!x.click(place->x + place->width - 11 - 75, place->y + place->height - 11 - 15)) {
                run.fail("Render All could not be clicked");
            }
            if (!pollUntil([&] { return wholePng(test::readWholeFile(made.renderOutput)); }, seconds(120))) {
                run.fail("no render written");
            }
            state.SetIterationTime(secondsOf(Clock::now() - clicked));
            const QImage picture(QString::fromStdString(made.renderOutput.string()));
            state.counters["width"] = picture.width();
            state.counters["height"] = picture.height();
        });
    }
}
BENCHMARK(BM_ArtRender640x360)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

// A scene of 1,000,000 triangles: a 1000 x 500 grid of quads of 2 cm, gently waved, seen from
// 12 m away.
ModelProject& dearSceneFixture() {
    static ModelProject grid(
        "grid1m", [](const fs::path& obj) { test::writeWavedGridObj(obj, 1000, 500, 0.02); },
        glm::vec3(0.0f, 6.0f, 12.0f), glm::vec3(0.0f));
    return grid;
}

// The 1,000,000-triangle scene whose only render is a GPU panorama of faces 4096 pixels high,
// through the view's camera, written beside the project.
ModelProject& dearPanoramaFixture() {
    static ModelProject grid(
        "grid1m-panorama", [](const fs::path& obj) { test::writeWavedGridObj(obj, 1000, 500, 0.02); },
        glm::vec3(0.0f, 6.0f, 12.0f), glm::vec3(0.0f), true, [](dawn::DocumentImpl& document) {
            for (const entt::entity other : document.entitiesOfType(Type::Render)) {
                static_cast<void>(document.destroy(Type::Render, other));
            }
            const entt::entity entity = document.createArchetype(Type::Render);
            require(entity != entt::null, "making the render");
            const std::optional<entt::entity> camera = document.currentCameraEntity();
            require(camera.has_value(), "finding the view's camera");
            dawn::Render render(entity, &document);
            const fs::path output = fs::temp_directory_path() / "solvane-grid1m-panorama-bench" / "panorama.png";
            static_cast<void>(render.setCamera(*camera));
            static_cast<void>(render.setRaytraced(false));
            static_cast<void>(render.setType(dawn::RenderType::Panorama));
            static_cast<void>(render.setHeight(4096));
            static_cast<void>(render.setOutputPath(output));
            require(render.camera() == *camera && !render.isRaytraced() &&
                        render.type() == dawn::RenderType::Panorama && render.width() == 4096 &&
                        render.outputPath() == output,
                    "setting up the panorama");
        });
    return grid;
}

// With the 1,000,000-triangle scene shown, the File menu opened by a click on its title (argument
// 0) or the Save As dialog by its key (Ctrl+Shift+S, argument 1), five times from the moment the
// editing page shows the scene; each is timed from the click or the key to the menu or the dialog
// painted, then closed with Escape. The time is the median of the five, the counter "max_s" the
// longest; "quit_s" is the time from Ctrl+Q after them to the program's end. Run it on two quiet cores:
// taskset -c 0,1 build/release/bench/StartupBench --benchmark_filter=DearScene
void BM_DearSceneKeyToWindow(benchmark::State& state) {
    const fs::path project = dearSceneFixture().project;
    const bool dialog = state.range(0) == 1;
    constexpr int kPresses = 5;
    for (auto _ : state) {
        guarded(state, [&] {
            Run run("dear");
            ProgramDriver& x = *run.driver;
            const Window welcome = run.startToWelcome();
            const Window main = run.open(welcome, project).first;
            const std::optional<ScreenRect> place = x.geometry(main);
            if (!place) {
                run.fail("the main window has no place");
            }
            // The File menu drops below its title at the menu bar's left end.
            const std::pair<int, int> fileTitle{place->x + 18, place->y + 12};
            const ScreenRect below{place->x + 4, place->y + 30, 120, 60};
            std::vector<double> took;
            for (int press = 0; press < kPresses; ++press) {
                const std::vector<Window> known = x.visibleWindows();
                const QImage before = x.grabArea(below);
                if (!x.focus(main)) {
                    run.fail("the main window takes no focus");
                }
                Clock::time_point pressed = Clock::now();
                if (dialog) {
                    if (!x.key("ctrl+shift+s")) {
                        run.fail("Ctrl+Shift+S did not reach the program");
                    }
                    const std::optional<Window> shown = x.waitForNewWindow(known, seconds(120));
                    if (!shown || !run.painted(*shown)) {
                        run.fail("Ctrl+Shift+S shows no dialog");
                    }
                    took.push_back(secondsOf(Clock::now() - pressed));
                    if (!x.focus(*shown) || !x.key("Escape") || !x.waitUntilHidden(*shown, seconds(120))) {
                        run.fail("Escape does not close the dialog");
                    }
                } else {
                    // xdotool waits for a move to a place the pointer is already at: it goes
                    // away first, along the bar, untimed.
                    if (!x.moveMouse(fileTitle.first + 400, fileTitle.second)) {
                        run.fail("the pointer could not be moved");
                    }
                    pressed = Clock::now();
                    if (!x.click(fileTitle.first, fileTitle.second)) {
                        run.fail("the File menu's title could not be clicked");
                    }
                    if (!pollUntil([&] { return x.grabArea(below) != before; }, seconds(120),
                                   std::chrono::milliseconds(5))) {
                        run.fail("a click on File shows no menu");
                    }
                    took.push_back(secondsOf(Clock::now() - pressed));
                    // The menu bar may keep its title marked: the menu is gone when the place
                    // below no longer shows it.
                    const QImage open = x.grabArea(below);
                    if (!x.key("Escape") ||
                        !pollUntil([&] { return x.grabArea(below) != open; }, seconds(120),
                                   std::chrono::milliseconds(5))) {
                        run.fail("Escape does not close the menu");
                    }
                }
            }
            // Ctrl+Q, whatever picture is under way, ends the program (the project is unchanged:
            // nothing is asked).
            if (!x.focus(main)) {
                run.fail("the main window takes no focus");
            }
            const Clock::time_point quit = Clock::now();
            if (!x.key("ctrl+q") || x.waitForExit(seconds(120)) != 0) {
                run.fail("Ctrl+Q does not end the program");
            }
            state.counters["quit_s"] = secondsOf(Clock::now() - quit);
            std::vector<double> sorted = took;
            std::sort(sorted.begin(), sorted.end());
            state.SetIterationTime(sorted[sorted.size() / 2]);
            state.counters["max_s"] = sorted.back();
            state.counters["first_s"] = took.front();
        });
    }
}
BENCHMARK(BM_DearSceneKeyToWindow)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1);

// The dear scene copied into a run's own file, opened; the main window, its viewport, and the
// File menu's title and the place below it where the menu drops.
struct DearSceneOpened {
    Window main;
    ScreenRect place;
    ScreenRect view;
    std::pair<int, int> fileTitle;
    ScreenRect menu;
};
DearSceneOpened openDearSceneCopy(Run& run, const fs::path& copy) {
    std::error_code ignored;
    fs::remove(copy, ignored);
    fs::copy_file(dearSceneFixture().project, copy);
    ProgramDriver& x = *run.driver;
    const Window welcome = run.startToWelcome();
    const Window main = run.open(welcome, copy).first;
    const std::optional<ScreenRect> place = x.geometry(main);
    const std::optional<ScreenRect> view = x.largestForeignChild(main);
    if (!place || !view) {
        run.fail("the main window shows no viewport");
    }
    return {main, *place, *view, {place->x + 18, place->y + 12}, {place->x + 4, place->y + 30, 120, 60}};
}

// Waits until the view's middle has not changed for `quiet`: the pictures asked for have ended.
bool viewRests(ProgramDriver& x, const ScreenRect& view, Clock::duration quiet) {
    const ScreenRect middle{view.centreX() - 100, view.centreY() - 100, 200, 200};
    QImage shown = x.grabArea(middle);
    Clock::time_point since = Clock::now();
    return pollUntil(
        [&] {
            QImage now = x.grabArea(middle);
            if (now != shown) {
                shown = std::move(now);
                since = Clock::now();
            }
            return Clock::now() - since >= quiet;
        },
        seconds(300), std::chrono::milliseconds(20));
}

// With the 1,000,000-triangle scene shown and saved, the wheel turned once over the view, then
// Ctrl+S and a click on File: the time from the click to the menu painted (goal < 0.5 s), three
// times; the median, the counter "max_s" the longest, "written_s" the median time from Ctrl+S to
// the project file written. Run it on two quiet cores:
// taskset -c 0,1 build/release/bench/StartupBench --benchmark_filter=DearSceneSave
void BM_DearSceneSaveToAnswer(benchmark::State& state) {
    constexpr int kSaves = 3;
    for (auto _ : state) {
        guarded(state, [&] {
            Run run("dear-save");
            ProgramDriver& x = *run.driver;
            const fs::path copy = fs::temp_directory_path() / "solvane-dear-save-bench.slnx";
            const DearSceneOpened opened = openDearSceneCopy(run, copy);
            std::vector<double> took;
            std::vector<double> written;
            for (int save = 0; save < kSaves; ++save) {
                if (!viewRests(x, opened.view, seconds(10))) {
                    run.fail("the view does not rest");
                }
                const fs::file_time_type before = fs::last_write_time(copy);
                const ScreenRect middle{opened.view.centreX() - 100, opened.view.centreY() - 100, 200, 200};
                const QImage still = x.grabArea(middle);
                if (!x.click(opened.view.centreX(), opened.view.centreY(), save % 2 == 0 ? 4 : 5) ||
                    !pollUntil([&] { return x.grabArea(middle) != still; }, seconds(120))) {
                    run.fail("the wheel does not change the view");
                }
                if (!x.moveMouse(opened.fileTitle.first + 400, opened.fileTitle.second)) {
                    run.fail("the pointer could not be moved");
                }
                const QImage closed = x.grabArea(opened.menu);
                if (!x.focus(opened.main)) {
                    run.fail("the main window takes no focus");
                }
                const Clock::time_point keyed = Clock::now();
                if (!x.key("ctrl+s")) {
                    run.fail("Ctrl+S did not reach the program");
                }
                const Clock::time_point clicked = Clock::now();
                if (!x.click(opened.fileTitle.first, opened.fileTitle.second)) {
                    run.fail("the File menu's title could not be clicked");
                }
                if (!pollUntil([&] { return x.grabArea(opened.menu) != closed; }, seconds(120))) {
                    run.fail("a click on File shows no menu");
                }
                took.push_back(secondsOf(Clock::now() - clicked));
                if (!pollUntil([&] { return fs::last_write_time(copy) != before; }, seconds(120))) {
                    run.fail("Ctrl+S writes no project");
                }
                written.push_back(secondsOf(Clock::now() - keyed));
                const QImage open = x.grabArea(opened.menu);
                if (!x.key("Escape") ||
                    !pollUntil([&] { return x.grabArea(opened.menu) != open; }, seconds(120))) {
                    run.fail("Escape does not close the menu");
                }
            }
            std::sort(took.begin(), took.end());
            std::sort(written.begin(), written.end());
            state.SetIterationTime(took[took.size() / 2]);
            state.counters["max_s"] = took.back();
            state.counters["written_s"] = written[written.size() / 2];
            std::error_code ignored;
            fs::remove(copy, ignored);
        });
    }
}
BENCHMARK(BM_DearSceneSaveToAnswer)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1);

// With the 1,000,000-triangle scene shown, Alt+R to the render window painted, two clicks on its
// add tile each to the new panel shown, the close to the window gone, and Alt+R again to the
// window painted with the two panels (the time; goal < 0.5 s each). The counters "first_s",
// "add_s" (the longer of the two) and "close_s". Run it on two quiet cores:
// taskset -c 0,1 build/release/bench/StartupBench --benchmark_filter=DearSceneRender
void BM_DearSceneRenderWindow(benchmark::State& state) {
    // The render window's frame and row margins, and a panel's width with the spacing after it.
    constexpr int kMargin = 24;
    constexpr int kPanelStep = 288 + 8;
    for (auto _ : state) {
        guarded(state, [&] {
            Run run("dear-render");
            ProgramDriver& x = *run.driver;
            const fs::path copy = fs::temp_directory_path() / "solvane-dear-render-bench.slnx";
            const DearSceneOpened opened = openDearSceneCopy(run, copy);
            if (!viewRests(x, opened.view, seconds(10))) {
                run.fail("the view does not rest");
            }
            const auto openWindow = [&](double& took) {
                const std::vector<Window> known = x.visibleWindows();
                if (!x.focus(opened.main)) {
                    run.fail("the main window takes no focus");
                }
                const Clock::time_point pressed = Clock::now();
                if (!x.key("alt+r")) {
                    run.fail("Alt+R did not reach the program");
                }
                // The window maps at once; whether it has painted is asked of it (the driver clears
                // it to a marker colour and waits until the window paints over it).
                const std::optional<Window> window = x.waitForNewWindow(known, seconds(120));
                if (!window || !x.waitForPainted(*window, seconds(120))) {
                    run.fail("Alt+R shows no render window");
                }
                took = secondsOf(Clock::now() - pressed);
                return *window;
            };
            double first = 0.0;
            const Window window = openWindow(first);
            const std::optional<ScreenRect> place = x.geometry(window);
            if (!place) {
                run.fail("the render window has no place");
            }
            double add = 0.0;
            for (int panels = 0; panels < 2; ++panels) {
                const ScreenRect tile{place->x + kMargin + panels * kPanelStep + 84, place->y + 240, 120,
                                      120};
                // The new panel takes the tile's place and the tile moves on by a panel: the
                // answer is the tile painted there.
                const ScreenRect next{tile.x + kPanelStep, tile.y, tile.width, tile.height};
                if (!x.moveMouse(place->x + 2, place->y + 2)) {
                    run.fail("the pointer could not be moved");
                }
                const QImage before = x.grabArea(next);
                const Clock::time_point clicked = Clock::now();
                if (!x.click(tile.centreX(), tile.centreY()) || !x.moveMouse(place->x + 2, place->y + 2) ||
                    !pollUntil([&] { return x.grabArea(next) != before; }, seconds(120))) {
                    run.fail("the add tile shows no new panel");
                }
                add = std::max(add, secondsOf(Clock::now() - clicked));
            }
            const Clock::time_point asked = Clock::now();
            if (!x.requestClose(window) || !x.waitUntilHidden(window, seconds(120))) {
                run.fail("the render window does not close");
            }
            const double close = secondsOf(Clock::now() - asked);
            double again = 0.0;
            static_cast<void>(openWindow(again));
            state.SetIterationTime(again);
            state.counters["first_s"] = first;
            state.counters["add_s"] = add;
            state.counters["close_s"] = close;
            std::error_code ignored;
            fs::remove(copy, ignored);
        });
    }
}
BENCHMARK(BM_DearSceneRenderWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1);

// With the 1,000,000-triangle scene shown, Alt+R to the render window, a click on the panel's
// Render of its GPU panorama 4096 wide, and Cancel once the progress has moved twice (or after a
// minute): the time from the Cancel click to the window's idle look ("Render All" again; goal
// < 1 s). The counter "moved_s" is the time from Render to the progress's second move (-1 when it
// did not move twice in a minute), "quit_s" from Ctrl+Q after the window's close to the program's
// end. Run it on two quiet cores:
// taskset -c 0,1 build/release/bench/StartupBench --benchmark_filter=PanoramaCancel
void BM_PanoramaCancel(benchmark::State& state) {
    for (auto _ : state) {
        guarded(state, [&] {
            Run run("dear-panorama");
            ProgramDriver& x = *run.driver;
            const fs::path copy = fs::temp_directory_path() / "solvane-dear-panorama-bench.slnx";
            std::error_code ignored;
            fs::remove(copy, ignored);
            fs::copy_file(dearPanoramaFixture().project, copy);
            const Window welcome = run.startToWelcome();
            const Window main = run.open(welcome, copy).first;
            const std::optional<ScreenRect> view = x.largestForeignChild(main);
            if (!view || !viewRests(x, *view, seconds(10))) {
                run.fail("the view does not rest");
            }
            const std::vector<Window> known = x.visibleWindows();
            if (!x.focus(main) || !x.key("alt+r")) {
                run.fail("Alt+R did not reach the program");
            }
            const std::optional<Window> window = x.waitForNewWindow(known, seconds(120));
            std::optional<ScreenRect> place;
            if (!window || !x.waitForPainted(*window, seconds(120)) || !(place = x.geometry(*window))) {
                run.fail("Alt+R shows no render window");
            }
            // "Render All" (Cancel while a render runs) closes the bottom bar at the right, the
            // progress bar fills the bar to its left; the panel's Render closes its column, under
            // the panorama's size line and the output row.
            const ScreenRect button{place->x + place->width - 11 - 150, place->y + place->height - 11 - 30, 150,
                                    30};
            const ScreenRect bar{place->x + 11, button.y, place->width - 22 - 150 - 10, 30};
            if (!x.moveMouse(place->x + 2, place->y + 2)) {
                run.fail("the pointer could not be moved");
            }
            const QImage idle = x.grabArea(button);
            QImage shown = x.grabArea(bar);
            const Clock::time_point rendered = Clock::now();
            if (!x.click(place->x + 176, place->y + 559) ||
                !x.moveMouse(place->x + 2, place->y + 2)) {
                run.fail("the panel's Render could not be clicked");
            }
            if (!pollUntil([&] { return x.grabArea(button) != idle; }, seconds(300))) {
                run.fail("the render does not start");
            }
            int moves = 0;
            static_cast<void>(pollUntil(
                [&] {
                    QImage now = x.grabArea(bar);
                    if (now != shown) {
                        shown = std::move(now);
                        ++moves;
                    }
                    return moves >= 2;
                },
                seconds(60)));
            state.counters["moved_s"] = moves >= 2 ? secondsOf(Clock::now() - rendered) : -1.0;
            const Clock::time_point cancelled = Clock::now();
            if (!x.click(button.centreX(), button.centreY()) || !x.moveMouse(place->x + 2, place->y + 2)) {
                run.fail("Cancel could not be clicked");
            }
            if (!pollUntil([&] { return x.grabArea(button) == idle; }, seconds(900),
                           std::chrono::milliseconds(5))) {
                run.fail("the window never shows its idle look again");
            }
            state.SetIterationTime(secondsOf(Clock::now() - cancelled));
            if (!x.requestClose(*window) || !x.waitUntilHidden(*window, seconds(900))) {
                run.fail("the render window does not close");
            }
            const Clock::time_point quit = Clock::now();
            if (!x.focus(main) || !x.key("ctrl+q") || x.waitForExit(seconds(900)) != 0) {
                run.fail("Ctrl+Q does not end the program");
            }
            state.counters["quit_s"] = secondsOf(Clock::now() - quit);
            fs::remove(copy, ignored);
        });
    }
}
BENCHMARK(BM_PanoramaCancel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);

// A right drag across the viewport of the house project orbits the camera. Each drag is pressed,
// nudged until the view turns (the program has seen the press) and left to settle; then the
// pointer moves 120 pixels at once. Timed from that move to the first picture of the view that
// differs from the settled one (the first picture after the move); the counter "settled_s" is
// the time until the view stops changing (its last refinement). The view is grabbed every 10 ms.
// Run it on two quiet cores:
// taskset -c 0,1 build/release/bench/StartupBench --benchmark_filter=Orbit
void BM_OrbitHouseToNextPicture(benchmark::State& state) {
    const fs::path project = houseFixture().project;
    constexpr int kDrags = 6;
    for (auto _ : state) {
        guarded(state, [&] {
            Run run("orbit");
            ProgramDriver& x = *run.driver;
            const Window welcome = run.startToWelcome();
            const Window main = run.open(welcome, project).first;
            const std::optional<ScreenRect> view = x.largestForeignChild(main);
            if (!view) {
                run.fail("the main window shows no viewport");
            }
            // The view's picture, once it has stayed the same for a second.
            const auto settle = [&](QImage& shown, Clock::time_point& lastChange) {
                shown = x.grabArea(*view);
                lastChange = Clock::now();
                return pollUntil(
                    [&] {
                        const QImage again = x.grabArea(*view);
                        if (again != shown) {
                            shown = again;
                            lastChange = Clock::now();
                        }
                        return Clock::now() - lastChange > seconds(1);
                    },
                    seconds(120), std::chrono::milliseconds(10));
            };
            QImage before;
            Clock::time_point changed;
            if (!settle(before, changed)) {
                run.fail("the view does not settle after the open");
            }
            double first = 0.0;
            double settled = 0.0;
            for (int drag = 0; drag < kDrags; ++drag) {
                // Left and right in turn, so that the house stays in view.
                const int dx = drag % 2 == 0 ? 120 : -120;
                const int cx = view->centreX();
                const int cy = view->centreY();
                if (!x.focus(main) || !x.moveMouse(cx, cy) ||
                    x.run({"xdotool", "mousedown", "3"}).status != 0) {
                    run.fail("the right button could not be pressed in the viewport");
                }
                // The program reads the buttons once a tick: the view turns by small steps once a
                // tick has seen the press; then it settles, and the timed move starts from there.
                int nudge = 0;
                const bool turning = pollUntil(
                    [&] {
                        nudge += dx > 0 ? 2 : -2;
                        return x.moveMouse(cx + nudge, cy) &&
                               pollUntil([&] { return x.grabArea(*view) != before; }, std::chrono::milliseconds(300),
                                         std::chrono::milliseconds(10));
                    },
                    seconds(60), std::chrono::milliseconds(1));
                if (!turning || !settle(before, changed)) {
                    run.fail("the view does not turn with a right drag");
                }
                if (!x.moveMouse(cx + dx, cy)) {
                    run.fail("the pointer could not be moved");
                }
                const Clock::time_point moved = Clock::now();
                if (!pollUntil([&] { return x.grabArea(*view) != before; }, seconds(60),
                               std::chrono::milliseconds(10))) {
                    run.fail("the view does not change after the move");
                }
                first += secondsOf(Clock::now() - moved);
                if (!settle(before, changed)) {
                    run.fail("the view does not settle after the move");
                }
                settled += secondsOf(changed - moved);
                if (x.run({"xdotool", "mouseup", "3"}).status != 0 || !settle(before, changed)) {
                    run.fail("the right button could not be released");
                }
            }
            state.SetIterationTime(first / kDrags);
            state.counters["settled_s"] = settled / kDrags;
            state.counters["view_width"] = view->width;
            state.counters["view_height"] = view->height;
        });
    }
}
BENCHMARK(BM_OrbitHouseToNextPicture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

// Two models imported into projects of their own and left in the Library: a waved grid of
// 3,000,000 triangles in one definition (argument 0), and 20,000 groups of one quad each, a
// definition each (argument 1).
ModelProject& bigModelFixture(int kind) {
    static ModelProject mesh(
        "bigmesh", [](const fs::path& obj) { test::writeWavedGridObj(obj, 1500, 1000, 0.02); },
        glm::vec3(0.0f, 10.0f, 20.0f), glm::vec3(0.0f), false);
    static ModelProject parts(
        "manyparts", [](const fs::path& obj) { test::writeGroupedStripsObj(obj, 20'000, 1); },
        glm::vec3(0.0f, 200.0f, 400.0f), glm::vec3(0.0f), false);
    return kind == 0 ? mesh : parts;
}

// The model's first row on the Library page (the definition of the grid, the file of the model
// of many parts) dragged onto the middle of the viewport, then a click on File: the time from the
// click to the menu painted (goal < 0.5 s). The counter "drop_s" is the time from the drop to the
// first change of the view's middle. Run it on two quiet cores:
// taskset -c 0,1 build/release/bench/StartupBench --benchmark_filter=PlaceBigModel
void BM_PlaceBigModel(benchmark::State& state) {
    const fs::path project = bigModelFixture(int(state.range(0))).project;
    for (auto _ : state) {
        guarded(state, [&] {
            Run run("place");
            ProgramDriver& x = *run.driver;
            const Window welcome = run.startToWelcome();
            const Window main = run.open(welcome, project).first;
            const std::optional<ScreenRect> place = x.geometry(main);
            if (!place) {
                run.fail("the main window has no place");
            }
            const auto library = test::layout::bottomSectionCentre(*place, test::layout::BottomSection::Library);
            if (!x.click(library.first, library.second)) {
                run.fail("the Library section could not be clicked");
            }
            std::optional<ScreenRect> view;
            if (!pollUntil([&] {
                    view = x.largestForeignChild(main);
                    return view && view->x > place->x + test::layout::sidebarColumn + test::layout::sidebarPage;
                })) {
                run.fail("the Library page does not open");
            }
            const int rowX = place->x + test::layout::sidebarColumn + 1 + test::layout::sidebarPage / 3;
            const int rowY = test::layout::browserTreeTop(*view) + test::layout::treeRowHeight * 3 / 2;
            const ScreenRect middle{view->centreX() - 40, view->centreY() - 40, 80, 80};
            const QImage empty = x.grabArea(middle);
            const Clock::time_point dragged = Clock::now();
            if (!x.drag(rowX, rowY, view->centreX(), view->centreY())) {
                run.fail("the model's row could not be dragged");
            }
            const Clock::time_point dropped = Clock::now();
            // The File menu drops below its title at the menu bar's left end.
            const std::pair<int, int> fileTitle{place->x + 18, place->y + 12};
            const ScreenRect below{place->x + 4, place->y + 30, 120, 60};
            const QImage before = x.grabArea(below);
            const Clock::time_point clicked = Clock::now();
            if (!x.click(fileTitle.first, fileTitle.second)) {
                run.fail("the File menu's title could not be clicked");
            }
            if (!pollUntil([&] { return x.grabArea(below) != before; }, seconds(900), std::chrono::milliseconds(5))) {
                run.fail("a click on File shows no menu");
            }
            state.SetIterationTime(secondsOf(Clock::now() - clicked));
            if (!x.key("Escape")) {
                run.fail("Escape does not reach the menu");
            }
            if (!pollUntil([&] { return x.grabArea(middle) != empty; }, seconds(900))) {
                run.fail("the model does not show where it was dropped");
            }
            state.counters["drag_s"] = secondsOf(dropped - dragged);
            state.counters["drop_s"] = secondsOf(Clock::now() - dropped);
        });
    }
}
BENCHMARK(BM_PlaceBigModel)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixtures.reset();
    return 0;
}
