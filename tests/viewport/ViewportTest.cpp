// The main viewport over the real System and rendering engine on the program's own X server: the
// widget in a 1280 x 720 window shows the engine's picture, real mouse and key input sent with
// xdotool selects, navigates and deletes, and drops place objects and apply materials.

#include "dusk/core/EngineController.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/QuorinIdController.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/WindowMenuController.h"
#include "dusk/viewport/ArtRenderTargetWidget.h"
#include "dusk/viewport/GlPresenter.h"
#include "dusk/viewport/RenderSelectorWidgets.h"
#include "dusk/viewport/RenderWidget.h"
#include "dusk/viewport/ViewTransforms.h"

#include "support/IdentityServer.h"
#include "support/MediaStoreServer.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "support/Xdotool.h"
#include "viewport/support/WheelCounter.h"

#include "api/Camera.h"
#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"
#include "api/Render.h"
#include "api/SceneGraphItem.h"
#include "asset/AssetLibrary.h"
#include "asset/AssetLibraryImpl.h"
#include "document/Document.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "document/MediaPackageExport.h"
#include "document/SelectionManager.h"
#include "engine/Engine.h"
#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"
#include "online/MediaManager.h"
#include "online/OnlineConfiguration.h"
#include "online/QuorinIdManagerImpl.h"
#include "render/RenderEngine.h"
#include "render/RenderEngineImpl.h"
#include "render/RenderTarget.h"
#include "render/RenderWindow.h"
#include "render/ZavoviManager.h"
#include "system/SystemImpl.h"

#include "noon/theme/ThemeManager.h"
#include "noon/widgets/Action.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;
using test::runXdotool;

// The main view with its drag-enter test open to the test: Qt's own dispatch of a drag-enter
// event decides the event's final acceptance itself, so the view's answer is read directly.
class ProbedView : public ArtRenderTargetWidget {
public:
    using ArtRenderTargetWidget::ArtRenderTargetWidget;
    using RenderTargetWidget::dragEnterEvent;
};

