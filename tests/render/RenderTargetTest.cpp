// The render targets on a kit window with the real-time world running: their sizes and the
// frames a resize budgets, their pictures read back, the pixel queries, the eased view of the
// real-time target, the fitted orthographic view of the auxiliary target, the final-picture
// set-ups and the overlays an engine tick places for the view it draws.

#include "support/ManagerScene.h"
#include "support/RenderSupport.h"

#include "render/RedComponent.h"
#include "render/RenderEngineImpl.h"
#include "render/RenderTarget.h"
#include "render/RenderTargets.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"
#include "render/zavovi/RaySetup.h"
#include "render/zavovi/World.h"

#include "api/Focus.h"
#include "asset/GizmoMeshes.h"
#include "asset/asset/MeshAsset.h"
#include "document/Archetypes.h"
#include "document/Auxiliary.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/HelperEntities.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/SceneComponents.h"
#include "document/components/SharedComponents.h"

#include "foundation/task/TaskList.h"

#include "ART/ART.h"
#include "RED/RED.h"
#include "RED/ReadBack.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quorin::dawn {
namespace {

using Size = RenderTarget::Size;

ART::IObserver* observer() {
    RED::Object* object = ART::Factory::CreateInstance(ART::CID_Observer);
    return object != nullptr ? object->As<ART::IObserver>() : nullptr;
}

// The full horizontal angle the world was given, in degrees.
double worldAngle() {
    return glm::degrees(observer()->GetFOV()) * 2.0;
}

Size listSize(RED::IViewpointRenderList* list) {
    int width = -1;
    int height = -1;
    EXPECT_EQ(list->GetSize(width, height), RED_OK);
    return {static_cast<unsigned>(width), static_cast<unsigned>(height)};
}

// A camera placement standing at `eye` and aimed at `target`.
TargetedTransform aimed(const glm::vec3& eye, const glm::vec3& target) {
    TargetedTransform transform;
    transform.setPosition(eye);
    transform.updateMatrix();
    transform.setTarget(target);
    transform.updateMatrix();
    return transform;
}

class RenderTargets : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::warmUpVideo(error)) << error;
        ASSERT_TRUE(engine.initialize());
        ASSERT_NE(window(), nullptr);
        // The world outlives the engines of the earlier tests: each test starts on plain ground.
        if (!zavovi::World::hasAtlas()) {
            zavovi().stopWorld();
            zavovi().setOrigin(zavovi::World::loadEmptyAtlas());
            ASSERT_TRUE(zavovi().startWorldAndRebuild(window()));
        }
        ASSERT_TRUE(zavovi::World::isStarted());
    }
    void TearDown() override { engine.release(); }

    RED::IWindow* window() { return engine.kitWindow(); }
    ZavoviManager& zavovi() { return engine.zavovi(); }

    // Runs `act` while a picture is drawn on the kit's thread, starting one if none is (an ended
    // picture is taken back first); true when the picture was still being drawn once `act` had
    // returned, so that all `act` saw was seen mid-picture. The test sets the picture's cost.
    template <typename Act>
    bool midPicture(Act&& act) {
        if (!window()->IsFrameDrawing()) {
            if (zavovi().pictureUnderWay()) {
                EXPECT_TRUE(engine.finishPicture(true));
            }
            engine.startFrame(true);
            EXPECT_TRUE(zavovi().pictureUnderWay());
        }
        act();
        return window()->IsFrameDrawing();
    }

    // Answers `count` questions, each given while a dear picture is drawn: a question whose answer
    // came only once its picture had ended is asked again during the next picture, so that every
    // answer kept was given mid-picture however slow the machine. One that ends its picture three
    // times running waits for the picture, and fails. `slowest` is the longest answer kept.
    template <typename Answer, typename Question>
    std::vector<Answer> askedMidPicture(std::size_t count, Question&& question, double& slowest) {
        std::vector<Answer> answers;
        answers.reserve(count);
        int endedDuring = 0;
        while (answers.size() < count) {
            std::optional<Answer> answer;
            double took = 0.0;
            const bool drawn = midPicture([&] {
                const auto asked = std::chrono::steady_clock::now();
                answer = question(answers.size());
                took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
            });
            if (!drawn) {
                if (++endedDuring == 3) {
                    ADD_FAILURE() << "question " << answers.size()
                                  << " is answered only once the picture has ended, three pictures running";
                    return answers;
                }
                continue;
            }
            endedDuring = 0;
            slowest = std::max(slowest, took);
            answers.push_back(std::move(*answer));
        }
        return answers;
    }
    Registry& registry() { return scene.document.registry(); }

    void selectCamera(entt::entity camera) {
        SelectionManager& selection = scene.document.selectionManager();
        const auto context = std::uint64_t(SelectionContext::Camera);
        ASSERT_TRUE(selection.select({camera}, context, SelectionManager::Replace));
        ASSERT_EQ(selection.selection(context), std::vector<entt::entity>{camera});
    }

    // A document camera at `eye` aimed at `target`.
    entt::entity cameraAt(const glm::vec3& eye, const glm::vec3& target) {
        const entt::entity camera = createCamera(scene.document, ArchetypeLevel::Public);
        EXPECT_TRUE(setTargetedTransform(scene.document, camera, aimed(eye, target)));
        return camera;
    }

    // A unit quad in the plane z = 0, mirrored by a tick.
    entt::entity quadInstance() {
        const entt::entity mesh = scene.mesh({test::quadSection(true, true)});
        const entt::entity definition = scene.definition(mesh, {scene.material(MaterialModel::Realistic)});
        const entt::entity quad = addObjectInstance(scene.document, ArchetypeLevel::Public, entt::null);
        EXPECT_TRUE(editObjectInstanceDefinition(scene.document, quad, definition));
        zavovi().update(window(), nullptr);
        return quad;
    }

    // A quad of 4 by 4 units centred on the origin, facing +Z.
    entt::entity centredQuadInstance() {
        const entt::entity quad = quadInstance();
        EXPECT_TRUE(setInstanceScaleDirect(scene.document, quad, {4.0f, 4.0f, 1.0f}));
        EXPECT_TRUE(setInstancePositionDirect(scene.document, quad, {-2.0f, -2.0f, 0.0f}));
        zavovi().update(window(), nullptr);
        return quad;
    }

    test::ManagerScene scene;
    foundation::TaskList tasks;
    RenderEngineImpl engine{scene.document, tasks};
};

// --- Every target --------------------------------------------------------------------------

struct TargetKind {
    const char* name;
    std::function<std::unique_ptr<RenderTargetImpl>(ZavoviManager&, Document&)> make;
};

const TargetKind kTargetKinds[] = {
    {"art",
     [](ZavoviManager& z, Document& d) {
         return std::make_unique<ArtRenderTargetImpl>(z, d);
     }},
    {"auxiliary",
     [](ZavoviManager& z, Document& d) {
         return std::make_unique<AuxRenderTargetImpl>(z, d);
     }},
    {"ray",
     [](ZavoviManager& z, Document& d) {
         return std::make_unique<RayRenderTargetImpl>(z, d);
     }},
};

TEST_F(RenderTargets, ANewTargetIsAHundredSquareAndOnlyANewSizeResizesIt) {
    for (const TargetKind& kind : kTargetKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<RenderTargetImpl> target = kind.make(zavovi(), scene.document);
        EXPECT_EQ(target->size(), Size(100, 100));
        ASSERT_TRUE(target->attach(window()));
        ASSERT_NE(target->renderList(), nullptr);
        EXPECT_EQ(listSize(target->renderList()), Size(100, 100));

        const std::uint32_t budget = zavovi().frameBudget();
        for (const Size unchanged : {Size(100, 100), Size(0, 50), Size(50, 0)}) {
            EXPECT_FALSE(target->resize(unchanged)) << unchanged.x << " x " << unchanged.y;
        }
        EXPECT_EQ(target->size(), Size(100, 100));
        EXPECT_EQ(zavovi().frameBudget(), budget) << "an unchanged or empty size draws nothing";

        EXPECT_TRUE(target->resize({64, 48}));
        EXPECT_EQ(zavovi().frameBudget(), budget + 2);
        EXPECT_EQ(target->size(), Size(64, 48));
        EXPECT_EQ(listSize(target->renderList()), Size(64, 48));
        EXPECT_NE(target->textureHandle(), 0u) << "the viewport has a texture to show";

        target->detach(window());
        EXPECT_EQ(target->renderList(), nullptr);
    }
}

