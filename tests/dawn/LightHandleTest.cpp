/*
 * Checks the two light handles: LightDefinition, which edits colour, intensity, cone and type, and
 * LightInstance, which places and aims a light. Calls go through a handle into the document, and
 * results are read back through the same handle, with the history counting the undo steps. A
 * definition's type follows from its cone angle, and choosing a type writes an angle in turn. An
 * instance's target follows from its position, rotation and target distance, so aiming it means
 * editing the latter two.
 */
#include "support/History.h"
#include "support/TestDocument.h"

#include "api/LightDefinition.h"
#include "api/LightInstance.h"
#include "document/Archetypes.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::History;
using test::TestDocument;

// Compares the length of the difference, so the tolerance covers the three components together:
// being off by 0.0001 in both x and y gives about 0.00014 and fails at the default.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(glm::length(actual - expected), 0.0f, tolerance)
        << actual.x << " " << actual.y << " " << actual.z << " instead of " << expected.x << " " << expected.y
        << " " << expected.z;
}

// Keeps the names of the calls in order of arrival and drops their values, so a test can check
// which call came first.
class LightTypeRecorder final : public LightDefinitionObserver {
public:
    explicit LightTypeRecorder(Document& document) : LightDefinitionObserver(document) {}
    virtual ~LightTypeRecorder() = default;

    void lightTypeChanged(entt::entity, LightType) override { heard.push_back("type"); }
    void angleChanged(entt::entity, float) override { heard.push_back("angle"); }

    std::vector<std::string> heard;
};

// The light is made in the document after the history exists, so both must be declared before it.
// Making it leaves no step, as the tests count from zero.
class LightDefinitionHandle : public ::testing::Test {
protected:
    TestDocument document;
    History history{document};
    LightDefinition light{createLightDefinition(document, ArchetypeLevel::Public), &document};
};

TEST_F(LightDefinitionHandle, ReadsAndEditsEachFieldUndoably) {
    EXPECT_TRUE(light.isEnabled());
    EXPECT_EQ(light.color(), glm::vec3(1.0f));
    EXPECT_FLOAT_EQ(light.intensity(), 5.0f);
    EXPECT_FLOAT_EQ(light.angle(), 50.0f);
    EXPECT_FLOAT_EQ(light.falloff(), 0.0f);

    EXPECT_TRUE(light.setEnabled(false));
    history.wait();
    EXPECT_TRUE(light.setColor({1.0f, 0.5f, 0.0f}));
    history.wait();
    EXPECT_TRUE(light.setIntensity(12.0f));
    history.wait();
    EXPECT_TRUE(light.setFalloff(0.25f));
    history.wait();
    // Repeating the current values is refused and adds no step, so the count stays at the four
    // edits above.
    EXPECT_FALSE(light.setColor({1.0f, 0.5f, 0.0f}));
    EXPECT_FALSE(light.setIntensity(12.0f));
    EXPECT_EQ(history.size(), 4u);

    for (int step = 0; step < 4; ++step) {
        history.undo();
    }
    EXPECT_TRUE(light.isEnabled());
    EXPECT_EQ(light.color(), glm::vec3(1.0f));
    EXPECT_FLOAT_EQ(light.intensity(), 5.0f);
    EXPECT_FLOAT_EQ(light.falloff(), 0.0f);
}

TEST_F(LightDefinitionHandle, IsAPointLightAboveA350DegreeCone) {
    struct Case {
        float angle;
        LightType type;
    };
    // The limit itself still belongs to the spot: 350 gives Spot and 350.01 gives Point.
    for (const Case& cone : {Case{50.0f, LightType::Spot}, Case{350.0f, LightType::Spot},
                             Case{350.01f, LightType::Point}, Case{360.0f, LightType::Point}}) {
        history.wait();
        // The result is ignored on purpose: the first row sets 50, which the light already has,
        // and only the type matters here.
        light.setAngle(cone.angle);
        EXPECT_EQ(light.type(), cone.type) << cone.angle;
    }
}

TEST_F(LightDefinitionHandle, ChoosingATypeWritesItsConeAndUndoAppliesTheOldType) {
    ASSERT_TRUE(light.setAngle(30.0f));
    history.wait();
    // Created after the first angle edit, so it hears just the calls that follow from choosing a
    // type.
    LightTypeRecorder recorder(document);

    EXPECT_TRUE(light.setType(LightType::Point));
    EXPECT_FLOAT_EQ(light.angle(), 360.0f);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"type", "angle"}));

    history.undo();
    EXPECT_EQ(light.type(), LightType::Spot);
    // The angle comes back as 50, not the 30 set before. The undo chooses the type Spot again,
    // which writes the spot's standard cone, so a custom angle is lost.
    EXPECT_FLOAT_EQ(light.angle(), 50.0f);

    history.wait();
    ASSERT_TRUE(light.setAngle(120.0f));
    const std::size_t steps = history.size();
    // A cone of 120 already makes the light a spot, so choosing Spot does nothing: no step, and no
    // reset to 50.
    EXPECT_FALSE(light.setType(LightType::Spot));
    EXPECT_EQ(history.size(), steps);
}