// A 2 x 2 x 2 box standing on the ground, its four sides in "paint" and its top and bottom in
// "stone": two material slots.
const char* const kBox = R"(mtllib box.mtl
v -1 0 -1
v 1 0 -1
v 1 2 -1
v -1 2 -1
v -1 0 1
v 1 0 1
v 1 2 1
v -1 2 1
vn 0 0 -1
vn 0 0 1
vn -1 0 0
vn 1 0 0
vn 0 1 0
vn 0 -1 0
usemtl paint
f 1//1 4//1 3//1
f 1//1 3//1 2//1
f 5//2 6//2 7//2
f 5//2 7//2 8//2
f 1//3 5//3 8//3
f 1//3 8//3 4//3
f 2//4 3//4 7//4
f 2//4 7//4 6//4
usemtl stone
f 4//5 8//5 7//5
f 4//5 7//5 3//5
f 1//6 2//6 6//6
f 1//6 6//6 5//6
)";
const char* const kBoxMaterials = "newmtl paint\nKd 0.8 0.2 0.1\nnewmtl stone\nKd 0.3 0.4 0.8\n";

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class Viewport : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox").clear();
        // The identity server and the media store are the loopback ones.
        ASSERT_TRUE(identity.isRunning());
        ASSERT_TRUE(store.isRunning());
        SystemController::SystemFactory factory = [this](const fs::path&) {
            dawn::OnlineConfiguration online = dawn::OnlineConfiguration::defaults();
            online.identityServer = identity.baseUrl();
            online.clientId = test::IdentityServer::kClientId;
            online.clientSecret = test::IdentityServer::kClientSecret;
            online.mediaStore = store.baseUrl();
            online.connectTimeout = std::chrono::seconds(2);
            online.readTimeout = std::chrono::seconds(5);
            return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path(),
                                                      &dawn::SystemImpl::makeRenderingEngine, online);
        };
        controller = std::make_unique<AppController>(nullptr, QStringList{"solvanenox"}, nullptr, factory);
        // The start-up shows the welcome window; the test's own window stands alone on the screen.
        QObject::connect(controller.get(), &AppController::windowRequested, controller.get(), [c = controller.get()] {
            c->menuBarManager()->windowMenuController()->hideWelcomeWindowAction()->trigger();
        });
        // The test drives every tick itself, with fixed deltas.
        controller->systemController().stop();
        ASSERT_TRUE(controller->engineController().initialize());
        settle();
        placeBox();

        window = std::make_unique<QWidget>();
        window->setWindowTitle("viewport-test");
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ProbedView(controller.get(), window.get());
        layout->addWidget(view);
        window->setGeometry(100, 100, 1280, 720);
        window->show();
        ASSERT_TRUE(runXdotool({"search", "--sync", "--onlyvisible", "--name", "viewport-test"}));
        ASSERT_TRUE(runUntil([this] { return renderTarget().size() == dawn::RenderTarget::Size(1280, 720); }))
            << "the target takes the window's size at a tick";
        aimCamera({7, 1.5f, 7}, {0, 1, 0});
        frames(3);
        // The main window's scene-graph tree keeps the document's selection in step; here the
        // test does.
        QObject::connect(&controller->selectionController(),
                         qOverload<SelectionController::Context, SelectionController::Change, std::vector<dawn::Id>>(
                             &SelectionController::selected),
                         [this](SelectionController::Context context, SelectionController::Change,
                                const std::vector<dawn::Id>& ids) {
                             if (context == SelectionController::SceneGraphContext) {
                                 static_cast<void>(document().selectionManager().select(
                                     ids, std::uint64_t(context), dawn::SelectionManager::Replace));
                             }
                         });
        // Where the box shows: the first point of a coarse grid whose pick is not the ground.
        const std::vector<entt::entity> grounds = document().entitiesOfType(Type::Ground);
        box = entt::null;
        for (int y = 30; y < 720 && box == entt::null; y += 30) {
            for (int x = 40; x < 1280 && box == entt::null; x += 40) {
                const QPoint pixel = view->targetPixel(QPoint(x, y));
                const std::optional<dawn::PickResult> hit =
                    renderTarget().pickAt(std::uint32_t(pixel.x()), std::uint32_t(pixel.y()), entt::null);
                if (hit && hit->instance && hit->definition &&
                    std::find(grounds.begin(), grounds.end(), *hit->instance) == grounds.end()) {
                    box = *hit->instance;
                    boxDefinition = *hit->definition;
                    boxPoint = QPoint(x, y);
                }
            }
        }
        ASSERT_NE(box, entt::null) << "the box is in view";
        for (const entt::entity material : document().entitiesOfType(Type::Material)) {
            const std::string& name = dawn::Archetype(material, &document()).name();
            if (name == "paint" || name == "stone") {
                importedMaterials.push_back(material);
            }
        }
        // Keys go to the focused window.
        window->activateWindow();
        ASSERT_TRUE(runUntil([this] { return window->isActiveWindow(); }));
    }

    void TearDown() override {
        window.reset();
        controller->shutdown();
        controller.reset();
    }

    dawn::Document& document() { return controller->document(); }
    dawn::RenderTarget& renderTarget() { return *view->renderTarget(); }

    // One engine tick as the host runs it: input and view update, System update, present.
    void frame(float delta = 0.05f) {
        QApplication::processEvents();
        view->tick(delta);
        controller->systemController().system().update(delta);
        drawn();
        view->present();
    }
    // As on a machine whose pictures end before the views present: the picture the tick began on
    // the kit's thread is waited for.
    void drawn() { dynamic_cast<dawn::RenderEngineImpl&>(controller->renderEngine()).finishPicture(true); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    bool runUntil(const std::function<bool()>& done, int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            frame();
        }
        return true;
    }
    void settle() {
        auto& system = static_cast<dawn::SystemImpl&>(controller->systemController().system());
        for (int i = 0; i < 2000 && !(system.documentImpl().tasks().empty() &&
                                      system.documentImpl().assetLibraryImpl().tasks().empty());
             ++i) {
            system.update(0.01);
            drawn();
        }
        system.update(0.01);
        drawn();
    }

    void placeBox() {
        const fs::path obj = files.path() / "box.obj";
        writeText(obj, kBox);
        writeText(files.path() / "box.mtl", kBoxMaterials);
        dawn::AssetLibrary& library = document().assetLibrary();
        // An OBJ import collapses by material unless told otherwise: the box's sides and its top
        // and bottom would become two objects. The hierarchy is kept, so the box is one object
        // with its two material slots.
        std::vector<dawn::ImporterOption> options = dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj);
        const auto hierarchy = dawn::findImporterOption(options, dawn::ImporterOption::Kind::Hierarchy);
        ASSERT_NE(hierarchy, options.end());
        dawn::ImporterOption keep = *hierarchy;
        keep.value = 0;
        dawn::setImporterOption(options, keep);
        library.importList(obj, options);
        settle();
        const foundation::Uid importer = library.importerOfFile(obj);
        ASSERT_TRUE(importer.isValid());
        std::vector<entt::entity> definitions;
        for (const entt::entity entity : library.importEntities(importer)) {
            if (document().isOfType(Type::ObjectDefinition, entity)) {
                definitions.push_back(entity);
            }
        }
        ASSERT_EQ(definitions.size(), 1u) << "the box is one object";
        boxDefinition = definitions.front();
        ASSERT_EQ(dawn::ObjectDefinition(boxDefinition, &document()).materials().size(), 2u);
        // The import places its objects itself; else the test places the box.
        if (!findBox()) {
            document().instantiate(boxDefinition, {0, 0, 0}, entt::null);
            settle();
        }
        ASSERT_TRUE(findBox());
    }
    // The object instance that shows the box's definition.
    bool findBox() {
        for (const entt::entity instance : document().entitiesOfType(Type::ObjectInstance)) {
            const std::optional<dawn::ObjectDefinition> shown = dawn::ObjectInstance(instance, &document()).definition();
            if (shown && shown->entity() == boxDefinition) {
                box = instance;
                return true;
            }
        }
        return false;
    }

    void aimCamera(const glm::vec3& eye, const glm::vec3& target) {
        std::optional<dawn::Camera> camera = document().currentCamera();
        ASSERT_TRUE(camera);
        dawn::TargetedTransform transform = camera->transform();
        transform.setPosition(eye);
        transform.updateMatrix();
        transform.setTarget(target);
        transform.updateMatrix();
        camera->setTransform(transform);
        settle();
        // The real-time view eases toward a new placement over a few frames.
        ASSERT_TRUE(runUntil([&] { return settled(); }));
    }
    bool settled() {
        const auto art = controller->renderEngine().artRenderTarget();
        return glm::distance(art->camera().position(), eye()) < 1e-3f;
    }
    glm::vec3 eye() { return document().currentCamera()->transform().position(); }

    // The widget that takes drops at a point of the view: the input handler over the render
    // window. Events sent to it carry the view's coordinates, as it covers the view exactly.
    QWidget* dropTarget(const QPoint& point) {
        QWidget* target = view->childAt(point);
        EXPECT_NE(target, nullptr);
        EXPECT_TRUE(target != nullptr && target->acceptDrops());
        EXPECT_EQ(target != nullptr ? target->mapTo(view, QPoint(0, 0)) : QPoint(-1, -1), QPoint(0, 0));
        return target;
    }

    // A drag entering the view at `point` and dropped there, as Qt delivers a real one.
    void drop(const QPoint& point, const QMimeData* data) {
        QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dropTarget(point), &enter);
        QDropEvent dropped(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dropTarget(point), &dropped);
    }

    // A widget point on the screen, for xdotool.
    QStringList at(const QPoint& point) {
        const QPoint global = view->mapToGlobal(point);
        return {QString::number(global.x()), QString::number(global.y())};
    }
    bool click(const QPoint& point, int button = 1) {
        return runXdotool(QStringList{"mousemove"} + at(point) + QStringList{"click", QString::number(button)});
    }
    std::vector<entt::entity> selectedInScene() {
        return document().selectionManager().selection(std::uint64_t(SelectionController::SceneGraphContext));
    }

    static std::string describe(const std::vector<entt::entity>& list) {
        std::string text;
        for (const entt::entity entity : list) {
            text += std::to_string(int(entity)) + " ";
        }
        return text;
    }

    // The whole X screen, written under test-output/ui/viewport/<name>-<theme>.png.
    void screenshot(const std::string& name) {
        for (const char* theme : {"Light", "Dark"}) {
            controller->themeManager().setCurrentTheme(theme);
            frames(1);
            const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const fs::path folder = test::testOutputDir("ui/viewport");
            fs::create_directories(folder);
            const std::string lower = theme == std::string("Light") ? "light" : "dark";
            EXPECT_TRUE(picture.save(QString::fromStdString((folder / (name + "-" + lower + ".png")).string())));
        }
        controller->themeManager().setCurrentTheme("Light");
    }

    test::IdentityServer identity;
    test::MediaStoreServer store;
    test::TempDir data;
    test::TempDir temporary;
    test::TempDir files;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<QWidget> window;
    ProbedView* view = nullptr;
    // The box's object definition and the two materials of its import.
    entt::entity boxDefinition = entt::null;
    std::vector<entt::entity> importedMaterials;
    entt::entity box = entt::null;
    // A widget point over the box.
    QPoint boxPoint;
};

