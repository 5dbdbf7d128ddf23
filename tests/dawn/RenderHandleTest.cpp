#include "support/History.h"
#include "support/TestDocument.h"

#include "api/Render.h"
#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/Duplicate.h"
#include "document/Environment.h"
#include "document/Render.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::History;
using test::TestDocument;

class RenderFieldRecorder final : public RenderObserver {
public:
    explicit RenderFieldRecorder(Document& document) : RenderObserver(document) {}
    virtual ~RenderFieldRecorder() = default;

    void cameraChanged(entt::entity, entt::entity) override { heard.push_back("camera"); }
    void environmentChanged(entt::entity, entt::entity) override { heard.push_back("environment"); }
    void visibilityConfigChanged(entt::entity, entt::entity) override { heard.push_back("visibilityConfig"); }
    void typeChanged(entt::entity, RenderType) override { heard.push_back("type"); }
    void heightChanged(entt::entity, std::uint32_t) override { heard.push_back("height"); }
    void widthChanged(entt::entity, std::uint32_t) override { heard.push_back("width"); }
    void outputPathChanged(entt::entity, const std::filesystem::path&) override {
        heard.push_back("outputPath");
    }
    void raytracedChanged(entt::entity, bool) override { heard.push_back("raytraced"); }
    void qivonChanged(entt::entity, bool) override { heard.push_back("qivon"); }

    std::vector<std::string> heard;
};

class RenderHandle : public ::testing::Test {
protected:
    TestDocument document;
    History history{document};
    Render render{createRender(document, ArchetypeLevel::Public), &document};
    const entt::entity camera = createCamera(document, ArchetypeLevel::Public);
    const entt::entity environment = createEnvironment(document, ArchetypeLevel::Public);
    const entt::entity config = createVisibilityConfig(document, ArchetypeLevel::Public);
};

TEST_F(RenderHandle, ANewRenderReadsItsDefaults) {
    const std::string& name = render.name();
    ASSERT_EQ(name.size(), 10u);
    EXPECT_EQ(name.substr(0, 7), "Render-");
    EXPECT_EQ(name.find_first_not_of("abcdef0123456789", 7), std::string::npos);
    EXPECT_EQ(render.type(), RenderType::Perspective);
    EXPECT_EQ(render.height(), 1080u);
    EXPECT_TRUE(render.outputPath().empty());
    EXPECT_EQ(render.camera(), entt::entity{entt::null});
    EXPECT_EQ(render.environment(), entt::entity{entt::null});
    EXPECT_EQ(render.visibilityConfig(), entt::entity{entt::null});
    EXPECT_FALSE(render.isRaytraced());
    EXPECT_FALSE(render.isQivon());
}

// One row per property: a change through the handle, a check of the changed value and the
// notification it gives.
struct PropertyCase {
    const char* name;
    std::function<bool(Render&)> change;
    std::function<bool(const Render&)> changed;
    const char* heard;
};

TEST_F(RenderHandle, EachPropertyIsOneUndoableEditThatTellsTheObservers) {
    const entt::entity cam = camera;
    const entt::entity env = environment;
    const entt::entity cfg = config;
    const PropertyCase cases[] = {
        {"camera", [&](Render& r) { return r.setCamera(cam); },
         [&](const Render& r) { return r.camera() == cam; }, "camera"},
        {"environment", [&](Render& r) { return r.setEnvironment(env); },
         [&](const Render& r) { return r.environment() == env; }, "environment"},
        {"visibility", [&](Render& r) { return r.setVisibilityConfig(cfg); },
         [&](const Render& r) { return r.visibilityConfig() == cfg; }, "visibilityConfig"},
        {"type", [](Render& r) { return r.setType(RenderType::Panorama); },
         [](const Render& r) { return r.type() == RenderType::Panorama; }, "type"},
        {"height", [](Render& r) { return r.setHeight(720); },
         [](const Render& r) { return r.height() == 720u; }, "height"},
        {"path", [](Render& r) { return r.setOutputPath("out/shot.png"); },
         [](const Render& r) { return r.outputPath() == "out/shot.png"; }, "outputPath"},
        {"raytraced", [](Render& r) { return r.setRaytraced(true); },
         [](const Render& r) { return r.isRaytraced(); }, "raytraced"},
        {"qivon", [](Render& r) { return r.setQivon(true); }, [](const Render& r) { return r.isQivon(); },
         "qivon"},
    };
    for (const PropertyCase& property : cases) {
        SCOPED_TRACE(property.name);
        Render fresh{createRender(document, ArchetypeLevel::Public), &document};
        RenderFieldRecorder recorder(document);
        history.wait();
        const std::size_t steps = history.size();
        document.registry().clearModified();

        EXPECT_TRUE(property.change(fresh));
        EXPECT_TRUE(property.changed(fresh));
        EXPECT_EQ(recorder.heard, std::vector<std::string>{property.heard});
        EXPECT_TRUE(document.registry().isModified());
        history.wait();
        EXPECT_FALSE(property.change(fresh));
        EXPECT_EQ(history.size(), steps + 1);

        history.undo();
        EXPECT_FALSE(property.changed(fresh));
        history.redo();
        EXPECT_TRUE(property.changed(fresh));
    }
}