TEST_F(RenderTargets, ADetachedTargetGivesItsOwnListBackAndTheWorldKeepsItsList) {
    int before = 0;
    ASSERT_EQ(window()->GetVRLsCount(before), RED_OK);
    for (const TargetKind& kind : kTargetKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<RenderTargetImpl> target = kind.make(zavovi(), scene.document);
        ASSERT_TRUE(target->attach(window()));
        target->detach(window());
        int after = 0;
        ASSERT_EQ(window()->GetVRLsCount(after), RED_OK);
        EXPECT_EQ(after, before);
        // A detached target keeps answering for its size.
        EXPECT_TRUE(target->resize({30, 20}));
        EXPECT_EQ(target->size(), Size(30, 20));
    }
    EXPECT_NE(zavovi::getVRL(window(), 1), nullptr) << "the real-time world still draws";

    // A traced picture replaced by the next one takes its list with it.
    for (int picture = 0; picture < 2; ++picture) {
        RayRenderTargetImpl ray(zavovi(), scene.document);
        ASSERT_TRUE(ray.attach(window()));
    }
    int after = 0;
    ASSERT_EQ(window()->GetVRLsCount(after), RED_OK);
    EXPECT_EQ(after, before);
}

TEST_F(RenderTargets, PixelsOutsideTheTargetAnswerNothing) {
    ArtRenderTargetImpl art(zavovi(), scene.document);
    AuxRenderTargetImpl aux(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    ASSERT_TRUE(aux.attach(window()));
    ASSERT_TRUE(art.resize({80, 60}));
    ASSERT_TRUE(aux.resize({80, 60}));
    for (RenderTarget* target : {static_cast<RenderTarget*>(&art), static_cast<RenderTarget*>(&aux)}) {
        for (const Size pixel : {Size(80, 0), Size(0, 60), Size(80, 60)}) {
            SCOPED_TRACE(testing::Message() << pixel.x << ", " << pixel.y);
            EXPECT_FALSE(target->pickAt(pixel.x, pixel.y, entt::null));
            EXPECT_FALSE(target->handleAt(pixel.x, pixel.y));
            EXPECT_FALSE(target->rayAt(pixel.x, pixel.y));
        }
    }
    // Inside, the real-time view has a ray through every pixel; the auxiliary views none.
    const std::optional<ViewRay> ray = art.rayAt(79, 59);
    ASSERT_TRUE(ray);
    EXPECT_NEAR(glm::length(ray->direction), 1.0f, 1e-5f);
    EXPECT_FALSE(aux.rayAt(79, 59));
    art.detach(window());
    aux.detach(window());
}

TEST_F(RenderTargets, ATracedPictureAnswersNoPixelQuery) {
    RayRenderTargetImpl ray(zavovi(), scene.document);
    ASSERT_TRUE(ray.attach(window()));
    EXPECT_FALSE(ray.pickAt(0, 0, entt::null));
    EXPECT_FALSE(ray.handleAt(0, 0));
    EXPECT_FALSE(ray.rayAt(0, 0));
    ray.detach(window());
}

// --- Pictures read back --------------------------------------------------------------------

struct ReadCase {
    bool alpha;
    RED::FORMAT format;
    int bytes;
};

const ReadCase kReadCases[] = {{false, RED::FMT_RGB, 3}, {true, RED::FMT_RGBA, 4}};

TEST_F(RenderTargets, TheAuxiliaryViewsShowALightGreyBackground) {
    AuxRenderTargetImpl aux(zavovi(), scene.document);
    ASSERT_TRUE(aux.attach(window()));
    ASSERT_TRUE(aux.resize({16, 8}));
    aux.updateView(0.016);
    ASSERT_TRUE(zavovi::World::update(false));
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.bytes);
        const zavovi::ImagePtr picture = aux.readImage(c.alpha);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->GetLocalFormat(), c.format);
        EXPECT_EQ(picture->GetLocalWidth(), 16);
        EXPECT_EQ(picture->GetLocalHeight(), 8);
        const unsigned char* pixels = picture->GetLocalPixels();
        ASSERT_NE(pixels, nullptr);
        int grey = 0;
        for (int i = 0; i < 16 * 8; ++i) {
            const unsigned char* pixel = pixels + i * c.bytes;
            const bool isGrey = std::abs(pixel[0] - 242) <= 1 && pixel[1] == pixel[0] && pixel[2] == pixel[0];
            grey += isGrey ? 1 : 0;
            if (c.alpha) {
                EXPECT_EQ(pixel[3], 255);
            }
        }
        EXPECT_EQ(grey, 16 * 8);
    }
    aux.detach(window());
}

TEST_F(RenderTargets, TheRayPictureClearsToMagentaAndShowsTheSceneLayerOnly) {
    RayRenderTargetImpl ray(zavovi(), scene.document);
    ASSERT_TRUE(ray.attach(window()));
    ASSERT_TRUE(ray.resize({8, 8}));
    const RED::LayerSet& layers = ray.viewpoint()->GetLayerSet();
    EXPECT_TRUE(layers.IsLayerIn(4));
    EXPECT_FALSE(layers.IsLayerIn(2)) << "hidden instances";
    EXPECT_FALSE(layers.IsLayerIn(8)) << "gizmos";
    EXPECT_EQ(layers.GetLayers().size(), 1u);
    int depth = -1;
    ASSERT_EQ(ray.viewpoint()->As<RED::IOptions>()->GetOptionValue(RED::OPTIONS_SHADOW_MAP_DEPTH, depth),
              RED_OK);
    EXPECT_EQ(depth, 0);

    // Tracing also draws the window's real-time lists, for which the OpenGL driver keeps state
    // until the process ends.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    bool complete = false;
    for (int step = 0; step < 100 && !complete; ++step) {
        complete = zavovi::traceFrame(window());
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    ASSERT_TRUE(complete);
    const zavovi::ImagePtr picture = ray.readImage(false);
    ASSERT_TRUE(picture);
    const unsigned char* pixels = picture->GetLocalPixels();
    int magenta = 0;
    for (int i = 0; i < 8 * 8; ++i) {
        const unsigned char* pixel = pixels + i * 3;
        magenta += pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255 ? 1 : 0;
    }
    EXPECT_EQ(magenta, 8 * 8);
    ray.detach(window());
}

// --- The real-time view ----------------------------------------------------------------------

TEST_F(RenderTargets, WithNoCameraSelectedTheViewStaysStillAndASelectedOneIsFollowed) {
    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    const CameraState before = art.cameraState();
    EXPECT_FALSE(art.updateView(SunPosition{30.0, 10.0}, 0.5));
    EXPECT_TRUE(art.cameraState() == before);

    const entt::entity camera = cameraAt({0.0f, 2.0f, 10.0f}, {0.0f, 2.0f, 0.0f});
    selectCamera(camera);
    test::LogCapture log;
    EXPECT_TRUE(art.updateView(SunPosition{30.0, 10.0}, 0.016));
    EXPECT_EQ(log.count("verification failed"), 0) << "a view handed over without complaint: " << log.text();
    const CameraState following = art.cameraState();
    EXPECT_EQ(following.transform.position(), glm::vec3(0.0f, 2.0f, 10.0f));
    EXPECT_FALSE(art.updateView(SunPosition{30.0, 10.0}, 0.016)) << "nothing changed";
    EXPECT_TRUE(art.cameraState() == following);
    art.detach(window());
}

TEST_F(RenderTargets, ANewCameraIsReachedInOneSecondEasedWithTheSigmoid) {
    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    const glm::vec3 from(0.0f, 2.0f, 10.0f);
    const glm::vec3 to(8.0f, 6.0f, -2.0f);
    const entt::entity first = cameraAt(from, {0.0f, 0.0f, 0.0f});
    const entt::entity second = cameraAt(to, {0.0f, 0.0f, 0.0f});
    const SunPosition sun{30.0, 10.0};
    selectCamera(first);
    art.updateView(sun, 0.016);
    ASSERT_EQ(art.camera().position(), from) << "without a transition the view jumps";

    selectCamera(second);
    art.startTransition();
    struct Step {
        double delta;
        double elapsed;
        bool changed;
    };
    const Step steps[] = {
        {0.25, 0.25, true}, {0.25, 0.5, true}, {0.25, 0.75, true}, {0.5, 1.0, true}, {0.25, 1.0, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.elapsed);
        EXPECT_EQ(art.updateView(sun, step.delta), step.changed);
        const float t = static_cast<float>(sigmoid(step.elapsed));
        const glm::vec3 expected = from + (to - from) * t;
        EXPECT_NEAR(art.camera().position().x, expected.x, 1e-4f);
        EXPECT_NEAR(art.camera().position().y, expected.y, 1e-4f);
        EXPECT_NEAR(art.camera().position().z, expected.z, 1e-4f);
    }
    EXPECT_EQ(art.camera().position(), to);
    // The world looks from the view shown.
    const glm::mat4 shown = zavovi::toGlm(zavovi().origin()) * art.camera().matrix();
    const glm::mat4 given = zavovi::toGlm(observer()->GetViewMatrix());
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(given[column][row], shown[column][row], 1e-3f);
        }
    }
    art.detach(window());
}