// The cases run as four suites of about the same length over the same fixture: each suite runs
// in a process of its own (a CTest entry), so that no entry outlasts its timeout on a slow or
// loaded machine.
class ViewportPicture : public Viewport {};
class ViewportInput : public Viewport {};
class ViewportTools : public Viewport {};
class ViewportDrops : public Viewport {};

// The view's own window shows the engine's texture, read back from both.
TEST_F(ViewportPicture, PresentShowsTheTargetsPictureInTheWindow) {
    ASSERT_NE(view->presenter(), nullptr);
    ASSERT_TRUE(view->presenter()->isReady());
    frames(2);
    const auto getTexImage = reinterpret_cast<void(APIENTRY*)(GLenum, GLint, GLenum, GLenum, void*)>(
        SDL_GL_GetProcAddress("glGetTexImage"));
    const auto bindTexture = reinterpret_cast<void(APIENTRY*)(GLenum, GLuint)>(SDL_GL_GetProcAddress("glBindTexture"));
    ASSERT_TRUE(getTexImage && bindTexture);
    ASSERT_TRUE(view->renderWindow().makeCurrent());
    const dawn::RenderTarget::Size size = renderTarget().size();
    std::vector<std::uint8_t> texture(std::size_t(size.x) * size.y * 4);
    bindTexture(GL_TEXTURE_2D, renderTarget().textureHandle());
    getTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.data());
    bindTexture(GL_TEXTURE_2D, 0);

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGBA8888);
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    int compared = 0;
    int differing = 0;
    for (unsigned y = 10; y < size.y; y += 67) {
        for (unsigned x = 10; x < size.x; x += 97) {
            // The texture's first row is the window's bottom row.
            const std::uint8_t* texel = &texture[(std::size_t(size.y - 1 - y) * size.x + x) * 4];
            const QColor pixel = screen.pixelColor(origin.x() + int(x), origin.y() + int(y));
            ++compared;
            if (std::abs(pixel.red() - texel[0]) > 3 || std::abs(pixel.green() - texel[1]) > 3 ||
                std::abs(pixel.blue() - texel[2]) > 3) {
                ++differing;
            }
        }
    }
    EXPECT_GT(compared, 100);
    EXPECT_EQ(differing, 0) << "the window shows the target's texture pixel for pixel";
}

// A view whose picture stands still is not presented on every tick: only a new picture (here
// the one drawn at the window's new size) is presented at once.
TEST_F(ViewportPicture, AStillPictureIsNotPresentedAgainOnEveryTick) {
    auto& engine = dynamic_cast<dawn::RenderEngineImpl&>(controller->renderEngine());
    ASSERT_TRUE(runUntil([&] { return !engine.zavovi().needsUpdate(); })) << "the view comes to rest";
    QSignalSpy presented(view, &RenderTargetWidget::framePresented);
    view->present();
    presented.clear();
    for (int tick = 0; tick < 2; ++tick) {
        view->tick(0.0f);
        controller->systemController().system().update(0.0);
        view->present();
    }
    EXPECT_EQ(presented.count(), 0) << "the same picture was presented again";
    window->resize(1200, 700);
    ASSERT_TRUE(runUntil([&] { return presented.count() > 0; })) << "the new picture is presented";
    EXPECT_EQ(renderTarget().size(), dawn::RenderTarget::Size(1200, 700));
}

// The imported box shows whole: from the camera at (7, 1.5, 7) its two sides that face the camera
// are picked on the box in "paint" and drawn in that red, lit.
TEST_F(ViewportPicture, TheImportedBoxShowsItsSidesInTheirMaterial) {
    frames(2);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB888);
    int sides = 0;
    int redSides = 0;
    std::string wrong;
    for (int y = 10; y < 720; y += 12) {
        for (int x = 10; x < 1280; x += 12) {
            const QPoint pixel = view->targetPixel(QPoint(x, y));
            const std::optional<dawn::PickResult> hit =
                renderTarget().pickAt(std::uint32_t(pixel.x()), std::uint32_t(pixel.y()), entt::null);
            if (!hit || hit->instance != box || !hit->material) {
                continue;
            }
            if (std::abs(hit->normal.y) > 0.1f) {
                continue;
            }
            ++sides;
            EXPECT_EQ(dawn::Archetype(*hit->material, &document()).name(), "paint");
            // Paint (0.8, 0.2, 0.1) in the sun or in shade: red, neither black nor see-through
            // to the brown ground or the sky behind.
            const QColor colour = screen.pixelColor(view->mapToGlobal(QPoint(x, y)));
            if (colour.red() > 50 && colour.red() > 2 * colour.blue() && colour.red() > 2 * colour.green()) {
                ++redSides;
            } else if (wrong.empty()) {
                wrong = std::to_string(colour.red()) + "," + std::to_string(colour.green()) + "," +
                        std::to_string(colour.blue());
            }
        }
    }
    EXPECT_GT(sides, 200) << "the sides are drawn and picked on the box";
    // A grid point on the outline may be picked on the box and drawn a pixel off it.
    EXPECT_GE(100 * redSides, 98 * sides) << redSides << " of " << sides << " red; one shows " << wrong;
}

