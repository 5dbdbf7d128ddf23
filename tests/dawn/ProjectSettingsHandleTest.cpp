/*
 * Drives project settings through the handle class, whose setters report whether anything changed
 * and leave an undoable step when it did. The fixture binds a handle to the document's settings
 * entity and a history to the same document. Further tests use a handle with a null entity and one
 * with no document at all.
 */
#include "support/History.h"
#include "support/TestDocument.h"

#include "api/ProjectSettings.h"
#include "document/Archetypes.h"
#include "document/ProjectSettings.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

namespace quorin::dawn {
namespace {

using test::History;
using test::TestDocument;

class ProjectSettingsHandle : public ::testing::Test {
protected:
    // The document comes first because both members below are built from it.
    TestDocument document;
    History history{document};
    ProjectSettings settings{projectSettingsEntity(document), &document};
};

TEST_F(ProjectSettingsHandle, APlaceWithinTheToleranceIsNoChange) {
    // A copy, so it keeps the original place while the edits below change the stored one.
    const GeoCoords stored = settings.geoCoords();
    // A shift of 0.0005 degrees on both axes is the same place; 0.002 is a new one.
    EXPECT_FALSE(settings.setGeoCoords({stored.latitude + 0.0005, stored.longitude - 0.0005}));
    EXPECT_EQ(history.size(), 0u);
    EXPECT_TRUE(settings.setGeoCoords({stored.latitude + 0.002, stored.longitude + 0.002}));
    EXPECT_EQ(history.size(), 1u);
    EXPECT_DOUBLE_EQ(settings.geoCoords().latitude, stored.latitude + 0.002);
    history.undo();
    EXPECT_DOUBLE_EQ(settings.geoCoords().latitude, stored.latitude);
}

TEST_F(ProjectSettingsHandle, EachValueIsOneUndoableEditOrNothingWhenEqual) {
    ASSERT_TRUE(settings.setName("Villa"));
    // The waits keep neighbouring edits apart, so that the two renames count as separate steps.
    history.wait();
    EXPECT_FALSE(settings.setName("Villa"));
    EXPECT_TRUE(settings.setName("villa"));
    history.wait();
    EXPECT_TRUE(settings.setTimezone(-5.0));
    history.wait();
    EXPECT_TRUE(settings.setNorthAngle(12.5));
    history.wait();
    EXPECT_TRUE(settings.setAtlas("maps/atlas.bin"));
    history.wait();
    EXPECT_FALSE(settings.setAtlas("maps/atlas.bin"));
    // Seven calls, of which the two that repeat a stored value leave no step. Names are compared
    // with case, so "villa" after "Villa" counts.
    EXPECT_EQ(history.size(), 5u);
    EXPECT_EQ(settings.name(), "villa");
    EXPECT_DOUBLE_EQ(settings.timezone(), -5.0);
    EXPECT_EQ(settings.atlas(), "maps/atlas.bin");

    // The steps come off in reverse: atlas and north angle, then timezone and second rename. The
    // first rename stays applied.
    history.undo();
    history.undo();
    EXPECT_DOUBLE_EQ(settings.northAngle(), 0.0);
    EXPECT_TRUE(settings.atlas().empty());
    history.undo();
    history.undo();
    EXPECT_DOUBLE_EQ(settings.timezone(), 1.0);
    EXPECT_EQ(settings.name(), "Villa");
}

TEST_F(ProjectSettingsHandle, EditsAreUndoableWhateverEntityTheHandleNames) {
    // The edit reaches the settings through the document pointer; the null entity plays no part.
    ProjectSettings elsewhere{entt::null, &document};
    EXPECT_TRUE(elsewhere.setNorthAngle(30.0));
    EXPECT_DOUBLE_EQ(settings.northAngle(), 30.0);
    EXPECT_EQ(history.size(), 1u);
}

TEST_F(ProjectSettingsHandle, TheGroundIsMadeOnceOnFirstUse) {
    ASSERT_TRUE(document.registry().storage<GroundComponent>().empty());
    const std::optional<Ground> first = settings.ground();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->name(), "Ground");
    EXPECT_EQ(first->type(), Archetype::Type::Ground);
    // Making the ground on demand is not an undoable step.
    EXPECT_EQ(history.size(), 0u);

    const std::optional<Ground> second = settings.ground();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(*second == *first);
    EXPECT_EQ(document.registry().storage<GroundComponent>().size(), 1u);
}

// Without a document the getters fall back on defaults, though the name is empty and not "My
// Project". Setters return false, and no ground can be made.
TEST(ProjectSettingsWithoutDocument, ReadsANewProjectAndChangesNothing) {
    ProjectSettings settings;
    EXPECT_TRUE(settings.name().empty());
    EXPECT_DOUBLE_EQ(settings.timezone(), 1.0);
    EXPECT_DOUBLE_EQ(settings.geoCoords().latitude, 48.85837);
    EXPECT_FALSE(settings.setName("x"));
    EXPECT_FALSE(settings.setNorthAngle(3.0));
    EXPECT_FALSE(settings.ground().has_value());
}

} // namespace
} // namespace quorin::dawn