// A project opens with its camera chosen before the world was given a first view: that view
// stands at the camera, not one tick into a transition from nowhere, and picks (answered from
// the view shown while a picture is under way) are cast from there.
TEST_F(RenderTargets, TheFirstViewStandsAtTheCameraChosenBeforeIt) {
    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    const glm::vec3 eye(0.0f, 10.0f, 20.0f);
    selectCamera(cameraAt(eye, {0.0f, 0.0f, 0.0f}));
    art.startTransition();
    EXPECT_TRUE(art.updateView(SunPosition{30.0, 10.0}, 0.01));
    EXPECT_EQ(art.camera().position(), eye);
    EXPECT_FALSE(art.updateView(SunPosition{30.0, 10.0}, 0.01)) << "the view moved on after it stood";
    art.detach(window());
}

struct RatioCase {
    const char* name;
    bool free;
    double cameraRatio;
    Size size;
    double expectedRatio;
    // The full horizontal angle given to the world for a camera of 60 degrees.
    double expectedAngle;
};

const double kWidened = glm::degrees(2.0 * std::atan(std::tan(glm::radians(30.0)) * 2.0));

const RatioCase kRatioCases[] = {
    {"free camera takes the viewport's ratio", true, 1.5, {200, 100}, 2.0, 60.0},
    {"document camera as wide as the viewport", false, 2.0, {200, 100}, 2.0, 60.0},
    {"wider viewport widens the angle", false, 1.0, {200, 100}, 1.0, kWidened},
    {"narrower viewport keeps the angle", false, 4.0, {200, 100}, 4.0, 60.0},
};

TEST_F(RenderTargets, TheViewTakesTheCamerasRatioAndWidensTheAngleForAWiderViewport) {
    for (const RatioCase& c : kRatioCases) {
        SCOPED_TRACE(c.name);
        ArtRenderTargetImpl art(zavovi(), scene.document);
        ASSERT_TRUE(art.attach(window()));
        ASSERT_TRUE(art.resize(c.size));
        const entt::entity camera =
            c.free ? freeCamera(scene.document) : createCamera(scene.document, ArchetypeLevel::Public);
        ASSERT_TRUE(setFov(scene.document, camera, 60.0) || fov(scene.document, camera) == 60.0);
        ASSERT_TRUE(setCameraRatio(scene.document, camera, c.cameraRatio) ||
                    cameraRatio(scene.document, camera) == c.cameraRatio);
        selectCamera(camera);
        art.updateView(SunPosition{}, 0.016);
        EXPECT_DOUBLE_EQ(art.cameraState().ratio, c.expectedRatio);
        EXPECT_DOUBLE_EQ(art.fieldOfView(), 60.0) << "the camera's own angle is kept";
        EXPECT_NEAR(worldAngle(), c.expectedAngle, 1e-9);
        art.detach(window());
    }
}

TEST_F(RenderTargets, AFinalPictureTakesItsSizeAndRestoringGivesTheViewportItsOwnBack) {
    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    const TargetedTransform shot = aimed({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});

    art.setupView(shot, 50.0, SunPosition{20.0, 30.0}, 1.5, {1920, 1080});
    EXPECT_EQ(art.size(), Size(1920, 1080));
    EXPECT_EQ(listSize(zavovi::getVRL(window(), 1)), Size(1920, 1080)) << "the world draws at that size";
    EXPECT_EQ(art.savedSize(), Size(100, 100));
    EXPECT_NEAR(worldAngle(), 50.0, 1e-9) << "a final picture's angle is not fitted";

    // Each face of a panorama is set up in turn; the viewport's own size is what comes back.
    art.setupView(shot, 90.0, SunPosition{20.0, 30.0}, 1.5, {512, 512});
    EXPECT_EQ(art.savedSize(), Size(100, 100));

    art.restoreView();
    EXPECT_EQ(art.size(), Size(100, 100));
    EXPECT_EQ(listSize(zavovi::getVRL(window(), 1)), Size(100, 100));
    EXPECT_FALSE(art.savedSize());

    const std::uint32_t budget = zavovi().frameBudget();
    art.restoreView();
    EXPECT_EQ(art.size(), Size(100, 100));
    EXPECT_EQ(zavovi().frameBudget(), budget) << "a second restore does nothing";
    art.detach(window());
}

TEST_F(RenderTargets, PickingAroundAnIgnoredObjectLeavesItWhereItWas) {
    const entt::entity quad = centredQuadInstance();
    RED::Object* geometry = zavovi().instanceGeometry(quad);
    ASSERT_NE(geometry, nullptr);

    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    ASSERT_TRUE(art.resize({40, 40}));
    // The quad (4 by 4, centred on the origin) fills the middle of the view from 6 units away.
    selectCamera(cameraAt({0.0f, 0.0f, 6.0f}, {0.0f, 0.0f, 0.0f}));
    art.updateView(SunPosition{}, 0.016);
    const glm::mat4 placed = zavovi::toGlm(geometry->As<ART::IGeometryInstance>()->GetMatrix());

    const std::optional<PickResult> hit = art.pickAt(20, 20, entt::null);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->instance, quad);
    EXPECT_NEAR(hit->position.z, 0.0f, 1e-3f);
    EXPECT_GT(hit->normal.z, 0.0f) << "the normal faces the camera";

    const std::uint32_t budget = zavovi().frameBudget();
    const std::optional<PickResult> around = art.pickAt(20, 20, quad);
    EXPECT_FALSE(around && around->instance == quad) << "the ignored object is not hit";
    EXPECT_EQ(zavovi::toGlm(geometry->As<ART::IGeometryInstance>()->GetMatrix()), placed);
    EXPECT_EQ(zavovi().frameBudget(), budget) << "the question draws nothing: the world never saw it moved";
    art.detach(window());
}