// A new user's first minutes: click the box, click the sky, wheel, orbit, pan, the arrow keys,
// Delete and undo, all with real input.
TEST_F(ViewportInput, RealInputSelectsNavigatesAndDeletes) {
    screenshot("before");
    // A dialog the program keeps hidden does not stop the view from taking clicks.
    QDialog kept(window.get());
    kept.setModal(true);

    const QPoint centre = boxPoint;
    const QPoint sky(640, 20);

    ASSERT_TRUE(click(centre));
    ASSERT_TRUE(runUntil([this] { return selectedInScene() == std::vector<entt::entity>{box}; }))
        << "a click on the box selects its instance " << int(box) << " not " << describe(selectedInScene()) << " / " << [this] { std::vector<dawn::Id> ids; static_cast<void>(controller->selectionController().selectedIds(SelectionController::SceneGraphContext, ids)); return describe(ids); }();
    frames(2);
    screenshot("selected");
    ASSERT_TRUE(click(sky));
    ASSERT_TRUE(runUntil([this] { return selectedInScene().empty(); })) << "a click on the sky clears the selection";

    // The wheel over the box moves a tenth of the way toward the point under the cursor.
    const glm::vec3 before = eye();
    ASSERT_TRUE(runXdotool(QStringList{"mousemove"} + at(centre) + QStringList{"click", "4"}));
    ASSERT_TRUE(runUntil([&] { return eye() != before; }));
    const float closer = glm::distance(eye(), glm::vec3(0, 1, 0));
    EXPECT_LT(closer, glm::distance(before, glm::vec3(0, 1, 0)));

    // A right drag turns the camera in place.
    const glm::vec3 standing = eye();
    const glm::vec3 looking = document().currentCamera()->transform().axisZ();
    ASSERT_TRUE(runXdotool(QStringList{"mousemove"} + at(centre) + QStringList{"mousedown", "3"}));
    frames(2);
    // A tilt of the wheel meanwhile (its vertical degrees are 0), the cursor still: not a turn.
    test::WheelCounter wheels(view);
    ASSERT_TRUE(runXdotool({"click", "6"}));
    ASSERT_TRUE(runUntil([&] { return wheels.count > 0; })) << "the tilt reaches the view";
    frames(2);
    EXPECT_LT(glm::distance(document().currentCamera()->transform().axisZ(), looking), 1e-4f)
        << "the wheel's position is no cursor motion";
    // A notch meanwhile, the cursor still, zooms; the drag's next step keeps the zoom.
    ASSERT_TRUE(runXdotool({"click", "4"}));
    ASSERT_TRUE(runUntil([&] { return glm::distance(eye(), standing) > 0.1f; })) << "the notch zooms";
    const glm::vec3 zoomed = eye();
    ASSERT_TRUE(runXdotool(QStringList{"mousemove"} + at(centre + QPoint(200, 0))));
    frames(2);
    ASSERT_TRUE(runXdotool(QStringList{"mouseup", "3"}));
    ASSERT_TRUE(runUntil([&] { return view->inputState().buttonState(Qt::RightButton) == KeyState::Idle; }));
    EXPECT_LT(glm::distance(eye(), zoomed), 1e-3f) << "orbit keeps the position, the zoom included";
    EXPECT_GT(glm::distance(document().currentCamera()->transform().axisZ(), looking), 0.1f);
    EXPECT_EQ(controller->settings().generalSettings().actionMode(), ActionMode::Rotate)
        << "the release ends the temporary orbit mode";

    // Holding Up moves forward; after the release the camera glides on for a short while.
    const glm::vec3 parked = eye();
    ASSERT_TRUE(runXdotool({"keydown", "Up"}));
    ASSERT_TRUE(runUntil([&] { return view->inputState().keyState(Qt::Key_Up) == KeyState::Held; }));
    ASSERT_TRUE(runXdotool({"keyup", "Up"}));
    ASSERT_TRUE(runUntil([&] { return view->inputState().keyState(Qt::Key_Up) == KeyState::Idle; }));
    const glm::vec3 released = eye();
    EXPECT_GT(glm::distance(released, parked), 0.0f);
    frame(0.1f);
    EXPECT_GT(glm::distance(eye(), released), 0.0f) << "the glide goes on after the key is up";
    frames(6);
    const glm::vec3 stopped = eye();
    frame(0.1f);
    EXPECT_EQ(eye(), stopped) << "the glide ends within 0.25 s";

    // Up during a middle-button pan: the pan goes on from the moved camera, a further step of the
    // cursor moves it by that step only, never by the whole pan again.
    ASSERT_TRUE(runXdotool(QStringList{"mousemove"} + at(centre) + QStringList{"mousedown", "2"}));
    frames(2);
    ASSERT_TRUE(runXdotool(QStringList{"mousemove"} + at(centre + QPoint(150, 0))));
    ASSERT_TRUE(runUntil([&] { return glm::distance(eye(), stopped) > 0.1f; })) << "the pan moves the camera";
    frames(2);
    const float pan = glm::distance(eye(), stopped);
    ASSERT_TRUE(runXdotool({"keydown", "Up"}));
    ASSERT_TRUE(runUntil([&] { return view->inputState().keyState(Qt::Key_Up) == KeyState::Held; }));
    ASSERT_TRUE(runXdotool({"keyup", "Up"}));
    ASSERT_TRUE(runUntil([&] { return view->inputState().keyState(Qt::Key_Up) == KeyState::Idle; }));
    frames(8);
    const glm::vec3 keyed = eye();
    ASSERT_TRUE(runXdotool(QStringList{"mousemove"} + at(centre + QPoint(160, 0))));
    frames(3);
    EXPECT_GT(glm::distance(eye(), keyed), 0.0f);
    EXPECT_LT(glm::distance(eye(), keyed), 0.2f * pan) << "a step of ten pixels after 150";
    ASSERT_TRUE(runXdotool({"mouseup", "2"}));
    ASSERT_TRUE(runUntil([&] { return view->inputState().buttonState(Qt::MiddleButton) == KeyState::Idle; }));
    // The history is bounded: the Delete below counts its own step from an empty one.
    document().commandStack().clear();

    // Delete removes the selected box and two lights in one step; one undo brings all back.
    ASSERT_TRUE(click(centre));
    aimCamera({7, 1.5f, 7}, {0, 1, 0});
    ASSERT_TRUE(click(centre));
    ASSERT_TRUE(runUntil([this] { return selectedInScene() == std::vector<entt::entity>{box}; }));
    std::vector<entt::entity> deleted{box};
    for (const float x : {-40.0f, 40.0f}) {
        const entt::entity lamp = document().createArchetype(Type::LightInstance);
        ASSERT_TRUE(dawn::SceneGraphItem(lamp, &document()).setPosition({x, 30.0f, -40.0f}));
        deleted.push_back(lamp);
    }
    settle();
    ASSERT_TRUE(document()
                    .selectionManager()
                    .select(deleted, std::uint64_t(SelectionController::SceneGraphContext),
                            dawn::SelectionManager::Replace)
                    .has_value());
    const std::uint64_t steps = document().commandStack().index();
    const auto alive = [&] {
        return std::count_if(deleted.begin(), deleted.end(), [&](entt::entity entity) {
            return document().isOfType(Type::SceneGraphItem, entity);
        });
    };
    ASSERT_TRUE(runXdotool({"key", "Delete"}));
    ASSERT_TRUE(runUntil([&] { return alive() == 0; })) << "the box and both lights go";
    EXPECT_EQ(document().commandStack().index(), steps + 1) << "one Delete is one undo step";
    document().undo();
    ASSERT_TRUE(runUntil([&] { return alive() == 3; })) << "one undo brings back all three";
    frames(2);
    screenshot("after");

    // The pipette picks the material under the cursor into the assets and resources contexts.
    controller->settings().generalSettings().setActionMode(ActionMode::Pipette);
    ASSERT_TRUE(click(centre));
    std::vector<dawn::Id> picked;
    ASSERT_TRUE(runUntil([&] {
        return controller->selectionController().selectedIds(SelectionController::ResourceContext, picked);
    }));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_TRUE(document().isOfType(Type::Material, picked.front()));
    EXPECT_EQ(controller->selectionController().currentContext(), SelectionController::ResourceContext);
    controller->settings().generalSettings().setActionMode(ActionMode::Rotate);

    // An open modal window takes the clicks: the view selects nothing meanwhile.
    controller->selectionController().clearSelection(SelectionController::SceneGraphContext);
    kept.move(1500, 900);
    kept.show();
    ASSERT_TRUE(runUntil([&] { return QApplication::activeModalWidget() == &kept; }));
    ASSERT_TRUE(click(centre));
    frames(4);
    EXPECT_TRUE(selectedInScene().empty());
    kept.hide();
}

