// The six auxiliary cameras follow the scene: whenever something moves, each steps onto its face
// of the box around the origin, the scene and the cameras, 5 units out, without marking a clean
// document modified.

#include "support/ManagerScene.h"

#include "render/ZavoviManager.h"
#include "render/zavovi/REDsdk.h"
#include "render/zavovi/World.h"

#include "document/Auxiliary.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/EntityEnums.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/components/SceneComponents.h"

#include "foundation/task/TaskList.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace quorin::dawn {
namespace {

// Where each auxiliary camera stands, in the order of the AuxiliaryCamera values.
using Placement = std::array<glm::vec3, 6>;

class AuxiliaryCameraFit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(zavovi::ResourceManager::instance(), nullptr);
        zavovi::World::setupEarthSystem();
        manager.emplace(scene.document, tasks);
        ASSERT_TRUE(manager->initialize());
        // The auxiliary view exists before the test starts, as in every document.
        ASSERT_NE(auxiliaryEntity(scene.document), entt::entity(entt::null));
        before = placement();
    }

    Registry& registry() { return scene.document.registry(); }
    void tick() { manager->update(nullptr, nullptr); }

    Placement placement() {
        Placement positions;
        for (std::uint32_t view = 0; view < positions.size(); ++view) {
            const entt::entity camera = auxiliaryCamera(scene.document, AuxiliaryCamera(view));
            positions[view] = targetedTransformPosition(scene.document, camera);
        }
        return positions;
    }

    float targetDistance(AuxiliaryCamera view) {
        return targetedTransformOf(scene.document, auxiliaryCamera(scene.document, view)).targetDistance();
    }

    // A unit quad in the plane z = 0 placed at `position`.
    entt::entity quadAt(const glm::vec3& position) {
        const entt::entity mesh = scene.mesh({test::quadSection(true, true)});
        if (!registry().all_of<MeshDataComponent>(mesh)) {
            registry().emplace<MeshDataComponent>(mesh);
        }
        BoundingBox3& bounds = registry().get<MeshDataComponent>(mesh).boundingBox;
        bounds.min = {0.0f, 0.0f, 0.0f};
        bounds.max = {1.0f, 1.0f, 0.0f};
        const entt::entity definition = scene.definition(mesh, {scene.material(MaterialModel::Realistic)});
        const entt::entity instance = addObjectInstance(scene.document, ArchetypeLevel::Public, entt::null);
        EXPECT_TRUE(editObjectInstanceDefinition(scene.document, instance, definition));
        EXPECT_TRUE(setInstancePositionDirect(scene.document, instance, position));
        return instance;
    }

    // The placement expected for a box: each camera keeps the coordinates off its axis.
    Placement expectedFor(const glm::vec3& min, const glm::vec3& max) const {
        Placement expected = before;
        expected[std::size_t(AuxiliaryCamera::Front)].x = max.x;
        expected[std::size_t(AuxiliaryCamera::Back)].x = min.x;
        expected[std::size_t(AuxiliaryCamera::Left)].z = min.z;
        expected[std::size_t(AuxiliaryCamera::Right)].z = max.z;
        expected[std::size_t(AuxiliaryCamera::Top)].y = max.y;
        expected[std::size_t(AuxiliaryCamera::Bottom)].y = min.y;
        return expected;
    }

    void expectPlacement(const Placement& expected) {
        const Placement actual = placement();
        for (std::size_t view = 0; view < actual.size(); ++view) {
            SCOPED_TRACE(view);
            EXPECT_NEAR(actual[view].x, expected[view].x, 1e-4f);
            EXPECT_NEAR(actual[view].y, expected[view].y, 1e-4f);
            EXPECT_NEAR(actual[view].z, expected[view].z, 1e-4f);
        }
    }

    test::ManagerScene scene;
    foundation::TaskList tasks;
    std::optional<ZavoviManager> manager;
    Placement before{};
};

TEST_F(AuxiliaryCameraFit, MovingAnObjectStepsTheCamerasBackToTheScenePlusFive) {
    std::array<float, 6> distances{};
    for (std::uint32_t view = 0; view < distances.size(); ++view) {
        distances[view] = targetDistance(AuxiliaryCamera(view));
    }
    quadAt({10.0f, 2.0f, -7.0f});
    tick();
    // The quad spans x 10..11, y 2..3 at z -7; with the origin, x 0..11, y 0..3, z -7..0.
    expectPlacement(expectedFor({-5.0f, -5.0f, -12.0f}, {16.0f, 8.0f, 5.0f}));
    for (std::uint32_t view = 0; view < distances.size(); ++view) {
        EXPECT_FLOAT_EQ(targetDistance(AuxiliaryCamera(view)), distances[view]) << view;
    }
}

TEST_F(AuxiliaryCameraFit, DocumentCamerasWidenTheBox) {
    const entt::entity camera = createCamera(scene.document, ArchetypeLevel::Public);
    ASSERT_TRUE(moveTargetedTransform(scene.document, camera, {-3.0f, 20.0f, 1.0f}));
    quadAt({1.0f, 1.0f, 1.0f});
    tick();
    // Origin, the quad (x 1..2, y 1..2, z 1) and the camera: x -3..2, y 0..20, z 0..1.
    expectPlacement(expectedFor({-8.0f, -5.0f, -5.0f}, {7.0f, 25.0f, 6.0f}));
}

TEST_F(AuxiliaryCameraFit, AnEmptySceneKeepsTheCamerasFiveFromTheOrigin) {
    const entt::entity far = quadAt({100.0f, 100.0f, 100.0f});
    tick();
    // The only object goes to the bin while moving: nothing of the scene is left.
    ASSERT_TRUE(setInstancePositionDirect(scene.document, far, {200.0f, 0.0f, 0.0f}));
    scene.softDelete(far);
    tick();
    expectPlacement(expectedFor(glm::vec3(-5.0f), glm::vec3(5.0f)));
}

TEST_F(AuxiliaryCameraFit, NothingMovedLeavesTheCamerasAlone) {
    tick();
    expectPlacement(before);
}

TEST_F(AuxiliaryCameraFit, ACleanDocumentStaysCleanAndAModifiedOneStaysModified) {
    const entt::entity quad = quadAt({0.5f, 0.0f, 0.0f});
    tick();
    registry().clearModified();

    // The move arrives as a change marker with the document clean (an undo, a reload).
    ASSERT_TRUE(setInstancePositionDirect(scene.document, quad, {30.0f, 0.0f, 0.0f}));
    registry().clearModified();
    tick();
    EXPECT_NEAR(placement()[std::size_t(AuxiliaryCamera::Front)].x, 36.0f, 1e-4f) << "the cameras moved";
    EXPECT_FALSE(registry().isModified());
    EXPECT_EQ(scene.document.modifiedFlags(), 0u);

    ASSERT_TRUE(setInstancePositionDirect(scene.document, quad, {40.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(registry().isModified());
    tick();
    EXPECT_NEAR(placement()[std::size_t(AuxiliaryCamera::Front)].x, 46.0f, 1e-4f);
    EXPECT_TRUE(registry().isModified()) << "the user's own edit still counts";
}

} // namespace
} // namespace quorin::dawn