// The questions of the view's hand while a dear picture is drawn on the kit's thread: each is
// answered at once from the program's own triangles, and answers as the world's pick does once
// the picture has ended, for every pixel of a scene of turned, scaled and nested instances whose
// parts carry materials in their own slots, the default material, a material listed twice, and
// the ground past them; the same with a nested subtree left out as an object dragged leaves it.
TEST_F(RenderTargets, QuestionsWhileAPictureIsUnderWayAnswerAtOnceAsTheWorldsPickDoes) {
    const entt::entity first = scene.material(MaterialModel::Realistic);
    const entt::entity second = scene.material(MaterialModel::Realistic);
    const std::shared_ptr<SubMesh> box = std::make_shared<SubMesh>(SubMesh::box(1.0f, {0.0f, 0.5f, 0.0f}));
    const std::shared_ptr<SubMesh> roof =
        std::make_shared<SubMesh>(SubMesh::cone(12, 0.8f, 0.7f, {0.0f, 1.0f, 0.0f}));
    const entt::entity house = scene.mesh({box, roof});
    const auto instanceOf = [&](const std::vector<entt::entity>& materials, entt::entity parent,
                                const glm::vec3& position, const glm::vec3& degrees, const glm::vec3& scale) {
        const entt::entity definition = scene.definition(house, materials);
        const entt::entity instance = addObjectInstance(scene.document, ArchetypeLevel::Public, parent);
        EXPECT_TRUE(editObjectInstanceDefinition(scene.document, instance, definition));
        EXPECT_TRUE(setInstancePositionDirect(scene.document, instance, position));
        EXPECT_TRUE(setInstanceRotationDirect(scene.document, instance, degrees));
        EXPECT_TRUE(setInstanceScaleDirect(scene.document, instance, scale));
        return instance;
    };
    const entt::entity slots =
        instanceOf({first, second}, entt::null, {-1.6f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f}, {1.5f, 1.0f, 1.0f});
    const entt::entity fallback =
        instanceOf({first}, entt::null, {1.4f, 0.0f, -0.5f}, {0.0f, -20.0f, 10.0f}, {1.0f, 1.2f, 1.0f});
    const entt::entity twice =
        instanceOf({second, second}, slots, {0.9f, 0.0f, 1.2f}, {0.0f, 45.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    zavovi().update(window(), nullptr);

    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    ASSERT_TRUE(art.resize({64, 48}));
    selectCamera(cameraAt({0.5f, 2.5f, 6.0f}, {0.0f, 0.6f, 0.0f}));
    art.updateView(SunPosition{}, 0.016);
    ASSERT_FALSE(art.updateView(SunPosition{}, 0.016)) << "the view stands";

    struct Answer {
        std::optional<PickResult> pick;
        std::optional<ViewRay> ray;
    };
    // Every third pixel each way.
    std::vector<glm::uvec2> pixels;
    for (std::uint32_t y = 1; y < 48; y += 3) {
        for (std::uint32_t x = 1; x < 64; x += 3) {
            pixels.emplace_back(x, y);
        }
    }
    const auto answerAt = [&](const glm::uvec2& pixel, entt::entity ignored) {
        return Answer{art.pickAt(pixel.x, pixel.y, ignored), art.rayAt(pixel.x, pixel.y)};
    };
    const auto ask = [&](entt::entity ignored) {
        std::vector<Answer> answers;
        for (const glm::uvec2& pixel : pixels) {
            answers.push_back(answerAt(pixel, ignored));
        }
        return answers;
    };
    // The world's answers, between pictures; with the nested instance left out, as the world
    // answers once it is moved far behind the camera.
    const std::vector<Answer> world = ask(entt::null);
    Transform away;
    away.setPosition({0.0f, 0.0f, 5000.0f});
    away.updateMatrix(nullptr);
    applySubtreeTransforms(scene.document, zavovi(), twice, [&](entt::entity) { return away; });
    zavovi::World::update(false);
    zavovi::World::update(false);
    const std::vector<Answer> worldWithout = ask(entt::null);
    applySubtreeTransforms(scene.document, zavovi(), twice,
                           [&](entt::entity entity) { return transformOf(scene.document, entity); });

    std::set<std::pair<std::uint32_t, std::optional<std::uint64_t>>> seen;
    for (const Answer& answer : world) {
        if (answer.pick && answer.pick->instance) {
            seen.insert({std::uint32_t(*answer.pick->instance), answer.pick->materialSlot});
        }
    }
    for (const auto& [instance, slot] : std::set<std::pair<entt::entity, std::optional<std::uint64_t>>>{
             {slots, 0}, {slots, 1}, {fallback, 0}, {fallback, std::nullopt}, {twice, 0}}) {
        EXPECT_TRUE(seen.contains({std::uint32_t(instance), slot}))
            << "the grid meets instance " << std::uint32_t(instance) << " in slot " << slot.value_or(99);
    }

    // Pictures of several seconds are drawn on the kit's thread; the questions do not wait.
    ASSERT_EQ(setenv("RED_TEST_PIXEL_NANOSECONDS", "400000", 1), 0);
    double slowest = 0.0;
    const std::vector<Answer> offKit = askedMidPicture<Answer>(
        pixels.size(), [&](std::size_t i) { return answerAt(pixels[i], entt::null); }, slowest);
    const std::vector<Answer> offKitWithout = askedMidPicture<Answer>(
        pixels.size(), [&](std::size_t i) { return answerAt(pixels[i], twice); }, slowest);
    EXPECT_LT(slowest, 0.5) << "a question waited for the picture";
    EXPECT_EQ(art.size(), Size(64, 48));
    bool resized = true;
    bool seenMidPicture = false;
    for (int tries = 0; tries < 3 && !seenMidPicture; ++tries) {
        seenMidPicture = midPicture([&] { resized = art.resize({60, 40}); });
    }
    ASSERT_TRUE(seenMidPicture);
    EXPECT_FALSE(resized) << "a resize waits for the picture's end, not the hand";
    ASSERT_TRUE(engine.finishPicture(true));
    ASSERT_EQ(unsetenv("RED_TEST_PIXEL_NANOSECONDS"), 0);
    EXPECT_TRUE(art.resize({64, 40})) << "and is made once it has ended";

    const auto compare = [](const std::vector<Answer>& expected, const std::vector<Answer>& actual) {
        ASSERT_EQ(actual.size(), expected.size()) << "questions left unasked";
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(actual[i].pick.has_value(), expected[i].pick.has_value());
            if (expected[i].pick) {
                const PickResult& e = *expected[i].pick;
                const PickResult& a = *actual[i].pick;
                EXPECT_EQ(a.instance, e.instance);
                EXPECT_EQ(a.definition, e.definition);
                EXPECT_EQ(a.material, e.material);
                EXPECT_EQ(a.materialSlot, e.materialSlot);
                EXPECT_LT(glm::distance(a.position, e.position), 1e-3f);
                EXPECT_LT(glm::distance(a.normal, e.normal), 1e-4f);
            }
            ASSERT_TRUE(actual[i].ray && expected[i].ray);
            EXPECT_LT(glm::distance(actual[i].ray->origin, expected[i].ray->origin), 1e-4f);
            EXPECT_LT(glm::distance(actual[i].ray->direction, expected[i].ray->direction), 1e-5f);
        }
    };
    {
        SCOPED_TRACE("the whole scene");
        compare(world, offKit);
    }
    {
        SCOPED_TRACE("the nested instance left out");
        compare(worldWithout, offKitWithout);
    }
    art.detach(window());
}

// The overlays of the program's own kinds: the helper entity of the kind shows the kind's own
// mesh, each of its slots in a material at the kind's own material address (which names the
// handle of a transform gizmo's part).
void linkRealOverlay(test::ManagerScene& scene, entt::entity overlay, const std::string& path,
                     const std::shared_ptr<MeshAsset>& made, const std::vector<Uri::Parameters>& slots) {
    std::vector<entt::entity> materials;
    for (const Uri::Parameters& slot : slots) {
        const entt::entity material = scene.material(MaterialModel::Overlay);
        EXPECT_TRUE(setArchetypeUri(scene.document, material,
                                    Uri(std::string(kOverlayScheme), path, "material", slot)));
        materials.push_back(material);
    }
    const entt::entity definition = scene.definition(scene.mesh(made->sections()), materials);
    Registry& registry = scene.document.registry();
    registry.emplace_or_replace<LinkComponent<ObjectDefinitionComponent>>(overlay, definition);
    registry.emplace_or_replace<Changed<LinkComponent<ObjectDefinitionComponent>>>(overlay);
}

// The transform gizmo as the program shows it: its mesh, each part in the material that names
// its handle.
void linkTransformGizmo(test::ManagerScene& scene, const Uri& uri) {
    linkRealOverlay(scene, helperEntity<GizmoEntity>(scene.document), "gizmo", gizmo::transformMesh(uri),
                    {{{"axis", "x"}},
                     {{"axis", "y"}},
                     {{"axis", "z"}},
                     {{"center", ""}},
                     {{"plane", "yz"}},
                     {{"plane", "xz"}},
                     {{"plane", "xy"}},
                     {{"arc", "y"}},
                     {{"scale", "y"}}});
}

// Every second pixel of the target each way, row by row.
std::vector<glm::uvec2> everySecondPixel(const RenderTarget& target) {
    std::vector<glm::uvec2> pixels;
    for (std::uint32_t y = 0; y < target.size().y; y += 2) {
        for (std::uint32_t x = 0; x < target.size().x; x += 2) {
            pixels.emplace_back(x, y);
        }
    }
    return pixels;
}

// The handles under `pixels`, asked between pictures.
std::vector<std::optional<PickResult>> handlesOver(RenderTarget& target, const std::vector<glm::uvec2>& pixels) {
    std::vector<std::optional<PickResult>> answers;
    for (const glm::uvec2& pixel : pixels) {
        answers.push_back(target.handleAt(pixel.x, pixel.y));
    }
    return answers;
}

// The answers off the kit are the kit's: the same pixels answered, each with the kit's handle and
// reference point, point and normal.
void expectTheKitsHandles(const std::vector<std::optional<PickResult>>& kit,
                          const std::vector<std::optional<PickResult>>& offKit, std::uint32_t columns) {
    ASSERT_EQ(offKit.size(), kit.size()) << "presses left unasked";
    for (std::size_t i = 0; i < kit.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << (i % columns) * 2 << ", " << (i / columns) * 2);
        ASSERT_EQ(offKit[i].has_value(), kit[i].has_value());
        if (kit[i]) {
            EXPECT_EQ(offKit[i]->handle, kit[i]->handle);
            EXPECT_EQ(offKit[i]->origin, kit[i]->origin);
            EXPECT_LT(glm::distance(offKit[i]->position, kit[i]->position), 1e-3f);
            EXPECT_LT(glm::distance(offKit[i]->normal, kit[i]->normal), 1e-3f);
        }
    }
}