// The cursor follows the mouse mode; a locked camera shows the forbidden cursor for the
// navigating modes only. The selection is relayed to the render engine's highlighting.
TEST_F(ViewportTools, CursorsAndHighlightingFollowTheModeAndTheSelection) {
    GeneralSettings& general = controller->settings().generalSettings();
    struct ModeCase {
        ActionMode mode;
        CursorShape unlocked;
        CursorShape locked;
    };
    const ModeCase modes[] = {
        {ActionMode::Pan, CursorShape::Move, CursorShape::Forbidden},
        {ActionMode::Orbit, CursorShape::SpinAroundCamera, CursorShape::Forbidden},
        {ActionMode::Zoom, CursorShape::Zoom, CursorShape::Forbidden},
        {ActionMode::Pipette, CursorShape::Pipette, CursorShape::Pipette},
        {ActionMode::Rotate, CursorShape::Arrow, CursorShape::Arrow},
    };
    std::optional<dawn::Camera> camera = document().currentCamera();
    ASSERT_TRUE(camera);
    for (const bool locked : {false, true}) {
        static_cast<void>(camera->setLocked(locked));
        ASSERT_EQ(camera->isLocked(), locked);
        for (const ModeCase& c : modes) {
            general.setActionMode(c.mode);
            EXPECT_EQ(view->cursorShape(), locked ? c.locked : c.unlocked) << int(c.mode) << " locked " << locked;
        }
    }
    static_cast<void>(camera->setLocked(false));

    auto& engine = dynamic_cast<dawn::RenderEngineImpl&>(controller->renderEngine());
    dawn::ZavoviManager& zavovi = engine.zavovi();
    SelectionController& selection = controller->selectionController();
    ASSERT_FALSE(importedMaterials.empty());
    selection.select(SelectionController::ProjectAssetsContext, std::vector<dawn::Id>{importedMaterials.front()});
    EXPECT_EQ(zavovi.hoveredMaterial(), importedMaterials.front()) << "a material of the project's assets";
    EXPECT_FALSE(zavovi.selectionBoxesVisible());
    emit selection.highlightSubmesh(boxDefinition, 1);
    EXPECT_EQ(zavovi.highlightedPart(), std::make_pair(boxDefinition, 1));
    selection.select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{box});
    EXPECT_FALSE(zavovi.hoveredMaterial().has_value() && *zavovi.hoveredMaterial() != entt::null);
    EXPECT_FALSE(zavovi.highlightedPart().has_value() && zavovi.highlightedPart()->second != -1);
    EXPECT_TRUE(zavovi.selectionBoxesVisible()) << "the scene graph shows the selection boxes";
    EXPECT_FALSE(zavovi.compassVisible());
    selection.select(SelectionController::Context(dawn::Archetype::Type::ProjectSettings),
                     std::vector<dawn::Id>{});
    selection.select(SelectionController::Context(dawn::Archetype::Type::ProjectSettings),
                     std::vector<dawn::Id>{box});
    EXPECT_TRUE(zavovi.compassVisible()) << "the project settings show the compass";
}

