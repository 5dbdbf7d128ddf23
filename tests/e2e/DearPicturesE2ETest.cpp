// The real program on a machine where every picture costs seconds (the kit's test hook makes each
// pixel dear), on an X server of the test's own, driven with xdotool: Ctrl+S beside a whole
// picture under way, then a click on File, is answered before that picture could have ended, and
// the project file has its preview; a wheel notch, a click or a drag of the transform gizmo in the
// view beside a whole picture is answered before it could have ended; the render window opens
// painted with its panels, its add tile and its close answer at once, and the panels' previews
// follow. Whether an answer waited for a picture is judged against the picture's own cost, never
// against a guess at the machine's pace. A GPU panorama 4096 wide shows its progress moving while
// its faces are drawn, and its Cancel, or the window's close and Quit, act before the frame under
// way could have ended. Where every traced pixel is dear, a ray-traced still's Cancel, or the
// window's close and Quit, act long before a tile could have been traced. The pictures go to
// test-output/ui/dear-pictures.
#include "e2e/support/E2ESession.h"
#include "storage/support/DocumentSystem.h"
#include "support/ObjFixtures.h"

#include "api/Archetype.h"
#include "api/Camera.h"
#include "api/Render.h"
#include "asset/AssetLibrary.h"
#include "document/Camera.h"
#include "document/DocumentImpl.h"
#include "document/MetadataImpl.h"
#include "document/SceneGraph.h"
#include "io/Thumbnail.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Every pixel of a picture costs 10 microseconds: about five seconds for the view's half a
// million pixels, as a scene of a million triangles costs on a slow machine.
constexpr std::int64_t kPixelNanoseconds = 10000;
// A preview through a camera is drawn at least 720 x 720.
constexpr std::int64_t kLeastPreviewPixels = 720 * 720;
// The render window's frame and its row's margins, and a panel's width and the spacing after it,
// as the render window lays them out.
constexpr int kWindowMargin = 24;
constexpr int kPanelStep = 288 + 8;

double secondsOf(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Rgb {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

Rgb meanOf(const QImage& image) {
    Rgb sum;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            sum.red += qRed(pixel);
            sum.green += qGreen(pixel);
            sum.blue += qBlue(pixel);
        }
    }
    const double count = std::max(1.0, double(rgb.width()) * rgb.height());
    return {sum.red / count, sum.green / count, sum.blue / count};
}

Rgb meanOf(const dawn::Thumbnail& thumbnail) {
    Rgb sum;
    const std::size_t pixels = std::size_t(thumbnail.size().x) * thumbnail.size().y;
    for (std::size_t i = 0; i < pixels; ++i) {
        const dawn::Rgba& pixel = thumbnail.data()[i];
        sum.red += pixel.red;
        sum.green += pixel.green;
        sum.blue += pixel.blue;
    }
    const double count = std::max<double>(1.0, double(pixels));
    return {sum.red / count, sum.green / count, sum.blue / count};
}

// Whether a picture shows more than one colour: something is drawn there.
bool showsSomething(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            if (rgb.pixel(x, y) != rgb.pixel(0, 0)) {
                return true;
            }
        }
    }
    return false;
}