// A press on the transform gizmo while a dear picture is drawn on the kit's thread is answered at
// once from the overlays as they were placed, and answers as the kit's pick of the overlays does
// once the picture has ended: over every second pixel of a view of a turned object with its
// gizmo, its selection box, the compass and a highlighted part (the object's quad, through the
// gizmo's centre), every handle of the gizmo is met with its point and the gizmo's centre, and
// where the highlight stands before the gizmo, or the compass or the box's lines are met, no
// handle is.
TEST_F(RenderTargets, AGizmoHandleWhileAPictureIsUnderWayAnswersAtOnceAsTheKitsPickDoes) {
    const entt::entity object = centredQuadInstance();
    ASSERT_TRUE(setInstancePositionDirect(scene.document, object, {0.4f, 0.2f, -0.3f}));
    ASSERT_TRUE(setInstanceRotationDirect(scene.document, object, {0.0f, 35.0f, 0.0f}));
    ASSERT_TRUE(scene.document.selectionManager().select(
        {object}, std::uint64_t(SelectionContext::SceneGraph), SelectionManager::Replace));
    zavovi().setCompassVisible(true);
    zavovi().setSelectionBoxesVisible(true);
    zavovi().update(window(), nullptr);
    // Linked after the tick, which would take the links' change markers for its own.
    const Uri uri(std::string(kOverlayScheme), "test", "mesh");
    linkTransformGizmo(scene, uri);
    linkRealOverlay(scene, helperEntity<CompassGizmoEntity>(scene.document), "compassGizmo",
                    gizmo::compassMesh(uri),
                    {{{"primary", "standard"}},
                     {{"primary", "alternative"}},
                     {{"secondary", "standard"}},
                     {{"secondary", "alternative"}},
                     {{"secondary", "standard"}}});
    linkRealOverlay(scene, helperEntity<BoundingBoxEntity>(scene.document), "boundingBox",
                    gizmo::boundingBoxMesh(uri), {{}});
    linkRealOverlay(scene, helperEntity<HighlightGizmoEntity>(scene.document), "highlightGizmo",
                    gizmo::boundingBoxMesh(uri), {{}});

    const auto art = std::make_shared<ArtRenderTargetImpl>(zavovi(), scene.document);
    ASSERT_TRUE(art->attach(window()));
    ASSERT_TRUE(art->resize({128, 96}));
    // Near enough that the compass, 100 units ahead, stands beyond the gizmo and the box.
    selectCamera(cameraAt({2.2f, 1.8f, 3.4f}, {0.4f, 0.2f, -0.3f}));
    art->updateView(SunPosition{}, 0.016);
    ASSERT_FALSE(art->updateView(SunPosition{}, 0.016)) << "the view stands";
    // The first placing gives the overlays their shapes; the part is highlighted on them.
    zavovi().updateOverlays(art);
    zavovi().setHighlightedSubmesh(objectInstanceDefinition(scene.document, object), 0);
    zavovi().updateOverlays(art);
    ASSERT_TRUE(zavovi().gizmoShown());

    const std::vector<glm::uvec2> pixels = everySecondPixel(*art);
    const std::vector<std::optional<PickResult>> kit = handlesOver(*art, pixels);
    std::set<std::uint32_t> handles;
    std::size_t hidden = 0;
    for (const std::optional<PickResult>& answer : kit) {
        if (answer && answer->handle) {
            handles.insert(*answer->handle);
        } else if (answer) {
            ++hidden;
        }
    }
    EXPECT_EQ(handles, (std::set<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "the grid meets every handle";
    EXPECT_GT(hidden, 0u) << "the grid meets the compass or the box's lines";

    // Pictures of several seconds are drawn on the kit's thread; the presses do not wait.
    ASSERT_EQ(setenv("RED_TEST_PIXEL_NANOSECONDS", "400000", 1), 0);
    double slowest = 0.0;
    const std::vector<std::optional<PickResult>> offKit = askedMidPicture<std::optional<PickResult>>(
        pixels.size(), [&](std::size_t i) { return art->handleAt(pixels[i].x, pixels[i].y); }, slowest);
    EXPECT_LT(slowest, 0.5) << "a press waited for the picture";
    ASSERT_TRUE(engine.finishPicture(true));
    ASSERT_EQ(unsetenv("RED_TEST_PIXEL_NANOSECONDS"), 0);

    expectTheKitsHandles(kit, offKit, 64);
    art->detach(window());
}

// The same in the auxiliary view: a press there while a dear picture is drawn is answered at once
// from the gizmos as they were placed for it, as the kit's frame picking of the view's gizmos
// answers once the picture has ended, over every second pixel of a view of a selected object's gizmo,
// the selected camera's gizmo and its target: each handle with its point and the transform
// gizmo's centre, the camera's view lines with none.
TEST_F(RenderTargets, AnAuxiliaryGizmoWhileAPictureIsUnderWayAnswersAtOnceAsTheKitsPickDoes) {
    const entt::entity object = centredQuadInstance();
    ASSERT_TRUE(setInstancePositionDirect(scene.document, object, {0.4f, 0.0f, -0.3f}));
    ASSERT_TRUE(setInstanceRotationDirect(scene.document, object, {0.0f, 35.0f, 0.0f}));
    ASSERT_TRUE(scene.document.selectionManager().select(
        {object}, std::uint64_t(SelectionContext::SceneGraph), SelectionManager::Replace));
    // Looking down, so that its view lines leave its target free in the view from above.
    selectCamera(cameraAt({1.5f, 3.0f, 1.2f}, {-1.0f, 0.0f, 0.9f}));
    zavovi().update(window(), nullptr);
    // The scene's instances on the layer of the shown ones, as a tick that places them leaves them.
    zavovi().applyVisibilityConfig(entt::null);
    // The top view, 5 units across, looking down on the object and the camera.
    const entt::entity side = auxiliaryCamera(scene.document, auxiliaryCurrentCamera(scene.document));
    ASSERT_TRUE(setTargetedTransform(scene.document, side, aimed({0.0f, 10.0f, 0.5f}, {0.0f, 0.0f, 0.0f})));
    ASSERT_TRUE(setOrthoCameraSize(scene.document, side, {5.0f, 5.0f}) ||
                orthoCameraSize(scene.document, side) == glm::vec2(5.0f, 5.0f));
    // Linked after the tick, which would take the links' change markers for its own.
    const Uri uri(std::string(kOverlayScheme), "test", "mesh");
    linkTransformGizmo(scene, uri);
    linkRealOverlay(scene, helperEntity<CameraGizmoEntity>(scene.document), "cameraGizmo",
                    gizmo::cameraMesh(uri), {{}, {}});
    linkRealOverlay(scene, helperEntity<CameraTargetGizmoEntity>(scene.document), "cameraTargetGizmo",
                    gizmo::cameraTargetMesh(uri), {{{"cameraTarget", ""}}, {{"cameraLock", ""}}});

    const auto art = std::make_shared<ArtRenderTargetImpl>(zavovi(), scene.document);
    ASSERT_TRUE(art->attach(window()));
    art->updateView(SunPosition{}, 0.016);
    AuxRenderTargetImpl aux(zavovi(), scene.document);
    ASSERT_TRUE(aux.attach(window()));
    ASSERT_TRUE(aux.resize({160, 160}));
    aux.updateView(0.016);
    zavovi().updateOverlays(art);
    ASSERT_TRUE(zavovi().gizmoShown());

    const std::vector<glm::uvec2> pixels = everySecondPixel(aux);
    const std::vector<std::optional<PickResult>> kit = handlesOver(aux, pixels);
    std::set<std::uint32_t> handles;
    std::size_t none = 0;
    for (const std::optional<PickResult>& answer : kit) {
        if (answer && answer->handle) {
            handles.insert(*answer->handle);
        } else if (answer) {
            ++none;
        }
    }
    // From above: the gizmo's X and Z arrows, its XZ plane, its arc and its centre (its scale
    // handle stands above the view's near plane); the camera's gizmo and its target.
    for (const std::uint32_t handle : {1u, 3u, 6u, 8u, 9u, 10u, 11u}) {
        EXPECT_TRUE(handles.contains(handle)) << "the grid meets handle " << handle;
    }
    EXPECT_GT(none, 0u) << "the grid meets the camera's view lines";

    ASSERT_EQ(setenv("RED_TEST_PIXEL_NANOSECONDS", "400000", 1), 0);
    double slowest = 0.0;
    const std::vector<std::optional<PickResult>> offKit = askedMidPicture<std::optional<PickResult>>(
        pixels.size(), [&](std::size_t i) { return aux.handleAt(pixels[i].x, pixels[i].y); }, slowest);
    EXPECT_LT(slowest, 0.5) << "a press waited for the picture";
    ASSERT_TRUE(engine.finishPicture(true));
    ASSERT_EQ(unsetenv("RED_TEST_PIXEL_NANOSECONDS"), 0);

    expectTheKitsHandles(kit, offKit, 80);
    aux.detach(window());
    art->detach(window());
}

// --- The auxiliary views ------------------------------------------------------------------

struct FitCase {
    Size size;
    double sizeX;
    double sizeY;
};

const FitCase kFitCases[] = {{{200, 100}, 5.0, 2.5}, {{100, 200}, 2.5, 5.0}, {{100, 100}, 5.0, 5.0}};

TEST_F(RenderTargets, TheAuxiliaryViewFitsTheCamerasExtentToTheTarget) {
    const entt::entity camera = auxiliaryCamera(scene.document, auxiliaryCurrentCamera(scene.document));
    ASSERT_NE(camera, entt::entity(entt::null));
    ASSERT_TRUE(setOrthoCameraSize(scene.document, camera, {5.0f, 5.0f}) ||
                orthoCameraSize(scene.document, camera) == glm::vec2(5.0f, 5.0f));
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y);
        AuxRenderTargetImpl aux(zavovi(), scene.document);
        ASSERT_TRUE(aux.attach(window()));
        aux.resize(c.size);
        EXPECT_TRUE(aux.updateView(0.016));
        EXPECT_DOUBLE_EQ(aux.cameraState().sizeX, c.sizeX);
        EXPECT_DOUBLE_EQ(aux.cameraState().sizeY, c.sizeY);
        RED::ViewpointInfo info;
        ASSERT_EQ(RED::GetViewpointInfo(aux.viewpoint(), info), RED_OK);
        EXPECT_FALSE(info.perspective);
        EXPECT_DOUBLE_EQ(info.sizeX, c.sizeX);
        EXPECT_DOUBLE_EQ(info.sizeY, c.sizeY);
        EXPECT_FALSE(aux.updateView(0.016)) << "the same view again";
        aux.detach(window());
    }
}