// The first widget point of a 6-pixel grid over the view where the manipulator's handle lies.
std::optional<QPoint> findHandle(RenderTargetWidget& view, std::uint32_t handle) {
    for (int y = 3; y < view.height(); y += 6) {
        for (int x = 3; x < view.width(); x += 6) {
            const QPoint pixel = view.targetPixel(QPoint(x, y));
            const std::optional<dawn::PickResult> pick =
                view.renderTarget()->handleAt(std::uint32_t(pixel.x()), std::uint32_t(pixel.y()));
            if (pick && pick->handle == handle) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

// Dragging the manipulator's handles with the real mouse: handle 1 moves the box along its X
// axis and handle 9 turns it about the vertical; a drag is one undo step from its press to its
// release, even with a pause of a slow machine's tick (1.5 s) in the middle.
TEST_F(ViewportTools, ManipulatorDragsMoveAndTurnTheSelectionInUndoSteps) {
    std::int64_t now = 1'000'000'000;
    const foundation::ScopedClockOverride clock([&now] { return now; });
    // One tick of 50 ms on the command stack's clock too.
    const auto tick = [&](int count = 1) {
        for (int i = 0; i < count; ++i) {
            now += 50'000'000;
            frame(0.05f);
        }
    };
    controller->selectionController().select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{box});
    tick(3);
    const std::optional<QPoint> moveX = findHandle(*view, 1);
    ASSERT_TRUE(moveX) << "the X arrow is in view";
    screenshot("manipulator");
    const foundation::CommandStack& history = document().commandStack();
    dawn::SceneGraphItem item(box, &document());
    const auto drag = [&](const QPoint& from, const std::vector<QPoint>& steps, int pauseTicks) {
        ASSERT_TRUE(runXdotool(QStringList{"mousemove"} + at(from) + QStringList{"mousedown", "1"}));
        ASSERT_TRUE(runUntil([&] { return view->inputState().buttonState(Qt::LeftButton) == KeyState::Held; }));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            ASSERT_TRUE(runXdotool(QStringList{"mousemove"} + at(from + steps[i])));
            ASSERT_TRUE(runUntil([&] { return view->inputState().cursorPosition() == from + steps[i]; }));
            tick(2);
            if (i == 0 && pauseTicks > 0) {
                now += std::int64_t(pauseTicks) * 50'000'000;
            }
        }
        ASSERT_TRUE(runXdotool({"mouseup", "1"}));
        ASSERT_TRUE(runUntil([&] { return view->inputState().buttonState(Qt::LeftButton) == KeyState::Idle; }));
        tick(2);
    };

    const glm::vec3 startPosition = item.position();
    const std::uint64_t beforeMove = history.index();
    drag(*moveX, {QPoint(20, 0), QPoint(40, 0), QPoint(60, 0)}, 0);
    const glm::vec3 moved = item.position();
    EXPECT_GT(glm::distance(moved, startPosition), 0.1f) << "handle 1 moves the box";
    EXPECT_NEAR(moved.y, startPosition.y, 1e-4f) << "along X only";
    EXPECT_NEAR(moved.z, startPosition.z, 1e-4f) << "along X only";
    EXPECT_EQ(history.index(), beforeMove + 1) << "a continuous drag is one undo step";

    // Undo and redo are queued and applied on the engine's next tick: one Undo puts the box back
    // where the drag took it from, one Redo moves it again.
    document().undo();
    tick();
    EXPECT_LT(glm::distance(item.position(), startPosition), 1e-4f) << "one Undo takes back the whole move";
    document().redo();
    tick();
    EXPECT_LT(glm::distance(item.position(), moved), 1e-4f) << "Redo moves the box again";

    // The manipulator has moved with the box.
    const std::optional<QPoint> turn = findHandle(*view, 9);
    ASSERT_TRUE(turn) << "the turning ring is in view";
    const glm::vec3 startRotation = item.rotation();
    const float startTurn = startRotation.y;
    const std::uint64_t beforeTurn = history.index();
    drag(*turn, {QPoint(0, 30), QPoint(0, 60)}, 30);
    const glm::vec3 turned = item.rotation();
    EXPECT_GT(std::abs(turned.y - startTurn), 1.0f) << "handle 9 turns the box about the vertical";
    EXPECT_NEAR(turned.x, 0.0f, 1e-3f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-3f);
    EXPECT_EQ(history.index(), beforeTurn + 1) << "a pause of 1.5 s in the drag is still one undo step";

    // The two steps are on the undo history, the last one first: each Undo, applied on the next
    // tick, takes back one whole drag.
    EXPECT_EQ(history.index(), beforeMove + 2);
    EXPECT_TRUE(document().canUndo());
    document().undo();
    tick();
    EXPECT_LT(glm::distance(item.rotation(), startRotation), 1e-4f) << "one Undo takes back the whole turn";
    EXPECT_LT(glm::distance(item.position(), moved), 1e-4f) << "turning moved nothing";
    document().undo();
    tick();
    EXPECT_LT(glm::distance(item.position(), startPosition), 1e-4f) << "then the move";
    EXPECT_LT(glm::distance(item.rotation(), startRotation), 1e-4f);
    EXPECT_EQ(history.index(), beforeMove);
}

// A drag-zoom up past the window's height stops short of its pivot on the ground where the view
// still shows the ground under the cursor, not the sky behind a near plane that cut it away; five
// notches of the real wheel out take the camera back beyond a metre.
TEST_F(ViewportPicture, ADragZoomStoppedAtItsPivotStillShowsTheGroundAndNotchesOutLeaveIt) {
    const glm::vec3 pivot(3.0f, 0.0f, 3.0f);
    const glm::vec3 away = glm::normalize(glm::vec3(1.0f, 1.0f, 1.0f));
    const QPoint centre(640, 360);
    const auto shown = [&] {
        frames(3);
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(view->mapToGlobal(centre));
    };
    aimCamera(pivot + 3.0f * away, pivot);
    const QColor ground = shown();
    std::optional<dawn::Camera> camera = document().currentCamera();
    ASSERT_TRUE(camera);
    const dawn::TargetedTransform stopped =
        view::dragZoomTransform(camera->transform(), pivot, {0.0f, -5000.0f}, {1280, 720});
    aimCamera(stopped.position(), pivot);
    const QColor atStop = shown();
    screenshot("drag-zoom-stop");
    EXPECT_LT(std::abs(atStop.red() - ground.red()) + std::abs(atStop.green() - ground.green()) +
                  std::abs(atStop.blue() - ground.blue()),
              40)
        << "the ground under the cursor at the stop, not the sky: " << atStop.red() << "," << atStop.green() << ","
        << atStop.blue() << " against " << ground.red() << "," << ground.green() << "," << ground.blue();

    test::WheelCounter wheels(view);
    ASSERT_TRUE(runXdotool(QStringList{"mousemove"} + at(centre) +
                           QStringList{"click", "--repeat", "5", "--delay", "5", "5"}));
    ASSERT_TRUE(runUntil([&] { return wheels.count == 5; })) << "the notches reach the view";
    frames(2);
    EXPECT_GT(glm::distance(eye(), pivot), 1.0f) << "five notches out go beyond a metre";
}

// Drops over the real target: an object definition is placed where it is dropped, a material
// goes into the slot under the cursor, a texture is refused and nothing lands on the sky.
TEST_F(ViewportDrops, DropsPlaceObjectsAndApplyMaterialsUnderTheCursor) {
    const QPoint centre = boxPoint;
    const QPoint sky(640, 20);
    const std::size_t before = document().entitiesOfType(Type::ObjectInstance).size();

    const std::unique_ptr<QMimeData> object(toMimeData(mime::kAssetManager, boxDefinition));
    QDragEnterEvent enter(centre, Qt::CopyAction, object.get(), Qt::LeftButton, Qt::NoModifier);
    view->dragEnterEvent(&enter);
    EXPECT_TRUE(enter.isAccepted()) << "an object definition is accepted: "
                                    << document().isOfType(Type::Asset, boxDefinition) << " "
                                    << std::uint64_t(dawn::Archetype(boxDefinition, &document()).type());

    drop(sky, object.get());
    settle();
    EXPECT_EQ(document().entitiesOfType(Type::ObjectInstance).size(), before) << "nothing lands on the sky";

    // On the ground: a new instance at the point under the cursor, left of the box and far enough
    // not to hide it.
    const QPoint floor(150, 450);
    const QPoint floorPixel = view->targetPixel(floor);
    const std::optional<dawn::PickResult> ground =
        renderTarget().pickAt(std::uint32_t(floorPixel.x()), std::uint32_t(floorPixel.y()), entt::null);
    ASSERT_TRUE(ground);
    drop(floor, object.get());
    settle();
    const std::vector<entt::entity> instances = document().entitiesOfType(Type::ObjectInstance);
    ASSERT_EQ(instances.size(), before + 1) << "dropped on the ground: placed " << document().canInstantiate(boxDefinition) << " ground instance " << (ground->instance ? int(*ground->instance) : -1);
    const entt::entity placed = instances.front() == box ? instances.back() : instances.front();
    const glm::vec3 where = dawn::SceneGraphItem(placed, &document()).transform().worldPosition();
    EXPECT_LT(glm::distance(where, ground->position), 1e-3f) << "placed where it was dropped";

    // On the box: the new instance hangs below the box.
    const std::size_t children = dawn::SceneGraphItem(box, &document()).children().size();
    drop(centre, object.get());
    settle();
    EXPECT_EQ(dawn::SceneGraphItem(box, &document()).children().size(), children + 1);

    // The box's other material dropped on it goes into the slot under the cursor.
    const QPoint pixel = view->targetPixel(centre);
    const std::optional<dawn::PickResult> hit =
        renderTarget().pickAt(std::uint32_t(pixel.x()), std::uint32_t(pixel.y()), entt::null);
    ASSERT_TRUE(hit && hit->materialSlot && hit->definition && hit->material);
    ASSERT_EQ(importedMaterials.size(), 2u);
    const entt::entity material =
        importedMaterials.front() == *hit->material ? importedMaterials.back() : importedMaterials.front();
    const std::unique_ptr<QMimeData> paint(toMimeData(mime::kAssetManager, material));
    QDragEnterEvent materialEnter(centre, Qt::CopyAction, paint.get(), Qt::LeftButton, Qt::NoModifier);
    view->dragEnterEvent(&materialEnter);
    EXPECT_TRUE(materialEnter.isAccepted()) << "a material is accepted";
    drop(centre, paint.get());
    settle();
    frames(2);
    const std::optional<dawn::PickResult> after =
        renderTarget().pickAt(std::uint32_t(pixel.x()), std::uint32_t(pixel.y()), entt::null);
    ASSERT_TRUE(after && after->material);
    EXPECT_EQ(*after->material, material);
    EXPECT_EQ(after->materialSlot, hit->materialSlot);

    // An entity that is not an asset of a placeable kind is refused; so is a foreign number.
    for (const entt::entity refused : {box, static_cast<entt::entity>(3000000000u)}) {
        const std::unique_ptr<QMimeData> payload(toMimeData(mime::kAssetManager, refused));
        QDragEnterEvent refusedEnter(centre, Qt::CopyAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
        refusedEnter.accept();
        view->dragEnterEvent(&refusedEnter);
        EXPECT_FALSE(refusedEnter.isAccepted());
    }
}

// The engine target follows the window's size at the next tick, except while the document is
// being replaced; the view waits from the document's clearing until its new defaults exist.
TEST_F(ViewportPicture, TheTargetTakesTheWindowsSizeAtATickUnlessADocumentIsBeingReplaced) {
    EXPECT_FALSE(view->isSuspended());
    window->resize(1000, 600);
    QApplication::processEvents();
    EXPECT_EQ(view->renderWindow().size(), (dawn::RenderWindow::Size{1000, 600}));
    EXPECT_EQ(renderTarget().size(), dawn::RenderTarget::Size(1280, 720)) << "not at once";
    frame();
    EXPECT_EQ(renderTarget().size(), dawn::RenderTarget::Size(1000, 600)) << "at the next tick";

    document().newDocument();
    EXPECT_TRUE(view->isSuspended()) << "the clearing suspends the view";
    window->resize(900, 500);
    QApplication::processEvents();
    view->tick(0.05f);
    EXPECT_EQ(renderTarget().size(), dawn::RenderTarget::Size(1000, 600)) << "kept while suspended";
    ASSERT_TRUE(runUntil([this] { return !view->isSuspended(); })) << "the new defaults resume it";
    frame();
    EXPECT_EQ(renderTarget().size(), dawn::RenderTarget::Size(900, 500));
}

// Store items dropped before they are downloaded wait for their download; one whose download
// fails stops waiting. A texture from the store is refused.
TEST_F(ViewportDrops, AStoreItemWaitsForItsDownloadAndAFailedDownloadEndsTheWait) {
    MediaStoreModel& store = *controller->mediaController().mediaStoreModel();
    dawn::MediaInfo object;
    object.id = dawn::MediaId("5b0e8c1e-0000-4000-8000-00000000000a");
    object.type = dawn::MediaType::Object;
    store.addItem(object, QPixmap());
    dawn::MediaInfo texture;
    texture.id = dawn::MediaId("5b0e8c1e-0000-4000-8000-00000000000b");
    texture.type = dawn::MediaType::Texture;
    store.addItem(texture, QPixmap());

    const std::unique_ptr<QMimeData> texturePayload(toMimeData(mime::kMediaManager, texture.id));
    QDragEnterEvent textureEnter(boxPoint, Qt::CopyAction, texturePayload.get(), Qt::LeftButton, Qt::NoModifier);
    textureEnter.accept();
    view->dragEnterEvent(&textureEnter);
    EXPECT_FALSE(textureEnter.isAccepted()) << "a store texture is refused";
    drop(boxPoint, texturePayload.get());
    EXPECT_FALSE(view->hasPendingMediaDrop()) << "and ignored when dropped";

    const std::unique_ptr<QMimeData> objectPayload(toMimeData(mime::kMediaManager, object.id));
    QDragEnterEvent objectEnter(boxPoint, Qt::CopyAction, objectPayload.get(), Qt::LeftButton, Qt::NoModifier);
    view->dragEnterEvent(&objectEnter);
    EXPECT_TRUE(objectEnter.isAccepted()) << "a store object is accepted";
    QSignalSpy failed(&controller->mediaController(), &MediaController::mediaDownloadFailed);
    drop(QPoint(640, 20), objectPayload.get());
    EXPECT_FALSE(view->hasPendingMediaDrop()) << "nothing waits for a drop on the sky";
    drop(boxPoint, objectPayload.get());
    EXPECT_TRUE(view->hasPendingMediaDrop()) << "the drop waits for the download it started";
    // The store has no such media: the download fails, and the placement waits no longer.
    ASSERT_TRUE(runUntil([&] { return !failed.isEmpty(); }));
    EXPECT_FALSE(view->hasPendingMediaDrop());

    // A new project before the download ends: the drop belonged to the project that went, and
    // nothing it would place may land in the new one.
    drop(boxPoint, objectPayload.get());
    ASSERT_TRUE(view->hasPendingMediaDrop());
    document().newDocument();
    EXPECT_FALSE(view->hasPendingMediaDrop()) << "the new project ends the wait";
    ASSERT_TRUE(runUntil([this] { return !view->isSuspended(); }));
}

// The render panel's preview is upright: with the camera looking down past the box, the box's
// red sides are only in the upper half of the camera's view, and so of the preview.
TEST_F(ViewportTools, TheRenderPanelsPreviewShowsTheCamerasViewUpright) {
    aimCamera({7, 1.5f, 7}, {0, -2.5f, 0});
    std::optional<dawn::Camera> camera = document().currentCamera();
    ASSERT_TRUE(camera);
    const entt::entity render = document().createArchetype(Type::Render);
    ASSERT_TRUE(dawn::Render(render, &document()).setCamera(camera->entity()));
    settle();

    // Where the real-time view shows the box: its upper half only.
    const auto reddish = [](QRgb pixel) {
        return qRed(pixel) > 60 && qRed(pixel) > 2 * qGreen(pixel) && qRed(pixel) > 2 * qBlue(pixel);
    };
    struct Halves {
        int top = 0;
        int bottom = 0;
    };
    const auto redIn = [&](const QImage& image, const QRect& area) {
        Halves halves;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (reddish(image.pixel(x, y))) {
                    ++(y < area.top() + area.height() / 2 ? halves.top : halves.bottom);
                }
            }
        }
        return halves;
    };
    frames(3);
    const QImage live = QGuiApplication::primaryScreen()
                            ->grabWindow(0)
                            .copy(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()))
                            .toImage();
    const Halves inView = redIn(live, live.rect());
    ASSERT_GT(inView.top, 100) << "the box shows in the upper half of the view";
    ASSERT_EQ(inView.bottom, 0) << "and not in the lower half";

    RenderWidget panel(controller.get(), render);
    panel.layout()->activate();
    RenderThumbnailWidget* preview = panel.thumbnail();
    // The preview is drawn on the kit's thread and handed over from a later tick.
    ASSERT_TRUE(runUntil([&] { return !preview->pixmap().isNull(); }))
        << "the panel shows the engine's preview";
    const QImage picture = preview->pixmap().toImage();
    const Halves inPicture = redIn(picture, picture.rect());
    EXPECT_GT(inPicture.top, 20) << "the preview's upper half shows the box";
    EXPECT_EQ(inPicture.bottom, 0) << "its lower half does not";
    const QImage shown = preview->grab().toImage();
    const QRect drawn = RenderThumbnailWidget::paintRect(
        QRect(QPoint(0, 0), shown.size() / shown.devicePixelRatio()), preview->ratio());
    ASSERT_FALSE(drawn.isEmpty());
    const Halves onScreen = redIn(shown, drawn);
    EXPECT_GT(onScreen.top, 20) << "the drawn preview's upper half shows the box";
    EXPECT_EQ(onScreen.bottom, 0) << "its lower half does not";
}

