// The global illumination baked as a user bakes it: the real program at the Administrator level,
// a project of a 10 x 7 m house on a 100 m site opened from the welcome window, Alt+B. The bake
// runs to its end, says nothing went wrong, and the real-time view shows its light. Pictures and
// the program's records go to test-output/ui/bake.
#include "e2e/support/E2ESession.h"
#include "storage/support/DocumentSystem.h"
#include "support/ObjFixtures.h"

#include "api/Archetype.h"
#include "api/Camera.h"
#include "asset/AssetLibrary.h"
#include "document/Camera.h"
#include "document/DocumentImpl.h"

#include <QImage>

#include <fstream>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;

// A house of 10 x 7 m and 3 m high standing on a site of 100 x 100 m whose top lies at the
// ground's height, as an architect's model brings it.
const std::string kHouseOnItsSite = "o house\n" + boxObj(5.0F, 3.0F, 3.5F) + R"(o site
v -50 0 -50
v 50 0 -50
v 50 0 50
v -50 0 50
f 9 11 10
f 9 12 11
)";

// How long a bake of that house may take in the sanitized program on a loaded machine.
constexpr std::chrono::minutes kBakeDeadline{5};

class BakeE2E : public E2ESession {
protected:
    BakeE2E() : E2ESession("bake") {}

    // Writes `project`: the house imported and placed, the view's camera looking at its west
    // and south walls from 15 m.
    static void writeHouseProject(const fs::path& project) {
        fs::create_directories(project.parent_path());
        const fs::path model = project.parent_path() / "house on its site.obj";
        std::ofstream(model) << kHouseOnItsSite;
        DocumentSystem writer;
        writer.start();
        ASSERT_TRUE(writer.settle());
        writer.document().assetLibrary().importAndInstantiate(model, {});
        ASSERT_TRUE(writer.settle());
        ASSERT_FALSE(writer.document().entitiesOfType(Type::ObjectInstance).empty()) << "the house is not placed";
        dawn::Camera camera(dawn::freeCamera(writer.document()), &writer.document());
        ASSERT_TRUE(camera.setPosition({-11.0F, 2.0F, 10.0F}));
        ASSERT_TRUE(camera.setTarget({0.0F, 1.5F, 0.0F}));
        ASSERT_TRUE(writer.document().saveAs(project));
    }

    // The view's picture once it stands: the same in two grabs in a row.
    QImage standingView(const ScreenRect& viewport) {
        ProgramDriver& x = driver();
        QImage last = x.grabArea(viewport);
        QImage now;
        EXPECT_TRUE(x.waitUntil([&] {
            now = x.grabArea(viewport);
            const bool same = !now.isNull() && now == last;
            last = now;
            return same;
        })) << "the view never stands";
        return now;
    }
};

// Alt+B bakes the house on its site at the project's own baking settings: its progress shows and
// closes by itself, no box says the bake failed, and the view, which stood still before, shows
// the baked light on the walls or the site. A bake that failed closed its progress at
// once and the view stayed as it was.
TEST_F(BakeE2E, AltBBakesAHouseOnItsSiteAndTheViewShowsTheBakedLight) {
    ProgramDriver& x = driver();
    const fs::path project = x.desktop() / "House.slnx";
    writeHouseProject(project);
    ASSERT_FALSE(HasFailure());
    fs::create_directories(x.settingsFile().parent_path());
    std::ofstream(x.settingsFile()) << "[interface]\nlevel=Administrator\n";

    const std::optional<Window> main = openFromTheWelcomeWindow(project).main;
    ASSERT_TRUE(main);
    ASSERT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "House" + kMainTitleSuffix; }),
              "House" + kMainTitleSuffix);
    const std::optional<ScreenRect> viewport = waitForEditingPage(*main);
    ASSERT_TRUE(viewport);
    // The scene is in the view once its top shows the sky (the loading page is grey).
    ASSERT_TRUE(x.waitForPixel(viewport->centreX(), viewport->y + 20,
                               [](const QColor& c) { return c.isValid() && c.blue() > c.red() + 15; }))
        << "the viewport shows no sky";
    const QImage before = standingView(*viewport);
    picture("before-the-bake");

    ASSERT_TRUE(keysTo(*main, "alt+b"));
    const std::optional<Window> progress = x.waitForNewWindow({*main}, windowDeadline);
    ASSERT_TRUE(progress) << "Alt+B shows no progress";
    picture("baking");
    const std::optional<ScreenRect> box = x.geometry(*progress);
    ASSERT_TRUE(box);
    EXPECT_TRUE(x.waitUntilHidden(*progress, kBakeDeadline)) << "the bake's progress stays";
    // A failed bake says so in a box of its own.
    const std::vector<Window> shown = x.visibleWindows();
    EXPECT_EQ(shown, std::vector<Window>{*main}) << "a window besides the main one: the bake failed";

    // The light on the walls and the site: the mean colours of patches inside their faces, which
    // the view's pictures at a share of its size and at its whole size draw alike, so that only
    // a change of the light moves them.
    const std::pair<double, double> patches[] = {{0.16, 0.53}, {0.68, 0.49}, {0.5, 0.92}};
    const auto patchMeans = [&](const QImage& view) {
        std::vector<QColor> means;
        for (const auto& [fx, fy] : patches) {
            const int cx = int(fx * view.width());
            const int cy = int(fy * view.height());
            int r = 0, g = 0, b = 0, n = 0;
            for (int y = cy - 10; y < cy + 10; ++y) {
                for (int x = cx - 10; x < cx + 10; ++x) {
                    const QColor c = view.pixelColor(x, y);
                    r += c.red();
                    g += c.green();
                    b += c.blue();
                    ++n;
                }
            }
            means.emplace_back(r / n, g / n, b / n);
        }
        return means;
    };
    const std::vector<QColor> unlit = patchMeans(before);
    const auto lightChanged = [&](const QImage& now) {
        if (now.size() != before.size()) {
            return false;
        }
        const std::vector<QColor> lit = patchMeans(now);
        for (std::size_t i = 0; i < lit.size(); ++i) {
            if (!closeColours(lit[i], unlit[i], 4)) {
                return true;
            }
        }
        return false;
    };
    QImage after;
    EXPECT_TRUE(x.waitUntil(
        [&] {
            after = x.grabArea(*viewport);
            return lightChanged(after);
        },
        windowDeadline))
        << "the view does not show the baked light on the walls or the site";
    // The place the progress took shows the view again, not the progress's white.
    EXPECT_TRUE(x.waitForPixel(box->centreX(), box->centreY(), [](const QColor& c) {
        return c.isValid() && c.lightness() < 235;
    })) << "the progress's picture stays in the view";
    after = standingView(*viewport);
    picture("after-the-bake");
    for (const std::string& line : errorLines()) {
        ADD_FAILURE() << line;
    }
}

} // namespace
} // namespace quorin::test