TEST_F(RenderTargets, TheAuxiliaryViewpointLooksAtTheCamerasTargetInTheKitsAxes) {
    const entt::entity camera = auxiliaryCamera(scene.document, auxiliaryCurrentCamera(scene.document));
    ASSERT_TRUE(setTargetedTransform(scene.document, camera, aimed({0.0f, 10.0f, 0.5f}, {0.0f, 0.0f, 0.0f})));
    AuxRenderTargetImpl aux(zavovi(), scene.document);
    ASSERT_TRUE(aux.attach(window()));
    aux.updateView(0.016);
    const glm::mat4 viewing = zavovi::toGlm(aux.viewpoint()->GetViewingMatrix());
    // The viewpoint looks along its local -z; in the kit, up is +z, so looking down the
    // document's -y is looking down the kit's -z.
    const glm::vec3 looking = glm::normalize(glm::vec3(viewing * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f)));
    const glm::vec3 docLooking = glm::normalize(glm::vec3(0.0f, -10.0f, -0.5f));
    EXPECT_NEAR(looking.x, docLooking.x, 1e-4f);
    EXPECT_NEAR(looking.y, -docLooking.z, 1e-4f);
    EXPECT_NEAR(looking.z, docLooking.y, 1e-4f);
    const glm::vec3 eye(viewing[3]);
    EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
    EXPECT_NEAR(eye.y, -0.5f, 1e-4f);
    EXPECT_NEAR(eye.z, 10.0f, 1e-4f);
    aux.detach(window());
}

TEST_F(RenderTargets, TheAuxiliaryViewsPickOnlyTheirGizmos) {
    const entt::entity quad = quadInstance();
    ASSERT_TRUE(registry().all_of<RedComponent>(quad));
    RED::Object* auxiliaryShape = registry().get<RedComponent>(quad).transformAuxiliary->As<RED::Object>();
    const entt::entity camera = auxiliaryCamera(scene.document, auxiliaryCurrentCamera(scene.document));
    ASSERT_TRUE(setTargetedTransform(scene.document, camera, aimed({0.5f, 0.5f, 10.0f}, {0.5f, 0.5f, 0.0f})));
    ASSERT_TRUE(setOrthoCameraSize(scene.document, camera, {5.0f, 5.0f}) ||
                orthoCameraSize(scene.document, camera) == glm::vec2(5.0f, 5.0f));
    AuxRenderTargetImpl aux(zavovi(), scene.document);
    ASSERT_TRUE(aux.attach(window()));
    aux.updateView(0.016);

    struct LayerCase {
        unsigned int layer;
        bool hit;
    };
    const LayerCase cases[] = {{4, false}, {16, false}, {8, true}};
    // The auxiliary views show the quad's outline; at 20 pixels a unit, its left edge (x = 0)
    // crosses the middle row at pixel 40.
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.layer);
        applyLayer(auxiliaryShape, c.layer);
        const std::optional<PickResult> picked = aux.pickAt(40, 50, entt::null);
        const std::optional<PickResult> handle = aux.handleAt(40, 50);
        ASSERT_EQ(picked.has_value(), c.hit);
        ASSERT_EQ(handle.has_value(), c.hit);
        if (c.hit) {
            EXPECT_NEAR(picked->position.x, 0.0f, 0.05f);
            EXPECT_NEAR(picked->position.y, 0.5f, 0.05f);
            EXPECT_NEAR(picked->position.z, 0.0f, 1e-3f);
            EXPECT_FALSE(picked->instance) << "a gizmo hit names no entity";
            EXPECT_EQ(handle->position, picked->position);
        }
    }
    aux.detach(window());
}

TEST_F(RenderTargets, ALayerGoesOnAShapeOrAViewpointAndNothingElse) {
    zavovi::KitPtr<RED::ITransformShape> shape =
        zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    zavovi::KitPtr<RED::IViewpoint> viewpoint =
        zavovi::REDFactory::create<RED::IViewpoint>(RED::CID_Viewpoint);
    zavovi::ImagePtr image = zavovi::createImage2D();
    ASSERT_TRUE(shape && viewpoint && image);

    applyLayer(shape->As<RED::Object>(), 8);
    EXPECT_TRUE(shape->GetLayerSet().IsLayerIn(8));
    EXPECT_EQ(shape->GetLayerSet().GetLayers().size(), 1u);
    applyLayer(viewpoint->As<RED::Object>(), 16);
    EXPECT_TRUE(viewpoint->GetLayerSet().IsLayerIn(16));
    EXPECT_EQ(viewpoint->GetLayerSet().GetLayers().size(), 1u);

    test::LogCapture log;
    applyLayer(image->As<RED::Object>(), 4);
    applyLayer(nullptr, 4);
    EXPECT_EQ(log.count("verification failed"), 0) << log.text();
    EXPECT_EQ(asImage(image->As<RED::Object>()), image->As<RED::IImage>());
    EXPECT_EQ(asImage(shape->As<RED::Object>()), nullptr);
    EXPECT_EQ(asImage(nullptr), nullptr);
}

TEST_F(RenderTargets, ARayPictureIsSetUpAtItsSizeWithTheCamerasViewAndTheSky) {
    RayRenderTargetImpl ray(zavovi(), scene.document);
    ASSERT_TRUE(ray.attach(window()));
    test::LogCapture log;
    ray.setupView(aimed({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}), 60.0, SunPosition{40.0, 180.0}, 1.3,
                  {32, 16});
    EXPECT_EQ(log.count("verification failed"), 0) << log.text();
    EXPECT_EQ(ray.size(), Size(32, 16));
    EXPECT_EQ(listSize(ray.renderList()), Size(32, 16));

    RED::ViewpointInfo info;
    ASSERT_EQ(RED::GetViewpointInfo(ray.viewpoint(), info), RED_OK);
    EXPECT_TRUE(info.perspective);
    EXPECT_NEAR(info.halfAngle, glm::radians(30.0), 1e-9);
    EXPECT_NEAR(info.ratio, 0.5, 1e-9);
    EXPECT_NEAR(ray.viewpoint()->GetPostProcessSettings().GetExposure(), 1.3, 1e-6);
    int shapes = 0;
    ASSERT_EQ(ray.viewpoint()->GetShapesCount(shapes), RED_OK);
    EXPECT_EQ(shapes, 3) << "the scene, the sky and its sun";

    // Looking down the document's -z is looking along the kit's +y.
    const glm::mat4 viewing = zavovi::toGlm(ray.viewpoint()->GetViewingMatrix());
    const glm::vec3 looking = glm::normalize(glm::vec3(viewing * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f)));
    EXPECT_NEAR(looking.x, 0.0f, 1e-4f);
    EXPECT_NEAR(looking.y, 1.0f, 1e-4f);
    EXPECT_NEAR(looking.z, 0.0f, 1e-4f);
    ray.detach(window());
}