// A store object dropped on the ground: the drop starts its download from the store, the package
// is imported, and the object it holds is placed where it was dropped.
TEST_F(ViewportDrops, AStoreObjectDroppedOnTheGroundIsDownloadedImportedAndPlacedThere) {
    // The store's package is the box's own definition, exported as a package.
    const fs::path exported = files.path() / "crate.medx";
    dawn::exportMediaPackage(document(), boxDefinition, exported);
    std::ifstream in(exported, std::ios::binary);
    const std::string package((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(package.empty());
    store.addMedia(R"({"id": "crate-1", "price": 0, "type": "slno",
                       "translations": {"en": {"label": "Crate", "description": ""}}})",
                   package);
    const std::string download = "/api/media/crate-1/download/medx";

    // Downloads go to the signed-in user's own package store.
    identity.addUser("ada", "secret");
    store.addUser("access-1", 0);
    dawn::System& system = controller->systemController().system();
    // The System asked for the identity server's configuration when it started.
    auto& ids = dynamic_cast<dawn::QuorinIdManagerImpl&>(system.idManager());
    ASSERT_TRUE(runUntil([&] { return ids.pendingRequests() == 0; }));
    QSignalSpy connected(&controller->accountController(), qOverload<>(&QuorinIdController::connectionDone));
    QSignalSpy refused(&controller->accountController(),
                       qOverload<foundation::HttpError>(&QuorinIdController::connectionFailed));
    ids.connect("ada", "secret");
    ASSERT_TRUE(runUntil([&] { return !connected.isEmpty() || !refused.isEmpty(); }));
    ASSERT_TRUE(refused.isEmpty()) << "signed in";
    // The account's page asks for the user's details once signed in; they name the user's store.
    ids.requestUserInfo();
    ASSERT_TRUE(runUntil([&] { return system.mediaManager().localStorePath().has_value(); })) << "the user's store opens";

    // The store's list shows the crate as an object.
    MediaController& media = controller->mediaController();
    const dawn::MediaId crate("crate-1");
    media.search();
    ASSERT_TRUE(runUntil([&] { return media.mediaStoreModel()->mediaInfo(crate).type == dawn::MediaType::Object; }));
    ASSERT_FALSE(media.isMediaDownloaded(crate));

    const QPoint floor(150, 450);
    const QPoint floorPixel = view->targetPixel(floor);
    const std::optional<dawn::PickResult> ground =
        renderTarget().pickAt(std::uint32_t(floorPixel.x()), std::uint32_t(floorPixel.y()), entt::null);
    ASSERT_TRUE(ground);
    const std::vector<entt::entity> before = document().entitiesOfType(Type::ObjectInstance);
    const std::vector<entt::entity> definitionsBefore = document().entitiesOfType(Type::ObjectDefinition);
    const std::unique_ptr<QMimeData> payload(toMimeData(mime::kMediaManager, crate));
    drop(floor, payload.get());
    EXPECT_TRUE(view->hasPendingMediaDrop()) << "the drop waits for its download";
    EXPECT_EQ(document().entitiesOfType(Type::ObjectInstance).size(), before.size()) << "nothing is placed yet";

    ASSERT_TRUE(runUntil([&] { return !view->hasPendingMediaDrop(); })) << "the download and the import end";
    settle();
    EXPECT_EQ(store.count("GET", download), 1U) << "the drop downloaded the package once";
    EXPECT_TRUE(media.isMediaDownloaded(crate));
    std::vector<entt::entity> added;
    for (const entt::entity instance : document().entitiesOfType(Type::ObjectInstance)) {
        if (std::find(before.begin(), before.end(), instance) == before.end()) {
            added.push_back(instance);
        }
    }
    ASSERT_EQ(added.size(), 1U) << "one object is placed";
    const std::optional<dawn::ObjectDefinition> definition = dawn::ObjectInstance(added.front(), &document()).definition();
    ASSERT_TRUE(definition);
    EXPECT_EQ(std::find(definitionsBefore.begin(), definitionsBefore.end(), definition->entity()),
              definitionsBefore.end())
        << "the placed object's definition came with the package";
    const foundation::Uid importer = document().assetLibrary().importerOfFile(media.mediaFilePath(crate));
    ASSERT_TRUE(importer.isValid()) << "the package was imported";
    EXPECT_FALSE(document().assetLibrary().importEntities(importer).empty());
    const glm::vec3 where = dawn::SceneGraphItem(added.front(), &document()).transform().worldPosition();
    EXPECT_LT(glm::distance(where, ground->position), 1e-3f) << "placed where it was dropped";

    // Dropped again: the package is on disk and imported, so the object is placed at once.
    drop(floor + QPoint(40, 0), payload.get());
    EXPECT_FALSE(view->hasPendingMediaDrop());
    settle();
    EXPECT_EQ(document().entitiesOfType(Type::ObjectInstance).size(), before.size() + 2);
    EXPECT_EQ(store.count("GET", download), 1U) << "no second download";
}

} // namespace
} // namespace quorin::dusk
