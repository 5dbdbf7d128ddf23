// A user's job done with the real program, as a new user would, on an X server of the test's own:
// open a project, import an OBJ model, place it, render it and save. The test writes its fixtures
// (a project with a 16:9 camera "Street" aimed at the origin, selected as the current camera, and
// one Art render of it; a small red house; a broken OBJ; a file that is no project) in folders
// whose names hold a space and a non-ASCII letter, drives the program through nine steps, then
// reads the render and the saved project back. The account signs in against a loopback identity
// server named by the data folder's "online.json". One picture per step, the program's records and
// the measured times go to test-output/ui/e2e.
#include "e2e/support/E2ESession.h"
#include "storage/support/DocumentSystem.h"
#include "support/IdentityServer.h"

#include "api/Archetype.h"
#include "api/Camera.h"
#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"
#include "api/Render.h"
#include "document/DocumentImpl.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"

#include <QImage>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iomanip>
#include <sstream>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Type = dawn::Archetype::Type;

constexpr std::uint32_t renderHeight = 360;
constexpr std::uint32_t renderWidth = 640;
// The next render, its width typed at the camera's 16:9 (the program's 1.77778): 1000 wide is
// 562 high, whose own width would be 999.
constexpr std::uint32_t nextRenderWidth = 1000;
constexpr std::uint32_t nextRenderHeight = 562;
// The render and the import run under the sanitizers on one rasteriser thread.
constexpr std::chrono::seconds taskDeadline{120};

// A house 6 m wide and 6 m high around its origin (its lower half stands below the ground), so
// that a camera aimed at the origin sees its red front wall all around the picture's centre.
const char* const houseObj = R"(mtllib house.mtl
o house
v -3 -3 3
v 3 -3 3
v 3 3 3
v -3 3 3
v -3 -3 -3
v 3 -3 -3
v 3 3 -3
v -3 3 -3
v 0 5 3
v 0 5 -3
usemtl brick
f 1 2 3 4
f 2 6 7 3
f 6 5 8 7
f 5 1 4 8
f 4 3 9
f 7 8 10
f 3 7 10 9
f 8 4 9 10
)";
const char* const houseMtl = R"(newmtl brick
Ka 0 0 0
Kd 0.85 0.05 0.05
Ks 0 0 0
)";
// A face that names vertex 7 of a file with three.
const char* const brokenObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 7\n";

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether most pixels of the picture's middle third are red.
bool mostlyRedAroundTheCentre(const QImage& image) {
    int red = 0;
    int total = 0;
    for (int y = image.height() / 3; y < image.height() * 2 / 3; ++y) {
        for (int x = image.width() / 3; x < image.width() * 2 / 3; ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > c.green() + 40 && c.red() > c.blue() + 40 ? 1 : 0;
            ++total;
        }
    }
    return red * 4 > total * 3;
}

bool reddish(const QColor& c) {
    return c.red() > c.green() + 40 && c.red() > c.blue() + 40;
}

class UserJobE2E : public E2ESession {
protected:
    UserJobE2E() : E2ESession("e2e", "Client \u00c9t\u00e9") {}

    void SetUp() override {
        E2ESession::SetUp();
        // The files lie on the Desktop, where the program's file dialogs start, so that the user
        // types only their names; the folder's path holds a space and a letter outside ASCII.
        m_client = driver().desktop();
        m_project = m_client / "Street house.slnx";
        m_notAProject = m_client / "Notes.slnx";
        m_house = m_client / "house.obj";
        m_broken = m_client / "broken.obj";
        m_render = m_client / "Rendus \u00e9t\u00e9" / "Street.png";
        writeText(m_notAProject, "These are notes, not a project.\n");
        writeText(m_house, houseObj);
        writeText(m_house.parent_path() / "house.mtl", houseMtl);
        writeText(m_broken, brokenObj);
        fs::create_directories(m_render.parent_path());
        writeProject();
        ASSERT_TRUE(m_identity.isRunning());
        m_identity.addUser(m_email, m_password);
        writeText(driver().dataFolder() / "online.json",
                  nlohmann::json{{"identityServer", m_identity.baseUrl()},
                                 {"clientId", IdentityServer::kClientId},
                                 {"clientSecret", IdentityServer::kClientSecret}}
                      .dump());
    }