TEST_F(RenderHandle, ALinkTakesNullOrALiveEntityOfItsKindOnly) {
    ASSERT_TRUE(render.setCamera(camera));
    const entt::entity gone = createCamera(document, ArchetypeLevel::Public);
    document.registry().destroy(gone);
    history.wait();

    EXPECT_FALSE(render.setCamera(gone));
    EXPECT_FALSE(render.setCamera(environment));
    EXPECT_FALSE(render.setEnvironment(camera));
    EXPECT_FALSE(render.setVisibilityConfig(environment));
    EXPECT_EQ(render.camera(), camera);
    EXPECT_EQ(history.size(), 1u);

    EXPECT_TRUE(render.setCamera(entt::null));
    EXPECT_EQ(render.camera(), entt::entity{entt::null});
}

TEST_F(RenderHandle, ALinkCountsAsAUseOfItsTarget) {
    ASSERT_EQ(useCount(document, camera), 0u);
    ASSERT_TRUE(render.setCamera(camera));
    EXPECT_EQ(useCount(document, camera), 1u);
    history.undo();
    EXPECT_EQ(useCount(document, camera), 0u);
}

TEST_F(RenderHandle, ALockedOrSoftDeletedRenderIsNotChangedNotEvenItsFlags) {
    ASSERT_TRUE(setLocked(document, render.entity(), true));
    EXPECT_FALSE(render.setHeight(100));
    EXPECT_FALSE(render.setRaytraced(true));
    EXPECT_FALSE(render.setQivon(true));
    EXPECT_EQ(history.size(), 0u);

    Render undead{createRender(document, ArchetypeLevel::Public), &document};
    document.registry().emplace<UndeadComponent>(undead.entity());
    EXPECT_FALSE(undead.setRaytraced(true));
    EXPECT_FALSE(undead.isRaytraced());

    history.wait();
    ASSERT_TRUE(render.setLocked(false));
    history.wait();
    EXPECT_TRUE(render.setHeight(100));
    EXPECT_EQ(history.size(), 2u);
}

TEST_F(RenderHandle, ASystemRenderChangesAtOnceWithoutUndo) {
    Render system{createRender(document, ArchetypeLevel::System), &document};
    EXPECT_TRUE(system.setRaytraced(true));
    EXPECT_TRUE(system.setHeight(2160));
    EXPECT_TRUE(system.isRaytraced());
    EXPECT_EQ(system.height(), 2160u);
    EXPECT_EQ(history.size(), 0u);
}

TEST_F(RenderHandle, AHandleOfAGoneOrForeignEntityReadsDefaultsAndEditsNothing) {
    const entt::entity gone = createRender(document, ArchetypeLevel::Public);
    ASSERT_TRUE(Render(gone, &document).setHeight(99));
    document.registry().destroy(gone);
    for (Render handle : {Render{gone, &document}, Render{camera, &document}, Render{}}) {
        EXPECT_EQ(handle.height(), 1080u);
        EXPECT_TRUE(handle.outputPath().empty());
        EXPECT_FALSE(handle.isRaytraced());
        EXPECT_FALSE(handle.setHeight(5));
        EXPECT_FALSE(handle.setRaytraced(true));
        EXPECT_FALSE(handle.setQivon(true));
        EXPECT_FALSE(handle.setCamera(camera));
        EXPECT_FALSE(handle.setOutputPath("x.png"));
    }
    EXPECT_FALSE(document.registry().all_of<RaytracingComponent>(camera));
    EXPECT_EQ(history.size(), 1u);
}

TEST_F(RenderHandle, QuickHeightEditsMergeAndUndoToTheFirstValue) {
    ASSERT_TRUE(render.setHeight(500));
    history.wait(0.3);
    ASSERT_TRUE(render.setHeight(600));
    EXPECT_EQ(history.size(), 1u);
    history.undo();
    EXPECT_EQ(render.height(), 1080u);
}

// A width given with its height is the image's width while the height is the one it gives at the
// render's ratio: 1000 wide at the camera's 16:9 (1.77778) is 562 high, whose own width is 999. A
// height given alone, a camera of another ratio or a panorama take the width the height gives.
TEST_F(RenderHandle, AWidthGivenWithItsHeightIsTheImagesWidthWhileTheRatioGivesThatHeight) {
    // A new camera stands at the program's 16:9 already.
    ASSERT_EQ(cameraRatio(document, camera), 1.77778);
    ASSERT_TRUE(render.setCamera(camera));
    history.wait();
    const std::size_t steps = history.size();
    RenderFieldRecorder recorder(document);

    ASSERT_TRUE(render.setSize(1000, 562));
    EXPECT_EQ(render.width(), 1000u);
    EXPECT_EQ(render.height(), 562u);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"height", "width"}));
    EXPECT_EQ(history.size(), steps + 1) << "both sides are one edit";
    EXPECT_FALSE(render.setSize(1000, 562));

    // The copy keeps the width.
    const entt::entity copy = duplicateRender(document, render.entity(), ArchetypeLevel::Public);
    ASSERT_NE(copy, entt::entity{entt::null});
    EXPECT_EQ(Render(copy, &document).width(), 1000u);

    ASSERT_TRUE(setCameraRatio(document, camera, 1.33333));
    EXPECT_EQ(render.width(), 749u) << "562 at 4:3";
    ASSERT_TRUE(setCameraRatio(document, camera, 1.77778));
    EXPECT_EQ(render.width(), 1000u);
    ASSERT_TRUE(render.setType(RenderType::Panorama));
    EXPECT_EQ(render.width(), 562u);
    ASSERT_TRUE(render.setType(RenderType::Perspective));

    history.wait();
    ASSERT_TRUE(render.setHeight(562));
    EXPECT_EQ(render.width(), 999u) << "a height alone: its width follows";
    history.undo();
    EXPECT_EQ(render.width(), 1000u);
    EXPECT_EQ(render.height(), 562u);
}

} // namespace
} // namespace quorin::dawn