// --- The moving view ------------------------------------------------------------------------

// The picture the target shows now, four bytes a pixel, bottom row first, with its size.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;
};

Picture pictureOf(const RenderTargetImpl& target) {
    const zavovi::ImagePtr image = target.readImage(true);
    EXPECT_TRUE(image);
    if (!image) {
        return {};
    }
    Picture picture{image->GetLocalWidth(), image->GetLocalHeight(), {}};
    const unsigned char* pixels = image->GetLocalPixels();
    EXPECT_NE(pixels, nullptr);
    if (pixels != nullptr) {
        picture.bytes.assign(pixels, pixels + std::size_t(picture.width) * std::size_t(picture.height) * 4);
    }
    return picture;
}

TEST_F(RenderTargets, WhileTheCameraMovesTheWorldDrawsHalfAsWideAndHighAndWholeOnceItStands) {
    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    ASSERT_TRUE(art.resize({200, 100}));
    RED::IViewpointRenderList* list = zavovi::getVRL(window(), 1);
    ASSERT_NE(list, nullptr);
    const SunPosition sun{30.0, 10.0};
    const entt::entity camera = cameraAt({0.0f, 2.0f, 10.0f}, {0.0f, 2.0f, 0.0f});
    selectCamera(camera);
    const auto move = [&](const glm::vec3& eye) {
        ASSERT_TRUE(setTargetedTransform(scene.document, camera, aimed(eye, {0.0f, 2.0f, 0.0f})));
        ASSERT_TRUE(art.updateView(sun, 0.016));
    };

    ASSERT_TRUE(art.updateView(sun, 0.016)) << "the view goes to the selected camera";
    EXPECT_EQ(listSize(list), Size(200, 100)) << "a world just started shows its first view whole";
    move({1.0f, 2.0f, 10.0f});
    EXPECT_EQ(listSize(list), Size(100, 50)) << "a moving view draws a quarter of the pixels";
    EXPECT_EQ(art.drawnSize(), Size(100, 50));
    EXPECT_EQ(art.size(), Size(200, 100)) << "the target keeps the viewport's size";
    const std::uint32_t budget = zavovi().frameBudget();
    ASSERT_FALSE(art.updateView(sun, 0.016));
    EXPECT_EQ(listSize(list), Size(200, 100)) << "the camera stands: the picture is drawn whole";
    EXPECT_EQ(art.drawnSize(), Size(200, 100));
    EXPECT_GT(zavovi().frameBudget(), budget) << "with a frame for it, whatever else asks for one";
    const std::uint32_t still = zavovi().frameBudget();
    ASSERT_FALSE(art.updateView(sun, 0.016));
    EXPECT_EQ(zavovi().frameBudget(), still) << "a view standing still asks for nothing more";

    // A final picture takes its own size whole, and the viewport's comes back whole.
    move({3.0f, 2.0f, 10.0f});
    ASSERT_EQ(listSize(list), Size(100, 50));
    art.setupView(aimed({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}), 50.0, sun, 1.0, {64, 64});
    EXPECT_EQ(listSize(list), Size(64, 64));
    EXPECT_EQ(art.savedSize(), Size(200, 100));
    art.restoreView();
    EXPECT_EQ(listSize(list), Size(200, 100));

    // A resize while moving draws at the new size.
    move({5.0f, 2.0f, 10.0f});
    ASSERT_EQ(listSize(list), Size(100, 50));
    ASSERT_TRUE(art.resize({300, 150}));
    EXPECT_EQ(listSize(list), Size(300, 150));
    EXPECT_EQ(art.drawnSize(), Size(300, 150));

    // A view whose camera loses its placement stays where it was, drawn whole.
    move({7.0f, 2.0f, 10.0f});
    ASSERT_EQ(listSize(list), Size(150, 75));
    registry().remove<TargetedTransform>(camera);
    EXPECT_FALSE(art.updateView(sun, 0.016));
    EXPECT_EQ(listSize(list), Size(300, 150));
    art.detach(window());
}

// Dear pictures make the moving share smaller, so that a moving picture costs about the same
// whatever the scene costs. While the scene changes from tick to tick and pictures are dear, a
// view whose camera stands is drawn as a share too, and whole on the first tick nothing changes.
TEST_F(RenderTargets, WhenPicturesAreDearAChangingViewDrawsASmallerShareUntilItStands) {
    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    ASSERT_TRUE(art.resize({400, 200}));
    const SunPosition sun{30.0, 10.0};
    const entt::entity camera = cameraAt({0.0f, 2.0f, 10.0f}, {0.0f, 2.0f, 0.0f});
    selectCamera(camera);
    ASSERT_TRUE(art.updateView(sun, 0.016));
    ASSERT_EQ(art.drawnSize(), Size(400, 200));

    // Seconds of the last whole picture; the share a moving view draws then.
    struct Case {
        double seconds;
        bool dear;
        Size moving;
    };
    const Case cases[] = {
        {0.02, false, {200, 100}}, // cheap: half as wide and high, as always
        {0.5, true, {100, 50}},    // a quarter as wide: a sixteenth of the cost
        {30.0, true, {50, 25}},    // an eighth as wide at most
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        art.noteFrameCost(c.seconds);
        EXPECT_EQ(art.framesAreDear(), c.dear);
        x += 1.0f;
        ASSERT_TRUE(setTargetedTransform(scene.document, camera, aimed({x, 2.0f, 10.0f}, {0.0f, 2.0f, 0.0f})));
        ASSERT_TRUE(art.updateView(sun, 0.016));
        EXPECT_EQ(art.drawnSize(), c.moving) << "the moving view";
        ASSERT_FALSE(art.updateView(sun, 0.016));
        EXPECT_EQ(art.drawnSize(), Size(400, 200)) << "the view stands";
    }

    // The camera stands while the scene changes: a share only while pictures are dear.
    art.noteFrameCost(0.02);
    art.setSceneChanging(true);
    ASSERT_FALSE(art.updateView(sun, 0.016));
    EXPECT_EQ(art.drawnSize(), Size(400, 200)) << "cheap pictures are drawn whole";
    art.noteFrameCost(0.5);
    ASSERT_FALSE(art.updateView(sun, 0.016));
    EXPECT_EQ(art.drawnSize(), Size(100, 50)) << "dear pictures of a changing scene";
    art.setSceneChanging(false);
    const std::uint32_t budget = zavovi().frameBudget();
    ASSERT_FALSE(art.updateView(sun, 0.016));
    EXPECT_EQ(art.drawnSize(), Size(400, 200)) << "the scene stands: drawn whole";
    EXPECT_GT(zavovi().frameBudget(), budget) << "with a frame for it";
    art.detach(window());
}

TEST_F(RenderTargets, PixelQueriesOfAMovingViewAnswerForThePlaceTheyAnswerForOnceItStands) {
    const entt::entity quad = centredQuadInstance();

    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    ASSERT_TRUE(art.resize({80, 80}));
    // The quad (4 by 4, centred on the origin) fills the middle of the view from 6 units away.
    const entt::entity camera = cameraAt({0.0f, 0.0f, 9.0f}, {0.0f, 0.0f, 0.0f});
    selectCamera(camera);
    ASSERT_TRUE(art.updateView(SunPosition{}, 0.016));
    ASSERT_TRUE(setTargetedTransform(scene.document, camera, aimed({0.0f, 0.0f, 6.0f}, {0.0f, 0.0f, 0.0f})));
    struct Query {
        std::uint32_t x;
        std::uint32_t y;
        bool hits;
    };
    const Query queries[] = {{40, 40, true}, {20, 60, true}, {63, 17, true}, {77, 40, false}, {40, 2, false}};
    struct Answer {
        std::optional<PickResult> pick;
        std::optional<ViewRay> ray;
    };
    const auto ask = [&] {
        std::vector<Answer> answers;
        for (const Query& query : queries) {
            answers.push_back({art.pickAt(query.x, query.y, entt::null), art.rayAt(query.x, query.y)});
        }
        return answers;
    };

    ASSERT_TRUE(art.updateView(SunPosition{}, 0.016));
    ASSERT_EQ(art.drawnSize(), Size(40, 40)) << "the view moves";
    const std::vector<Answer> moving = ask();
    ASSERT_FALSE(art.updateView(SunPosition{}, 0.016));
    ASSERT_EQ(art.drawnSize(), Size(80, 80)) << "the view stands";
    const std::vector<Answer> standing = ask();

    // A pixel of the moving picture covers two of the still one's each way: 0.12 units there.
    for (std::size_t i = 0; i < std::size(queries); ++i) {
        SCOPED_TRACE(std::to_string(queries[i].x) + "," + std::to_string(queries[i].y));
        ASSERT_EQ(moving[i].pick.has_value() && moving[i].pick->instance == quad, queries[i].hits);
        ASSERT_EQ(standing[i].pick.has_value() && standing[i].pick->instance == quad, queries[i].hits);
        if (queries[i].hits) {
            EXPECT_LT(glm::distance(moving[i].pick->position, standing[i].pick->position), 0.15f);
        }
        ASSERT_TRUE(moving[i].ray && standing[i].ray);
        EXPECT_LT(glm::distance(moving[i].ray->direction, standing[i].ray->direction), 0.02f);
        EXPECT_LT(glm::distance(moving[i].ray->origin, standing[i].ray->origin), 1e-3f);
    }
    art.detach(window());
}