    // The project: the default document, the camera "Street" selected as the current one, and
    // one Art render of it.
    void writeProject() {
        DocumentSystem system;
        system.start();
        ASSERT_TRUE(system.settle());
        dawn::DocumentImpl& document = system.document();
        const entt::entity cameraEntity = document.createArchetype(Type::Camera);
        ASSERT_NE(cameraEntity, entt::null);
        dawn::Camera camera(cameraEntity, &document);
        static_cast<void>(camera.setName("Street"));
        // A new camera stands at the program's own 16:9, 1.77778.
        static_cast<void>(camera.setPosition(glm::vec3(0.0F, 4.0F, 14.0F)));
        static_cast<void>(camera.setTarget(glm::vec3(0.0F, 0.0F, 0.0F)));
        ASSERT_TRUE(document.selectionManager()
                        .select({cameraEntity}, static_cast<std::uint64_t>(dawn::SelectionContext::Camera),
                                dawn::SelectionManager::Replace)
                        .has_value());
        const entt::entity renderEntity = document.createArchetype(Type::Render);
        ASSERT_NE(renderEntity, entt::null);
        dawn::Render render(renderEntity, &document);
        static_cast<void>(render.setName("Street"));
        static_cast<void>(render.setCamera(cameraEntity));
        const std::vector<entt::entity> environments = document.entitiesOfType(Type::Environment);
        ASSERT_FALSE(environments.empty());
        static_cast<void>(render.setEnvironment(environments.front()));
        static_cast<void>(render.setType(dawn::RenderType::Perspective));
        static_cast<void>(render.setRaytraced(false));
        static_cast<void>(render.setHeight(renderHeight));
        static_cast<void>(render.setOutputPath(m_render));
        // A setter that finds its value already there reports no change: the values are checked.
        ASSERT_EQ(camera.name(), "Street");
        ASSERT_EQ(camera.ratio(), 1.77778);
        ASSERT_EQ(render.camera(), cameraEntity);
        ASSERT_EQ(render.environment(), environments.front());
        ASSERT_EQ(render.height(), renderHeight);
        ASSERT_EQ(render.outputPath(), m_render);
        ASSERT_FALSE(render.isRaytraced());
        ASSERT_TRUE(document.saveAs(m_project));
        ASSERT_TRUE(system.settle());
        m_projectName = document.name();
        m_freshInstances = DocumentSystemCounts{}.instances;
    }

    // What a new document holds, to compare the saved project with.
    struct DocumentSystemCounts {
        DocumentSystemCounts() {
            DocumentSystem fresh;
            fresh.start();
            static_cast<void>(fresh.settle());
            instances = fresh.document().entitiesOfType(Type::ObjectInstance).size();
        }
        std::size_t instances = 0;
    };

    void writeTimings() {
        std::ofstream file(outputFolder() / "timings.txt");
        for (const auto& [name, seconds] : m_timings) {
            file << name << ' ' << std::fixed << std::setprecision(2) << seconds << " s\n";
        }
    }

    fs::path m_client;
    fs::path m_project;
    fs::path m_notAProject;
    fs::path m_house;
    fs::path m_broken;
    fs::path m_render;
    std::string m_projectName;
    std::size_t m_freshInstances = 0;
    IdentityServer m_identity;
    const std::string m_email = "ada@example.com";
    const std::string m_password = "Street-house 2026";
    std::vector<std::pair<std::string, double>> m_timings;
};