TEST_F(LightDefinitionHandle, AGoneOrForeignOrLockedLightIsNotEdited) {
    const entt::entity gone = createLightDefinition(document, ArchetypeLevel::Public);
    // Set to 9 before the light is destroyed, so that reading 5 below proves the default is
    // returned and not a leftover value.
    ASSERT_TRUE(setLightDefinitionIntensity(document, gone, 9.0f));
    document.registry().destroy(gone);
    for (LightDefinition handle :
         {LightDefinition{gone, &document},
          LightDefinition{document.makeAsset<MaterialComponent>("material"), &document}, LightDefinition{}}) {
        EXPECT_FLOAT_EQ(handle.intensity(), 5.0f);
        EXPECT_EQ(handle.type(), LightType::Spot);
        EXPECT_FALSE(handle.setIntensity(7.0f));
        EXPECT_FALSE(handle.setType(LightType::Point));
        EXPECT_FALSE(handle.setEnabled(false));
    }
    ASSERT_TRUE(setLocked(document, light.entity(), true));
    EXPECT_FALSE(light.setColor({0.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(light.setType(LightType::Point));
    EXPECT_FLOAT_EQ(light.angle(), 50.0f);
    EXPECT_EQ(history.size(), 0u);
}

class LightInstanceHandle : public ::testing::Test {
protected:
    // Places the light with a Direct setter so that no undo step is made. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    LightInstance lightAt(const glm::vec3& position) {
        LightInstance light{createLightInstance(document, ArchetypeLevel::Public), &document};
        EXPECT_TRUE(setInstancePositionDirect(document, light.entity(), position));
        return light;
    }

    TestDocument document;
    History history{document};
};

TEST_F(LightInstanceHandle, AimsAtAPointWithTwoUndoableEdits) {
    LightInstance light = lightAt({0.0f, 0.0f, 10.0f});
    // From z = 10 the origin lies straight along -Z, which is where a light with zero rotation
    // points; the distance becomes 10.
    EXPECT_TRUE(light.setTarget({0.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(light.targetDistance(), 10.0f);
    expectNear(light.rotation(), glm::vec3(0.0f));
    expectNear(light.target(), glm::vec3(0.0f));
    // The rotation was already right: only the distance changed.
    EXPECT_EQ(history.size(), 1u);

    history.wait();
    // The new target is also 10 away, so just the rotation changes, to -90 degrees about Y, and
    // one step is added.
    EXPECT_TRUE(light.setTarget({10.0f, 0.0f, 10.0f}));
    expectNear(light.target(), {10.0f, 0.0f, 10.0f});
    EXPECT_EQ(history.size(), 2u);

    history.wait();
    // The offset is (3, -4, -8), about 9.43 long, so distance and rotation both change and two
    // steps are added.
    EXPECT_TRUE(light.setTarget({3.0f, -4.0f, 2.0f}));
    expectNear(light.target(), {3.0f, -4.0f, 2.0f});
    EXPECT_EQ(history.size(), 4u);

    // The rotation is the later of the two edits, so one undo restores it while the distance is
    // still the new one. The second undo brings back the distance of 10 and with it the old
    // target.
    history.undo();
    expectNear(light.rotation(), {0.0f, -90.0f, 0.0f}, 1e-3f);
    history.undo();
    expectNear(light.target(), {10.0f, 0.0f, 10.0f});
}

TEST_F(LightInstanceHandle, AimsStraightBackAlongZWithAHalfTurn) {
    LightInstance light = lightAt({0.0f, 0.0f, -10.0f});
    // The target lies along +Z, exactly opposite to the direction at rest, where the two
    // directions alone give no axis to turn about. The checks are therefore on target and
    // distance, not on angles.
    EXPECT_TRUE(light.setTarget({0.0f, 0.0f, 0.0f}));
    expectNear(light.target(), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(light.targetDistance(), 10.0f);
}

TEST_F(LightInstanceHandle, CannotAimAtItselfNorWhenLocked) {
    LightInstance light = lightAt({1.0f, 2.0f, 3.0f});
    // A target at the light's own position gives no direction, so the call is refused and the
    // distance keeps its starting value of 1.
    EXPECT_FALSE(light.setTarget({1.0f, 2.0f, 3.0f}));
    ASSERT_TRUE(setLocked(document, light.entity(), true));
    EXPECT_FALSE(light.setTarget({0.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(light.targetDistance(), 1.0f);
    EXPECT_EQ(history.size(), 0u);
}

TEST_F(LightInstanceHandle, NamesItsDefinitionOnlyWhenItIsALightDefinition) {
    LightInstance light = lightAt({1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(light.definition().has_value());
    const entt::entity definition = createLightDefinition(document, ArchetypeLevel::Public);
    ASSERT_TRUE(setLightInstanceDefinition(document, light.entity(), definition));
    ASSERT_TRUE(light.definition().has_value());
    EXPECT_EQ(light.definition()->entity(), definition);

    // The instance still links to the destroyed entity; the handle must notice that and answer
    // with nothing instead of a dead definition.
    document.registry().destroy(definition);
    EXPECT_FALSE(light.definition().has_value());
    EXPECT_FALSE(LightInstance{}.definition().has_value());
}

} // namespace
} // namespace quorin::dawn