double farthestChannel(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

class DearPicturesE2E : public E2ESession {
protected:
    DearPicturesE2E() : E2ESession("dear-pictures") {}

    // Starts a new project on the dear machine and waits until its view rests after its first
    // pictures: the main window, the view's place and what one whole picture of it costs.
    void startAtARestingView(std::optional<Window>& main, std::optional<ScreenRect>& viewport,
                             Clock::duration& wholePicture) {
        main = startWithANewProject(dearPictures(kPixelNanoseconds));
        ASSERT_TRUE(main);
        viewport = waitForEditingPage(*main);
        ASSERT_TRUE(viewport);
        wholePicture = pictureCost(kPixelNanoseconds, std::int64_t(viewport->width) * viewport->height);
        ASSERT_TRUE(waitUntilTheViewRests(*viewport, wholePicture + milliseconds(1000))) << "the view never rests";
    }

    // The view's middle shows a picture (not the black of a view yet to draw its first) and no
    // change for `quiet`: every picture asked for has ended.
    bool waitUntilTheViewRests(const ScreenRect& viewport, Clock::duration quiet) {
        ProgramDriver& x = driver();
        const ScreenRect middle = viewMiddle(viewport);
        QImage shown = x.grabArea(middle);
        Clock::time_point since = Clock::now();
        return x.waitUntil(
            [&] {
                QImage now = x.grabArea(middle);
                if (now != shown) {
                    shown = std::move(now);
                    since = Clock::now();
                }
                return Clock::now() - since >= quiet && showsSomething(shown);
            },
            std::chrono::seconds(180));
    }
};

// With the project saved once and the wheel turned over the view, Ctrl+S comes while the view's
// whole picture is under way; the click on File that follows opens the menu before that picture
// could have ended, so the save waited for no picture. The file written holds a preview of the
// view: the last whole picture the view stood on, 400 pixels wide.
TEST_F(DearPicturesE2E, SaveBesideAWholePictureAnswersTheNextClickAndKeepsAPreview) {
    ProgramDriver& x = driver();
    std::optional<Window> main;
    std::optional<ScreenRect> viewport;
    Clock::duration wholePicture{};
    ASSERT_NO_FATAL_FAILURE(startAtARestingView(main, viewport, wholePicture));
    const std::optional<ScreenRect> place = x.geometry(*main);
    ASSERT_TRUE(place);

    // Once the new project is set up and its first pictures have ended, it is saved a first time.
    const fs::path project = x.desktop() / "Dear.slnx";
    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    chooseFile({*main}, project);
    ASSERT_FALSE(x.waitForTitle(*main,
                                [](const std::string& title) {
                                    return title.find("Dear") != std::string::npos &&
                                           title.find('*') == std::string::npos;
                                })
                     .empty())
        << "the first save does not name the project";
    // Every picture asked for has ended, the last whole one among them.
    ASSERT_TRUE(waitUntilTheViewRests(*viewport, wholePicture + milliseconds(1000)))
        << "the view never rests";
    const QImage viewBefore = x.grabArea(*viewport);
    const fs::file_time_type firstWrite = fs::last_write_time(project);

    const std::optional<StandingView> standing = turnTheWheel(*viewport, 0);
    ASSERT_TRUE(standing);
    const Clock::time_point pictureEnds = standing->since + wholePicture;
    // The File menu drops below its title at the menu bar's left end; the pointer goes away
    // first, as xdotool waits for a move to the place it is at.
    const std::pair<int, int> fileTitle{place->x + 18, place->y + 12};
    const ScreenRect below{place->x + 4, place->y + 30, 120, 60};
    ASSERT_TRUE(x.moveMouse(fileTitle.first + 400, fileTitle.second));
    const QImage menuClosed = x.grabArea(below);
    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    const Clock::time_point saved = Clock::now();
    ASSERT_TRUE(x.click(fileTitle.first, fileTitle.second));
    ASSERT_TRUE(x.waitUntil([&] { return x.grabArea(below) != menuClosed; }, std::chrono::seconds(120)))
        << "a click on File shows no menu";
    const Clock::time_point menuShown = Clock::now();
    EXPECT_LT(menuShown, pictureEnds)
        << "the menu opened " << secondsOf(menuShown - saved)
        << " s after Ctrl+S, once the whole picture under way could have ended ("
        << secondsOf(pictureEnds - saved) << " s after it)";
    picture("menu-after-save");
    ASSERT_TRUE(x.key("Escape"));

    // The file work runs beside the window: the file is written once it has ended.
    EXPECT_TRUE(x.waitUntil([&] { return fs::last_write_time(project) > firstWrite; }, std::chrono::seconds(60)))
        << "Ctrl+S did not write the project";
    EXPECT_FALSE(x.waitForTitle(*main, [](const std::string& title) { return title.find('*') == std::string::npos; })
                     .empty())
        << "the save does not end";
    const std::unique_ptr<dawn::Metadata> metadata = dawn::MetadataImpl::fromFile(project);
    ASSERT_NE(metadata, nullptr) << "the project's metadata cannot be read";
    ASSERT_TRUE(metadata->hasThumbnail()) << "the project has no preview";
    const glm::uvec2 size = metadata->thumbnail().size();
    EXPECT_EQ(std::max(size.x, size.y), 400U);
    // The preview is a picture of the view, as it stood before the wheel turned.
    const int side = std::min(viewport->width, viewport->height);
    const QImage viewSquare =
        viewBefore.copy((viewport->width - side) / 2, (viewport->height - side) / 2, side, side);
    EXPECT_LT(farthestChannel(meanOf(metadata->thumbnail()), meanOf(viewSquare)), 12.0)
        << "the preview is not the view's picture";
}

// A wheel notch over the view while its whole picture is under way zooms the camera about the
// point under the cursor at once: the project shows its change (the title's star) before that
// picture could have ended, as the pick the notch asks for is answered without waiting for it;
// the zoomed picture follows.
TEST_F(DearPicturesE2E, AWheelNotchBesideAWholePictureZoomsBeforeThePictureCouldEnd) {
    ProgramDriver& x = driver();
    std::optional<Window> main;
    std::optional<ScreenRect> viewport;
    Clock::duration wholePicture{};
    ASSERT_NO_FATAL_FAILURE(startAtARestingView(main, viewport, wholePicture));
    const auto clean = [](const std::string& title) {
        return title.find("Wheel") != std::string::npos && title.find('*') == std::string::npos;
    };
    const auto changed = [](const std::string& title) {
        return title.find('*') != std::string::npos;
    };

    // A first notch makes the view draw a whole picture once it stands; the project is saved
    // meanwhile, so that the next change shows in the title.
    const std::optional<StandingView> standing = turnTheWheel(*viewport, 0);
    ASSERT_TRUE(standing);
    const Clock::time_point pictureEnds = standing->since + wholePicture;
    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    chooseFile({*main}, x.desktop() / "Wheel.slnx");
    ASSERT_FALSE(x.waitForTitle(*main, clean).empty()) << "the save does not name the project";

    // The second notch, by the view's middle, while that whole picture is under way.
    const ScreenRect middle = viewMiddle(*viewport);
    const QImage before = x.grabArea(middle);
    const Clock::time_point turned = Clock::now();
    ASSERT_TRUE(x.click(viewport->centreX() + 40, viewport->centreY() + 30, 4));
    ASSERT_FALSE(x.waitForTitle(*main, changed, std::chrono::seconds(120)).empty())
        << "the wheel does not change the camera";
    const Clock::time_point zoomed = Clock::now();
    EXPECT_LT(zoomed, pictureEnds)
        << "the camera changed " << secondsOf(zoomed - turned)
        << " s after the notch, once the whole picture under way could have ended ("
        << secondsOf(pictureEnds - turned) << " s after it)";
    EXPECT_TRUE(
        x.waitUntil([&] { return x.grabArea(middle) != before; },
                    std::chrono::duration_cast<milliseconds>(2 * wholePicture + std::chrono::seconds(60))))
        << "the zoomed picture never comes";
    picture("view-after-wheel-beside-picture");
    ASSERT_TRUE(x.running());
}

// A click on the ground (no object there) while the view's whole picture is under way is answered
// at once: the camera's properties beside the view give way to the project's, as the click clears
// the scene's selection, before that picture could have ended.
TEST_F(DearPicturesE2E, AClickBesideAWholePictureIsAnsweredBeforeThePictureCouldEnd) {
    ProgramDriver& x = driver();
    std::optional<Window> main;
    std::optional<ScreenRect> viewport;
    Clock::duration wholePicture{};
    ASSERT_NO_FATAL_FAILURE(startAtARestingView(main, viewport, wholePicture));
    const std::optional<ScreenRect> place = x.geometry(*main);
    ASSERT_TRUE(place);
    const std::optional<StandingView> standing = turnTheWheel(*viewport, 0);
    ASSERT_TRUE(standing);
    const Clock::time_point pictureEnds = standing->since + wholePicture;
    const ScreenRect panel{viewport->x + viewport->width, place->y + 60,
                           place->x + place->width - viewport->x - viewport->width, 240};
    const QImage before = x.grabArea(panel);
    const Clock::time_point clicked = Clock::now();
    ASSERT_TRUE(x.click(viewport->centreX(), viewport->y + viewport->height - 60));
    ASSERT_TRUE(x.waitUntil([&] { return x.grabArea(panel) != before; }, std::chrono::seconds(120)))
        << "the click changes nothing beside the view";
    const Clock::time_point selected = Clock::now();
    picture("selection-after-click-beside-picture");
    EXPECT_LT(selected, pictureEnds) << "the panel changed " << secondsOf(selected - clicked)
                                     << " s after the click, once the whole picture under way could have "
                                        "ended ("
                                     << secondsOf(pictureEnds - clicked) << " s after it)";
    ASSERT_TRUE(x.running());
}

// A box on the ground with the view's camera aimed at its foot from 10 m: once the box is selected,
// its transform gizmo stands in the view's middle. A wheel notch there zooms about that point,
// which stays in the middle, and the view draws a whole picture; a press on the gizmo's centre
// dragged aside while that picture is under way moves the box (the title's star) before that
// picture could have ended, as the handle under the press is answered without waiting for it.
TEST_F(DearPicturesE2E, AGizmoDragBesideAWholePictureMovesTheObjectBeforeThePictureCouldEnd) {
    ProgramDriver& x = driver();
    const fs::path project = x.desktop() / "Gizmo.slnx";
    {
        const fs::path model = x.desktop() / "box.obj";
        fs::create_directories(model.parent_path());
        std::ofstream(model) << "o box\n" << boxObj(1.5F, 2.0F, 1.5F);
        DocumentSystem writer;
        writer.start();
        ASSERT_TRUE(writer.settle());
        writer.document().assetLibrary().importAndInstantiate(model, {});
        ASSERT_TRUE(writer.settle());
        const std::vector<entt::entity> boxes =
            writer.document().entitiesOfType(dawn::Archetype::Type::ObjectInstance);
        ASSERT_EQ(boxes.size(), 1u) << "the box is not placed";
        const glm::vec3 foot = dawn::transformOf(writer.document(), boxes.front()).worldPosition();
        dawn::Camera camera(dawn::freeCamera(writer.document()), &writer.document());
        ASSERT_TRUE(camera.setPosition(foot + glm::vec3(0.0F, 3.0F, 10.0F)));
        ASSERT_TRUE(camera.setTarget(foot));
        ASSERT_TRUE(writer.document().saveAs(project));
    }
    const std::optional<Window> main =
        openFromTheWelcomeWindow(project, dearPictures(kPixelNanoseconds)).main;
    ASSERT_TRUE(main);
    const std::optional<ScreenRect> viewport = waitForEditingPage(*main);
    ASSERT_TRUE(viewport);
    const Clock::duration wholePicture =
        pictureCost(kPixelNanoseconds, std::int64_t(viewport->width) * viewport->height);
    ASSERT_TRUE(waitUntilTheViewRests(*viewport, wholePicture + milliseconds(1000)))
        << "the view never rests";

    // A click on the box selects it; its gizmo shows once the view rests again.
    const QImage unselected = x.grabArea(viewMiddle(*viewport));
    ASSERT_TRUE(x.click(viewport->centreX(), viewport->centreY()));
    ASSERT_TRUE(x.waitUntil([&] { return x.grabArea(viewMiddle(*viewport)) != unselected; },
                            std::chrono::seconds(120)))
        << "the click shows no gizmo";
    ASSERT_TRUE(waitUntilTheViewRests(*viewport, wholePicture + milliseconds(1000)))
        << "the view never rests";
    picture("gizmo-shown");

    // The notch makes the view draw a whole picture once it stands; the project is saved
    // meanwhile, so that the next change shows in the title.
    const std::optional<StandingView> standing = turnTheWheel(*viewport, 0);
    ASSERT_TRUE(standing);
    const Clock::time_point pictureEnds = standing->since + wholePicture;
    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    ASSERT_FALSE(x.waitForTitle(*main,
                                [](const std::string& title) {
                                    return title.find("Gizmo") != std::string::npos &&
                                           title.find('*') == std::string::npos;
                                })
                     .empty())
        << "the save does not clear the title's star";

    // The pointer leaves the middle first: xdotool waits for a move to the place it is at.
    ASSERT_TRUE(x.moveMouse(viewport->centreX() + 200, viewport->centreY() + 150));
    const Clock::time_point pressed = Clock::now();
    ASSERT_TRUE(x.drag(viewport->centreX(), viewport->centreY(), viewport->centreX() + 120,
                       viewport->centreY() + 40));
    ASSERT_FALSE(x.waitForTitle(
                      *main, [](const std::string& title) { return title.find('*') != std::string::npos; },
                      std::chrono::seconds(120))
                     .empty())
        << "the drag does not move the box";
    const Clock::time_point moved = Clock::now();
    EXPECT_LT(moved, pictureEnds) << "the box moved " << secondsOf(moved - pressed)
                                  << " s after the press, once the whole picture under way could have ended ("
                                  << secondsOf(pictureEnds - pressed) << " s after it)";
    EXPECT_TRUE(
        x.waitUntil([&] { return x.grabArea(viewMiddle(*viewport)) != standing->shown; },
                    std::chrono::duration_cast<milliseconds>(2 * wholePicture + std::chrono::seconds(60))))
        << "the moved box's picture never comes";
    picture("view-after-gizmo-drag-beside-picture");
    ASSERT_TRUE(x.running());
}

// Alt+R opens the render window painted with its panels before a preview could have been drawn;
// a click on the add tile shows the new panel, and the window's close ends it, each before a
// preview could have ended; the previews come later, and the view shows its own picture again.
TEST_F(DearPicturesE2E, RenderWindowAnswersBeforeAPreviewCouldEndAndThePreviewsFollow) {
    ProgramDriver& x = driver();
    std::optional<Window> main;
    std::optional<ScreenRect> viewport;
    Clock::duration wholePicture{};
    ASSERT_NO_FATAL_FAILURE(startAtARestingView(main, viewport, wholePicture));
    const Clock::duration preview = pictureCost(kPixelNanoseconds, kLeastPreviewPixels);
    const QImage viewBefore = x.grabArea(viewMiddle(*viewport));

    // Alt+R: the window, painted, before a picture could have ended.
    const auto openRenderWindow = [&](const std::string& name) -> std::optional<Window> {
        const std::vector<Window> known = x.visibleWindows();
        const Clock::time_point pressed = Clock::now();
        if (!keysTo(*main, "alt+r")) {
            ADD_FAILURE() << "Alt+R did not reach the main window";
            return std::nullopt;
        }
        const std::optional<Window> window = x.waitForNewWindow(known, windowDeadline);
        if (!window || !x.waitForPainted(*window, std::chrono::seconds(120))) {
            ADD_FAILURE() << "Alt+R shows no render window";
            return std::nullopt;
        }
        const Clock::time_point painted = Clock::now();
        EXPECT_LT(painted, pressed + preview) << "the " << name << " render window painted "
                                              << secondsOf(painted - pressed) << " s after Alt+R";
        return window;
    };
    // A click on the add tile after `panels` panels: the tile's place shows the new panel before a
    // preview could have ended.
    const auto addRender = [&](Window window, int panels) {
        const std::optional<ScreenRect> place = x.geometry(window);
        ASSERT_TRUE(place);
        const ScreenRect tile{place->x + kWindowMargin + panels * kPanelStep + 84, place->y + 240, 120, 120};
        ASSERT_TRUE(x.moveMouse(place->x + 2, place->y + 2));
        const QImage before = x.grabArea(tile);
        const Clock::time_point clicked = Clock::now();
        ASSERT_TRUE(x.click(tile.centreX(), tile.centreY()));
        ASSERT_TRUE(x.moveMouse(place->x + 2, place->y + 2));
        ASSERT_TRUE(x.waitUntil([&] { return x.grabArea(tile) != before; }, std::chrono::seconds(120)))
            << "the add tile shows no new panel";
        const Clock::time_point answered = Clock::now();
        EXPECT_LT(answered, clicked + preview)
            << "the add tile answered " << secondsOf(answered - clicked) << " s after the click";
    };
    const auto closeRenderWindow = [&](Window window, const std::string& name) {
        const Clock::time_point asked = Clock::now();
        ASSERT_TRUE(x.requestClose(window));
        ASSERT_TRUE(x.waitUntilHidden(window, std::chrono::seconds(120))) << "the render window stays";
        const Clock::time_point closed = Clock::now();
        EXPECT_LT(closed, asked + preview) << "the " << name << " render window closed "
                                           << secondsOf(closed - asked) << " s after the request";
    };

    // A new project has no render: two are added, and the window closed while their previews are
    // drawn.
    const std::optional<Window> first = openRenderWindow("empty");
    ASSERT_TRUE(first);
    addRender(*first, 0);
    addRender(*first, 1);
    picture("render-window-two-added");
    closeRenderWindow(*first, "first");

    // Opened again, the window shows both panels at once; their previews follow.
    const std::optional<Window> second = openRenderWindow("second");
    ASSERT_TRUE(second);
    const std::optional<ScreenRect> place = x.geometry(*second);
    ASSERT_TRUE(place);
    const ScreenRect firstPanel{place->x + kWindowMargin + 10, place->y + kWindowMargin + 300, 260, 200};
    const ScreenRect firstPreview{place->x + kWindowMargin + 40, place->y + kWindowMargin + 40, 200, 80};
    EXPECT_TRUE(showsSomething(x.grabArea(firstPanel))) << "the first panel does not show";
    picture("render-window-panels-before-previews");
    const QImage previewBefore = x.grabArea(firstPreview);
    addRender(*second, 2);
    EXPECT_TRUE(x.waitUntil([&] { return x.grabArea(firstPreview) != previewBefore; },
                            std::chrono::duration_cast<milliseconds>(4 * preview + std::chrono::seconds(60))))
        << "the first panel's preview never comes";
    picture("render-window-with-previews");
    // The third panel's preview may still be under way: the close does not wait for it.
    closeRenderWindow(*second, "second");

    // The view shows its own picture again, not a preview's.
    const Rgb viewColour = meanOf(viewBefore);
    double off = 0.0;
    EXPECT_TRUE(x.waitUntil(
        [&] {
            off = farthestChannel(meanOf(x.grabArea(viewMiddle(*viewport))), viewColour);
            return off < 6.0;
        },
        std::chrono::duration_cast<milliseconds>(2 * preview + 2 * wholePicture + std::chrono::seconds(60))))
        << "the view's middle stays " << off << " levels away from the view's picture";
    picture("view-after-render-window");
    ASSERT_TRUE(x.running());
}

// A GPU panorama of faces 4096 pixels high: every frame of a face costs seconds (0.2 microseconds a
// pixel: 3.4 s a frame, and ten frames a face).
constexpr std::uint32_t kPanoramaFace = 4096;
constexpr std::int64_t kPanoramaPixelNanoseconds = 200;

// The one render of a project: how it is drawn and its height.
struct RenderKind {
    bool raytraced = false;
    dawn::RenderType type = dawn::RenderType::Panorama;
    std::uint32_t height = kPanoramaFace;
};

class DearPanoramaE2E : public DearPicturesE2E {
protected:
    // Writes a project whose only render (a GPU panorama unless told otherwise) is seen through a
    // camera of its own and written to `output`.
    static void writeRenderProject(const fs::path& project, const fs::path& output, const RenderKind& kind = {}) {
        using Type = dawn::Archetype::Type;
        fs::create_directories(project.parent_path());
        DocumentSystem writer;
        writer.start();
        ASSERT_TRUE(writer.settle());
        dawn::DocumentImpl& document = writer.document();
        const entt::entity camera = document.createArchetype(Type::Camera);
        ASSERT_NE(camera, entt::null);
        dawn::Camera view(camera, &document);
        ASSERT_TRUE(view.setPosition({0.0F, 2.0F, 8.0F}));
        ASSERT_TRUE(view.setTarget({0.0F, 1.0F, 0.0F}));
        for (const entt::entity other : document.entitiesOfType(Type::Render)) {
            static_cast<void>(document.destroy(Type::Render, other));
        }
        const entt::entity entity = document.createArchetype(Type::Render);
        ASSERT_NE(entity, entt::null);
        dawn::Render render(entity, &document);
        // A setter that finds its value already there says false: the values are read back.
        static_cast<void>(render.setCamera(camera));
        static_cast<void>(render.setRaytraced(kind.raytraced));
        static_cast<void>(render.setType(kind.type));
        static_cast<void>(render.setHeight(kind.height));
        static_cast<void>(render.setOutputPath(output));
        ASSERT_EQ(render.camera(), camera);
        ASSERT_EQ(render.isRaytraced(), kind.raytraced);
        ASSERT_EQ(render.type(), kind.type);
        ASSERT_EQ(render.height(), kind.height);
        ASSERT_EQ(render.outputPath(), output);
        document.commandStack().clear();
        ASSERT_TRUE(writer.settle());
        ASSERT_TRUE(document.saveAs(project));
        ASSERT_TRUE(writer.settle());
    }

    struct Running {
        Window main;
        Window window;
        ScreenRect place;
        // The window's bottom button ("Render All", "Cancel" while a render runs) and its idle look.
        ScreenRect button;
        QImage idleButton;
        // When the panel's Render was clicked.
        Clock::time_point rendered{};
    };
    // Opens the project of that render with the environment given, the render window with Alt+R,
    // and clicks the panel's Render; the bar beside the window's bottom button and its look
    // before the click.
    std::optional<Running> startTheRender(const std::string& name, const RenderKind& kind,
                                          const std::map<std::string, std::string>& environment, ScreenRect& bar,
                                          QImage& barBefore) {
        ProgramDriver& x = driver();
        const fs::path project = x.desktop() / (name + ".slnx");
        output = files() / (name + ".png");
        fs::create_directories(files());
        writeRenderProject(project, output, kind);
        if (HasFailure()) {
            return std::nullopt;
        }
        const std::optional<Window> main = openFromTheWelcomeWindow(project, environment).main;
        if (!main || !waitForEditingPage(*main)) {
            ADD_FAILURE() << "the project shows no editing page";
            return std::nullopt;
        }
        const std::vector<Window> known = x.visibleWindows();
        if (!keysTo(*main, "alt+r")) {
            ADD_FAILURE() << "Alt+R did not reach the main window";
            return std::nullopt;
        }
        const std::optional<Window> window = x.waitForNewWindow(known, windowDeadline);
        std::optional<ScreenRect> place;
        if (!window || !x.waitForPainted(*window, std::chrono::seconds(120)) || !(place = x.geometry(*window))) {
            ADD_FAILURE() << "Alt+R shows no render window";
            return std::nullopt;
        }
        Running running{*main, *window, *place, {}, {}};
        // "Render All" closes the bottom bar at the right: 150 wide, at most 30 high, inside the
        // window's margins; the progress bar fills the bar to its left.
        running.button = {place->x + place->width - 11 - 150, place->y + place->height - 11 - 30, 150, 30};
        bar = {place->x + 11, running.button.y, place->width - 22 - 150 - 10, 30};
        EXPECT_TRUE(clickAt({place->x + 2, place->y + 2}));
        running.idleButton = x.grabArea(running.button);
        picture(name + "-before-render");
        // The panel's Render button closes its column, under the size line and the output row.
        barBefore = x.grabArea(bar);
        running.rendered = Clock::now();
        if (!clickAt({place->x + 176, place->y + 559})) {
            ADD_FAILURE() << "the panel's Render could not be clicked";
            return std::nullopt;
        }
        return running;
    }

    // Opens the panorama's project with dear pictures and starts it; the progress moves while the
    // first face is drawn (not only once a face is done).
    std::optional<Running> startThePanorama(const std::string& name) {
        ProgramDriver& x = driver();
        ScreenRect bar;
        QImage barBefore;
        std::optional<Running> running =
            startTheRender(name, {}, dearPictures(kPanoramaPixelNanoseconds), bar, barBefore);
        if (!running) {
            return std::nullopt;
        }
        // The bar shows the set-up of the first face, then its frames one by one: three looks
        // before a face could have been drawn (ten frames).
        const Clock::duration frame = pictureCost(kPanoramaPixelNanoseconds, std::int64_t(kPanoramaFace) * kPanoramaFace);
        std::vector<QImage> looks{barBefore};
        const bool moved = x.waitUntil(
            [&] {
                QImage now = x.grabArea(bar);
                if (now != looks.back()) {
                    looks.push_back(std::move(now));
                }
                return looks.size() >= 3;
            },
            std::chrono::duration_cast<milliseconds>(4 * frame + std::chrono::seconds(5)));
        picture(name + "-rendering");
        // A progress that stood still fails the case, and its Cancel or Quit is tried all the same.
        EXPECT_TRUE(moved) << "the progress showed " << looks.size() - 1 << " changes in "
                           << secondsOf(Clock::now() - running->rendered) << " s";
        return running;
    }

    // Clicks the window's Cancel and waits until it shows its idle look again ("Render All"); the
    // picture `name`. The time from the click to the idle look.
    Clock::duration cancelToIdle(const Running& running, const std::string& name) {
        ProgramDriver& x = driver();
        const Clock::time_point clicked = Clock::now();
        EXPECT_TRUE(clickAt({running.button.centreX(), running.button.centreY()}));
        EXPECT_TRUE(x.waitUntil([&] { return x.grabArea(running.button) == running.idleButton; },
                                std::chrono::seconds(300)))
            << "the window never shows its idle look again";
        const Clock::duration took = Clock::now() - clicked;
        picture(name);
        return took;
    }

    fs::path output;
};

// Cancel, clicked while a frame of the first face is drawn, brings the window back to its idle
// look (its "Render All") before that frame could have ended; no file is written.
TEST_F(DearPanoramaE2E, CancelOfAGpuPanoramaActsBeforeTheFrameUnderWayEnds) {
    ProgramDriver& x = driver();
    const std::optional<Running> running = startThePanorama("Cancelled panorama");
    ASSERT_TRUE(running);
    const Clock::duration frame = pictureCost(kPanoramaPixelNanoseconds, std::int64_t(kPanoramaFace) * kPanoramaFace);
    const Clock::duration idle = cancelToIdle(*running, "cancelled-panorama-idle");
    EXPECT_LT(idle, frame / 2) << "the Cancel acted " << secondsOf(idle) << " s after the click";
    EXPECT_FALSE(fs::exists(output)) << "a cancelled render wrote its file";
    // The program goes on answering: the window closes at once.
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(x.requestClose(running->window));
    EXPECT_TRUE(x.waitUntilHidden(running->window, std::chrono::seconds(120)));
    EXPECT_LT(Clock::now(), asked + frame) << "the render window closed late";
    ASSERT_TRUE(x.running());
}

// The window's close during the render cancels it, and Quit then ends the program before a face
// could have been drawn: it waits at most for the frame under way, then ends as every program end
// of these tests is given to (the sanitized program's own end takes seconds on a loaded machine).
TEST_F(DearPanoramaE2E, QuitDuringAGpuPanoramaEndsTheProgramWithinAFrame) {
    ProgramDriver& x = driver();
    const std::optional<Running> running = startThePanorama("Quit panorama");
    ASSERT_TRUE(running);
    const Clock::duration frame = pictureCost(kPanoramaPixelNanoseconds, std::int64_t(kPanoramaFace) * kPanoramaFace);
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(x.requestClose(running->window));
    ASSERT_TRUE(x.waitUntilHidden(running->window, std::chrono::seconds(300))) << "the render window stays";
    EXPECT_LT(Clock::now(), asked + frame / 2) << "the close waited for the render";
    ASSERT_TRUE(keysTo(running->main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(std::chrono::duration_cast<milliseconds>(2 * frame + exitDeadline)), 0)
        << "Quit did not end the program within two frames and a program's end";
    const Clock::time_point ended = Clock::now();
    EXPECT_LT(ended, asked + 2 * frame + exitDeadline)
        << "the program ended " << secondsOf(ended - asked) << " s after the close";
    EXPECT_FALSE(fs::exists(output)) << "a render stopped by the close wrote its file";
}

// A ray-traced still where every traced pixel costs a second (the kit's test hook, a pass of each
// pixel): a row of a tile of 16 x 16 pixels costs 16 s, a tile's pass four minutes. The tracer
// looks for a cancel between two rows of a tile.
constexpr std::int64_t kTracedPixelNanoseconds = 1000000000;
constexpr int kTileSide = 16;

class DearTraceE2E : public DearPanoramaE2E {
protected:
    static Clock::duration row() { return pictureCost(kTracedPixelNanoseconds, kTileSide); }

    // Opens the project of a ray-traced still 64 pixels high with dear traced pixels, the render
    // window, and clicks the panel's Render: the window's button shows Cancel.
    std::optional<Running> startTheTrace(const std::string& name) {
        ProgramDriver& x = driver();
        ScreenRect bar;
        QImage barBefore;
        const std::map<std::string, std::string> environment{
            {"RED_TEST_TRACED_PIXEL_NANOSECONDS", std::to_string(kTracedPixelNanoseconds)}};
        std::optional<Running> running =
            startTheRender(name, {true, dawn::RenderType::Perspective, 64}, environment, bar, barBefore);
        if (!running) {
            return std::nullopt;
        }
        if (!x.waitUntil([&] { return x.grabArea(running->button) != running->idleButton; },
                         std::chrono::seconds(120))) {
            ADD_FAILURE() << "the render does not start";
            return std::nullopt;
        }
        picture(name + "-rendering");
        return running;
    }
};

// While a ray-traced still is traced (the render window is modal and its panels wait meanwhile),
// the window's Cancel brings it back to its idle look before a row of a tile could have been
// traced; no file is written, and the window closes at once. (The still's set-up, its sky and
// environment made on the program's own thread, may take seconds under the sanitizers: the bound
// is a row, far below the tile's pass a poll waited for before.)
TEST_F(DearTraceE2E, CancelOfARayTracedStillActsBeforeARowOfATileCouldBeTraced) {
    ProgramDriver& x = driver();
    const std::optional<Running> running = startTheTrace("Traced still");
    ASSERT_TRUE(running);
    const Clock::duration idle = cancelToIdle(*running, "traced-still-cancelled");
    EXPECT_LT(idle, row()) << "the Cancel acted " << secondsOf(idle) << " s after the click";
    EXPECT_FALSE(fs::exists(output)) << "a cancelled render wrote its file";
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(x.requestClose(running->window));
    EXPECT_TRUE(x.waitUntilHidden(running->window, std::chrono::seconds(300)));
    EXPECT_LT(Clock::now(), asked + row()) << "the render window closed late";
    ASSERT_TRUE(x.running());
}

// The window's close while a ray-traced still is traced cancels it before a row of a tile could
// have been traced, and Quit then ends the program within a row and the time every
// program end of these tests is given, long before the tile's pass could have been traced.
TEST_F(DearTraceE2E, QuitDuringARayTracedStillEndsTheProgramWithinARow) {
    ProgramDriver& x = driver();
    const std::optional<Running> running = startTheTrace("Quit still");
    ASSERT_TRUE(running);
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(x.requestClose(running->window));
    ASSERT_TRUE(x.waitUntilHidden(running->window, std::chrono::seconds(300))) << "the render window stays";
    EXPECT_LT(Clock::now(), asked + row()) << "the close waited for the render";
    ASSERT_TRUE(keysTo(running->main, "ctrl+q"));
    const int code = x.waitForExit(std::chrono::duration_cast<milliseconds>(row() + exitDeadline));
    if (code != 0) {
        picture("quit-still-not-ended");
    }
    EXPECT_EQ(code, 0) << "Quit did not end the program within a row and a program's end";
    const Clock::time_point ended = Clock::now();
    EXPECT_LT(ended, asked + row() + exitDeadline)
        << "the program ended " << secondsOf(ended - asked) << " s after the close";
    EXPECT_FALSE(fs::exists(output)) << "a render stopped by the close wrote its file";
}

} // namespace
} // namespace quorin::test