TEST_F(UserJobE2E, OpensImportsPlacesRendersAndSavesAProject) {
    ProgramDriver& x = driver();

    // 1. Start: the welcome window.
    const Clock::time_point started = Clock::now();
    const std::optional<Window> welcome = startProgram();
    ASSERT_TRUE(welcome) << "no welcome window";
    ASSERT_TRUE(x.waitForPainted(*welcome));
    m_timings.emplace_back("start-to-welcome", secondsSince(started));
    picture("welcome");

    // 2. Ctrl+O on a file that is no project: a box names it, Return dismisses it, and the main
    // window stays with a new document.
    ASSERT_TRUE(keysTo(*welcome, "ctrl+o"));
    chooseFile({*welcome}, m_notAProject);
    const std::optional<Window> main = waitForMainWindow();
    ASSERT_TRUE(main) << "no main window";
    {
        const std::optional<Window> box = x.waitForNewWindow({*main}, windowDeadline);
        ASSERT_TRUE(box) << "no box tells of the file that is no project";
        ASSERT_TRUE(x.waitForPainted(*box));
        picture("not-a-project");
        ASSERT_TRUE(keysTo(*box, "Return"));
        EXPECT_TRUE(x.waitUntilHidden(*box, windowDeadline)) << "Return does not dismiss the box";
    }
    EXPECT_NE(readWholeFile(x.logFile()).find(m_notAProject.filename().string()), std::string::npos)
        << "the failure does not name the file";
    EXPECT_EQ(x.visibleWindows(), std::vector<Window>{*main});
    EXPECT_TRUE(x.title(*main).ends_with(kMainTitleSuffix)) << x.title(*main);

    // 3. Ctrl+O on the project: the main window titled after it shows the scene.
    ASSERT_TRUE(keysTo(*main, "ctrl+o"));
    const Clock::time_point opening = Clock::now();
    chooseFile({*main}, m_project);
    const std::string expectedTitle = m_projectName + kMainTitleSuffix;
    EXPECT_EQ(x.waitForTitle(*main, [&](const std::string& t) { return t == expectedTitle; }), expectedTitle);
    const std::optional<ScreenRect> place = x.geometry(*main);
    ASSERT_TRUE(place);
    // The editing page is back and laid out: the viewport reaches the window's bottom edge.
    std::optional<ScreenRect> viewport;
    ASSERT_TRUE(x.waitUntil([&] {
        viewport = x.largestForeignChild(*main);
        return viewport && viewport->y + viewport->height == place->y + place->height;
    })) << "the main window shows no viewport";
    EXPECT_TRUE(x.waitForPixel(viewport->centreX(), viewport->centreY(),
                               [](const QColor& c) { return c.isValid() && c != QColor(Qt::black); }));
    m_timings.emplace_back("open-to-first-frame", secondsSince(opening));
    EXPECT_TRUE(x.waitForPainted(*main));
    picture("project-opened");

    // 4. Ctrl+I on the broken OBJ: the task list shows the failure, no instance appears and the
    // document stays as it was.
    ASSERT_TRUE(keysTo(*main, "ctrl+i"));
    chooseFile({*main}, m_broken);
    {
        const auto tasks = layout::bottomSectionCentre(*place, layout::BottomSection::TaskManager);
        ASSERT_TRUE(clickAt(tasks));
        // The section's button carries the error badge: a disc at its top right.
        const QColor error = themeColour("light", "statusColorError");
        // The disc's left part, beside the white mark at its middle.
        EXPECT_TRUE(x.waitForPixel(place->x + layout::sectionButton - 18,
                                   tasks.second - layout::sectionButton / 2 + 12,
                                   [&](const QColor& c) { return closeColours(c, error, 24); }))
            << "the task manager shows no failed task";
        picture("broken-import");
    }
    EXPECT_EQ(x.title(*main), expectedTitle) << "the failed import changed the document";

    // 5. Ctrl+I on the house, answered with Yes; the library shows its assets when it is done.
    const auto library = layout::bottomSectionCentre(*place, layout::BottomSection::Library);
    ASSERT_TRUE(clickAt(library));
    ASSERT_TRUE(x.waitUntil([&] {
        viewport = x.largestForeignChild(*main);
        return viewport && viewport->x > place->x + layout::sidebarColumn + layout::sidebarPage;
    })) << "the library's page does not open";
    const int pageX = place->x + layout::sidebarColumn + 1;
    // The failed import is the first row, the house's import the second, its assets below.
    const auto rowCentre = [&](int row) {
        return std::pair<int, int>{pageX + layout::sidebarPage / 3, layout::browserTreeTop(*viewport) +
                                                                        layout::treeRowHeight * row +
                                                                        layout::treeRowHeight / 2};
    };
    const auto rowShown = [&](int row) {
        const QImage band = x.grabArea({pageX + 8, rowCentre(row).second - 10, layout::sidebarPage - 16, 20});
        if (band.isNull()) {
            return false;
        }
        const QColor ground = band.pixelColor(0, 0);
        int marked = 0;
        for (int y = 0; y < band.height(); ++y) {
            for (int px = 0; px < band.width(); ++px) {
                const QColor c = band.pixelColor(px, y);
                marked += std::abs(c.lightness() - ground.lightness()) > 60 ? 1 : 0;
            }
        }
        return marked > 20;
    };
    ASSERT_TRUE(keysTo(*main, "ctrl+i"));
    chooseFile({*main}, m_house);
    const Clock::time_point importing = Clock::now();
    EXPECT_TRUE(x.waitUntil([&] { return rowShown(2); }, taskDeadline)) << "the house's assets do not show";
    m_timings.emplace_back("import", secondsSince(importing));
    picture("house-imported");

    // 6. The house's object definition dragged onto the middle of the viewport.
    const auto [rowX, rowY] = rowCentre(2);
    ASSERT_TRUE(x.drag(rowX, rowY, viewport->centreX(), viewport->centreY()));
    ASSERT_TRUE(x.moveMouse(1919, 1079));
    EXPECT_TRUE(x.waitForPixel(viewport->centreX(), viewport->centreY(), reddish, windowDeadline))
        << "the house does not show where it was dropped";
    picture("house-placed-light");

    // 7. Ctrl+Alt+T: the dark theme from here on.
    ASSERT_TRUE(keysTo(*main, "ctrl+alt+t"));
    ASSERT_TRUE(waitForTheme("Dark"));
    EXPECT_TRUE(x.waitForPainted(*main));
    picture("house-placed-dark");

    // 8. Alt+R, then Render All; the file comes; the window closes with its title-bar button.
    ASSERT_TRUE(keysTo(*main, "alt+r"));
    const std::optional<Window> renderWindow = x.waitForNewWindow({*main}, windowDeadline);
    ASSERT_TRUE(renderWindow) << "Alt+R shows no render window";
    ASSERT_TRUE(waitForPainted(*renderWindow, "dark"));
    picture("render-window");
    const std::optional<ScreenRect> renderPlace = x.geometry(*renderWindow);
    ASSERT_TRUE(renderPlace);
    const Clock::time_point rendering = Clock::now();
    ASSERT_TRUE(clickAt(layout::renderAllCentre(*renderPlace)));
    // The progress window follows the batch and closes itself after it; the render window
    // waits for it.
    const std::optional<Window> progress = x.waitForNewWindow({*main, *renderWindow}, windowDeadline);
    ASSERT_TRUE(progress) << "Render All shows no progress";
    const auto renderWritten = [this](const std::string&) {
        return !QImage(QString::fromStdString(m_render.string())).isNull();
    };
    ASSERT_TRUE(ProgramDriver::waitForFile(m_render, renderWritten, taskDeadline)) << "no render written";
    picture("rendering");
    EXPECT_TRUE(x.waitUntilHidden(*progress, taskDeadline)) << "the progress window stays";
    m_timings.emplace_back("render", secondsSince(rendering));
    std::error_code ignored;
    fs::copy_file(m_render, outputFolder() / "render.png", fs::copy_options::overwrite_existing, ignored);
    ASSERT_TRUE(waitForPainted(*renderWindow, "dark"));
    picture("rendered");
    // The next render's width typed in the exponent form and left with Tab: the field keeps every
    // key, and the render keeps the width typed with the height it gives at 16:9.
    {
        ASSERT_TRUE(clickAt(layout::renderWidthFieldCentre(*renderPlace)));
        ASSERT_TRUE(x.key("ctrl+a"));
        ASSERT_TRUE(x.type("1e3"));
        ASSERT_TRUE(x.waitForPainted(*renderWindow));
        picture("render-width-typed");
        ASSERT_TRUE(x.key("Tab"));
    }
    ASSERT_TRUE(x.requestClose(*renderWindow));
    EXPECT_TRUE(x.waitUntilHidden(*renderWindow, windowDeadline)) << "the render window does not close";
    // Opened again, the panel reads the size stored.
    ASSERT_TRUE(keysTo(*main, "alt+r"));
    const std::optional<Window> reopened = x.waitForNewWindow({*main}, windowDeadline);
    ASSERT_TRUE(reopened) << "Alt+R shows no render window again";
    ASSERT_TRUE(waitForPainted(*reopened, "dark"));
    picture("render-window-reopened");
    ASSERT_TRUE(x.requestClose(*reopened));
    EXPECT_TRUE(x.waitUntilHidden(*reopened, windowDeadline)) << "the render window does not close";

    // 9. The tool bar's account: a click opens the sign-in form; the e-mail address, Tab, the
    // password and Return sign in, and the avatar shows the user's initials in the user's colour.
    {
        const std::optional<ScreenRect> barViewport = x.largestForeignChild(*main);
        ASSERT_TRUE(barViewport);
        const auto account = layout::toolBarAccountCentre(*place, *barViewport);
        const ScreenRect avatar{account.first - 14, account.second - 14, 28, 28};
        // The initials' colour, (255, 51, 0), in the avatar's pixels.
        const auto initialsShown = [&] {
            const QImage picture = x.grabArea(avatar);
            int marked = 0;
            for (int py = 0; py < picture.height(); ++py) {
                for (int px = 0; px < picture.width(); ++px) {
                    const QColor c = picture.pixelColor(px, py);
                    marked += c.red() > 170 && c.green() < 110 && c.blue() < 80 ? 1 : 0;
                }
            }
            return marked > 8;
        };
        EXPECT_FALSE(initialsShown()) << "signed out, the avatar is a grey disc";
        ASSERT_TRUE(clickAt(account));
        const std::optional<Window> form = x.waitForNewWindow({*main}, windowDeadline);
        ASSERT_TRUE(form) << "a click on the account opens no sign-in form";
        ASSERT_TRUE(x.waitForPainted(*form));
        ASSERT_TRUE(x.focus(*form));
        ASSERT_TRUE(x.type(m_email));
        ASSERT_TRUE(x.key("Tab"));
        ASSERT_TRUE(x.type(m_password));
        picture("sign-in");
        ASSERT_TRUE(x.key("Return"));
        EXPECT_TRUE(x.waitUntilHidden(*form, windowDeadline)) << "the form stays after signing in";
        EXPECT_TRUE(x.waitUntil(initialsShown, windowDeadline)) << "the tool bar does not show the user";
        picture("signed-in");
        EXPECT_GE(m_identity.count("GET", IdentityServer::kUserInfo), 1U);
    }

    // 10. Ctrl+Q: Save, the box's default button, by its keyboard focus and Space.
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    const std::optional<Window> box = x.waitForNewWindow({*main}, windowDeadline);
    ASSERT_TRUE(box) << "Ctrl+Q does not ask about the changes";
    ASSERT_TRUE(x.waitForPainted(*box));
    picture("save-changes");
    ASSERT_TRUE(keysTo(*box, "space"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "the program does not end with 0 after saving";
    writeTimings();

    // The render: 640 x 360, red around the centre.
    const QImage render(QString::fromStdString(m_render.string()));
    ASSERT_FALSE(render.isNull());
    EXPECT_EQ(render.width(), static_cast<int>(renderWidth));
    EXPECT_EQ(render.height(), static_cast<int>(renderHeight));
    EXPECT_TRUE(mostlyRedAroundTheCentre(render)) << "the house is not in the middle of the render";

    // The saved project: one instance of the imported definition, and the render.
    DocumentSystem reader;
    reader.start();
    ASSERT_TRUE(reader.document().open(m_project));
    ASSERT_TRUE(reader.settle());
    dawn::DocumentImpl& saved = reader.document();
    const std::vector<entt::entity> instances = saved.entitiesOfType(Type::ObjectInstance);
    EXPECT_EQ(instances.size(), m_freshInstances + 1);
    std::size_t houses = 0;
    for (const entt::entity instance : instances) {
        const std::optional<dawn::ObjectDefinition> definition =
            dawn::ObjectInstance(instance, &saved).definition();
        houses += definition && definition->name().find("house") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(houses, 1U) << "one instance of the imported house";
    const std::vector<entt::entity> renders = saved.entitiesOfType(Type::Render);
    ASSERT_EQ(renders.size(), 1U);
    EXPECT_EQ(dawn::Render(renders.front(), &saved).outputPath(), m_render);
    EXPECT_EQ(dawn::Render(renders.front(), &saved).height(), nextRenderHeight)
        << "the width typed as 1e3 gives 1000 x 562";
    EXPECT_EQ(dawn::Render(renders.front(), &saved).width(), nextRenderWidth) << "the width typed is stored";

    // The log tells of the sign-in but never holds the password.
    const std::string log = readWholeFile(x.logFile());
    EXPECT_NE(log.find(m_email), std::string::npos);
    EXPECT_EQ(log.find(m_password), std::string::npos) << "the password reached the log";

    // The log: errors only from the two bad inputs.
    for (const std::string& line : errorLines()) {
        EXPECT_TRUE(line.find(m_notAProject.filename().string()) != std::string::npos ||
                    line.find(m_broken.filename().string()) != std::string::npos)
            << line;
    }
}

} // namespace
} // namespace quorin::test