// While dear pictures of a changing scene draw a share of the view, the camera stands: a pick or a
// ray answers for the pixel asked about exactly as when the view is drawn whole, not for the
// share's coarser pixel around it (an eighth as wide: ten of the view's pixels). A material
// dropped by the edge between two slots goes into the slot under the cursor.
TEST_F(RenderTargets, PixelQueriesOfAShareDrawnForDearPicturesAnswerForThePixelAskedAbout) {
    static_cast<void>(centredQuadInstance());

    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    ASSERT_TRUE(art.resize({80, 80}));
    const entt::entity camera = cameraAt({0.0f, 0.0f, 6.0f}, {0.0f, 0.0f, 0.0f});
    selectCamera(camera);
    ASSERT_TRUE(art.updateView(SunPosition{}, 0.016));
    ASSERT_FALSE(art.updateView(SunPosition{}, 0.016));
    // Pixels inside the quad, by its edge, and past it.
    const std::pair<std::uint32_t, std::uint32_t> pixels[] = {{40, 40}, {23, 57}, {61, 19}, {77, 40}, {40, 2}};
    const auto ask = [&] {
        std::vector<std::pair<std::optional<PickResult>, std::optional<ViewRay>>> answers;
        for (const auto& [x, y] : pixels) {
            answers.emplace_back(art.pickAt(x, y, entt::null), art.rayAt(x, y));
        }
        return answers;
    };
    ASSERT_EQ(art.drawnSize(), Size(80, 80));
    const auto whole = ask();

    art.noteFrameCost(30.0);
    art.setSceneChanging(true);
    ASSERT_FALSE(art.updateView(SunPosition{}, 0.016));
    ASSERT_EQ(art.drawnSize(), Size(10, 10)) << "dear pictures of a changing scene draw an eighth";
    const auto share = ask();
    EXPECT_EQ(art.drawnSize(), Size(10, 10)) << "the questions leave the share as it was";

    for (std::size_t i = 0; i < std::size(pixels); ++i) {
        SCOPED_TRACE(std::to_string(pixels[i].first) + "," + std::to_string(pixels[i].second));
        ASSERT_EQ(share[i].first.has_value(), whole[i].first.has_value());
        if (whole[i].first) {
            EXPECT_EQ(share[i].first->instance, whole[i].first->instance);
            EXPECT_LT(glm::distance(share[i].first->position, whole[i].first->position), 1e-4f);
        }
        ASSERT_TRUE(share[i].second && whole[i].second);
        EXPECT_LT(glm::distance(share[i].second->direction, whole[i].second->direction), 1e-5f);
    }
    art.setSceneChanging(false);
    art.detach(window());
}

TEST_F(RenderTargets, TheStillPictureAfterAMoveIsTheOneDrawnWithoutTheMove) {
    const entt::entity quad = quadInstance();
    ASSERT_TRUE(setInstanceScaleDirect(scene.document, quad, {4.0f, 4.0f, 1.0f}));
    ASSERT_TRUE(setInstancePositionDirect(scene.document, quad, {-2.0f, 0.0f, 0.0f}));
    zavovi().update(window(), nullptr);

    ArtRenderTargetImpl art(zavovi(), scene.document);
    ASSERT_TRUE(art.attach(window()));
    ASSERT_TRUE(art.resize({64, 48}));
    const SunPosition sun{35.0, 40.0};
    const entt::entity camera = cameraAt({3.0f, 1.5f, 7.0f}, {0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(setCameraRatio(scene.document, camera, 64.0 / 48.0));

    // Drawn at that camera with no move before it: a final picture at the viewport's size.
    art.setupView(targetedTransformOf(scene.document, camera), fov(scene.document, camera), sun,
                  exposureCorrection(scene.document, camera), {64, 48});
    ASSERT_TRUE(zavovi::World::update(false));
    const Picture unmoved = pictureOf(art);
    art.restoreView();
    ASSERT_EQ(unmoved.width, 64);

    // The view comes to that camera from another one: a move.
    const TargetedTransform standing = targetedTransformOf(scene.document, camera);
    ASSERT_TRUE(setTargetedTransform(scene.document, camera, aimed({-3.0f, 2.0f, 8.0f}, {0.0f, 1.0f, 0.0f})));
    selectCamera(camera);
    ASSERT_TRUE(art.updateView(sun, 0.016));
    ASSERT_TRUE(zavovi::World::update(false));
    ASSERT_TRUE(setTargetedTransform(scene.document, camera, standing));
    ASSERT_TRUE(art.updateView(sun, 0.016));
    ASSERT_TRUE(zavovi::World::update(false));
    const Picture moving = pictureOf(art);
    EXPECT_EQ(moving.width, 32);
    EXPECT_EQ(moving.height, 24);
    ASSERT_FALSE(art.updateView(sun, 0.016));
    ASSERT_TRUE(zavovi::World::update(false));
    const Picture settled = pictureOf(art);
    ASSERT_EQ(settled.width, 64);
    ASSERT_EQ(settled.height, 48);
    ASSERT_EQ(settled.bytes.size(), unmoved.bytes.size());
    int differing = 0;
    for (std::size_t i = 0; i < settled.bytes.size(); ++i) {
        differing += std::abs(int(settled.bytes[i]) - int(unmoved.bytes[i])) > 1 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "the settled picture is the one a still camera gives";
    std::set<std::vector<unsigned char>> colours;
    for (std::size_t i = 0; i + 4 <= settled.bytes.size(); i += 4) {
        colours.insert({settled.bytes.begin() + long(i), settled.bytes.begin() + long(i) + 3});
    }
    EXPECT_GT(colours.size(), 3u) << "the picture shows something: sky, ground and the lit quad";
    art.detach(window());
}

// --- The engine's tick ----------------------------------------------------------------------

TEST_F(RenderTargets, TheFrameAfterAMoveShowsTheOverlaysPlacedForTheViewItDraws) {
    // The safe frame stands before the camera the view shows: a quad of an overlay material.
    const entt::entity mesh = scene.mesh({test::quadSection(true, false)});
    const entt::entity shape = scene.definition(mesh, {scene.material(MaterialModel::Overlay)});
    const entt::entity safeFrame = helperEntity<SafeFrameEntity>(scene.document);
    registry().emplace_or_replace<LinkComponent<ObjectDefinitionComponent>>(safeFrame, shape);
    registry().emplace_or_replace<Changed<LinkComponent<ObjectDefinitionComponent>>>(safeFrame);
    const entt::entity camera = cameraAt({0.0f, 2.0f, 10.0f}, {0.0f, 2.0f, 0.0f});
    selectCamera(camera);
    const std::shared_ptr<ArtRenderTarget> art = engine.artRenderTarget();
    ASSERT_TRUE(art);
    const auto placedFrame = [&] {
        return zavovi::toGlm(registry().get<RedComponent>(safeFrame).transform->GetMatrix());
    };
    // Long ticks: the glide to the newly selected camera is over.
    test::tickDrawn(engine, 2.0);
    test::tickDrawn(engine, 2.0);
    ASSERT_TRUE(registry().all_of<RedComponent>(safeFrame));

    const glm::vec3 moved(6.0f, 3.0f, 8.0f);
    ASSERT_TRUE(setTargetedTransform(scene.document, camera, aimed(moved, {0.0f, 2.0f, 0.0f})));
    test::tickDrawn(engine, 0.016);
    ASSERT_EQ(art->cameraState().transform.position(), moved) << "the view took the camera in one tick";
    const glm::mat4 drawn = placedFrame();
    // Placing the overlays again for the view now shown moves nothing: the frame drawn in the
    // tick of the move already had them there.
    zavovi().updateOverlays(art);
    const glm::mat4 forTheView = placedFrame();
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(drawn[column][row], forTheView[column][row], 1e-4f) << column << "," << row;
        }
    }
}

} // namespace
} // namespace quorin::dawn
