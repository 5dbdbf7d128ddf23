/*
 * Exercises the free functions that read and set project-wide values on a document. The settings
 * live on one entity that the first request makes with defaults and later requests find again.
 * Setters store a value, mark the registry as modified and tell the observers, or return false and
 * leave everything as it was. Recorders write the observer calls into a shared log, so the tests
 * can check both what was told and in which order. The last test builds the entity by hand, the
 * way loading does.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/ProjectSettings.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <string>

namespace quorin::dawn {
namespace {

using test::EventLog;
using test::eventsOf;
using test::ListRecorders;
using test::TestDocument;

// Every ProjectSettingsObserver operation with the value it carries: the interface passes no
// entity.
class SettingsRecorder final : public ProjectSettingsObserver {
public:
    SettingsRecorder(Document& document, EventLog& log) : ProjectSettingsObserver(document), m_log(&log) {}
    virtual ~SettingsRecorder() = default;

    void projectNameChanged(const std::string& name) override {
        m_log->push_back("projectNameChanged " + name);
    }
    void atlasChanged(const std::filesystem::path& path) override {
        m_log->push_back("atlasChanged " + path.string());
    }
    void hdriChanged(const std::filesystem::path& path) override {
        m_log->push_back("hdriChanged " + path.string());
    }
    void geoCoordsChanged(const GeoCoords& coords) override {
        // std::to_string prints six decimals, which is why the expected log shows -33.8688 as
        // -33.868800.
        m_log->push_back("geoCoordsChanged " + std::to_string(coords.latitude) + " " +
                         std::to_string(coords.longitude));
    }
    void timezoneChanged(double hours) override {
        m_log->push_back("timezoneChanged " + std::to_string(hours));
    }
    void northAngleChanged(double degrees) override {
        m_log->push_back("northAngleChanged " + std::to_string(degrees));
    }

private:
    // Borrowed, so the log has to outlive the recorder.
    EventLog* m_log;
};

TEST(ProjectSettings, TheFirstRequestOnAnEmptyRegistryMakesTheSettingsWithTheirDefaults) {
    TestDocument document;
    EventLog log;
    // Attached while the registry is still empty, so that anything announced during the making of
    // the settings would reach the log.
    ListRecorders recorders{document, log};

    // This read is the first request and makes the entity; the reads below find it.
    EXPECT_EQ(projectName(document), "My Project");

    const GeoCoords& place = projectGeoCoords(document);
    EXPECT_EQ(place.latitude, 48.85837);
    EXPECT_EQ(place.longitude, 2.294481);
    EXPECT_EQ(projectTimezone(document), 1.0);
    EXPECT_EQ(projectNorthAngle(document), 0.0);
    EXPECT_TRUE(projectAtlas(document).empty());
    EXPECT_TRUE(projectHdri(document).empty());

    const Registry& registry = document.registry();
    const entt::entity entity = projectSettingsEntity(document);
    EXPECT_EQ(registry.storage<ProjectSettingsComponent>().size(), 1u);
    EXPECT_EQ(archetypeType(registry, entity), Archetype::Type::ProjectSettings);
    EXPECT_EQ(archetypeLevel(document, entity), ArchetypeLevel::Public);
    // Not an asset: no address, thumbnail or use count.
    EXPECT_FALSE((registry.any_of<Uri, TimedThumbnailImpl, Counter, AssetComponent>(entity)));
    // The settings are never announced as an added entity, and an empty atlas or HDRI is not told.
    EXPECT_TRUE(eventsOf(log, "added").empty());
    EXPECT_TRUE(eventsOf(log, "ProjectSettingsObserver").empty());
}

TEST(ProjectSettings, EveryFunctionFindsTheSameEntityOnceItExists) {
    TestDocument document;
    const entt::entity first = projectSettingsEntity(document);

    EXPECT_EQ(projectSettingsEntity(document), first);
    // A setter between the two lookups must work on the existing entity and not make a second one.
    EXPECT_TRUE(setProjectTimezone(document, 3.0));
    EXPECT_EQ(projectSettingsEntity(document), first);
    EXPECT_EQ(document.registry().storage<ProjectSettingsComponent>().size(), 1u);
}

TEST(ProjectSettings, ClearingTheRegistryLetsTheNextRequestMakeFreshSettings) {
    TestDocument document;
    ASSERT_TRUE(setProjectName(document, "Villa"));
    // Destroys the settings entity along with its name. The default name below shows that new
    // settings were made and that no reference to the old entity is still in use.
    document.registry().clear();

    EXPECT_EQ(projectName(document), "My Project");
    EXPECT_EQ(document.registry().storage<ProjectSettingsComponent>().size(), 1u);
}

class ProjectSettingsTest : public ::testing::Test {
protected:
    ProjectSettingsTest() {
        // Made before the recorders, so that the log holds only what the tests do.
        static_cast<void>(projectSettingsEntity(document));
        // Cleared so that isModified() answers for the test's own edits, and so that the first
        // edit is seen to turn the flag on.
        document.registry().clearModified();
    }

    Registry& registry() { return document.registry(); }
    entt::entity settings() { return projectSettingsEntity(document); }

    // The document and the log precede the two recorders, which are built from both and must be
    // destroyed before them.
    TestDocument document;
    EventLog log;
    SettingsRecorder recorder{document, log};
    test::DocumentRecorder modified{document, log};
};

TEST_F(ProjectSettingsTest, SettersStoreTheValueAndTellTheObserversOnlyTheValue) {
    ASSERT_TRUE(setProjectName(document, "Villa"));
    ASSERT_TRUE(setProjectAtlas(document, "maps/atlas.png"));
    ASSERT_TRUE(setProjectGeoCoords(document, GeoCoords{-33.8688, 151.2093}));
    ASSERT_TRUE(setProjectTimezone(document, 10.0));
    ASSERT_TRUE(setProjectNorthAngle(document, -12.5));

    // The modified flag changes only with the first edit, so its event appears once, after the
    // name has been told. The four later edits find the flag already set.
    EXPECT_EQ(log, (EventLog{"projectNameChanged Villa", "DocumentObserver.modifiedChanged",
                             "atlasChanged maps/atlas.png", "geoCoordsChanged -33.868800 151.209300",
                             "timezoneChanged 10.000000", "northAngleChanged -12.500000"}));
    EXPECT_EQ(projectName(document), "Villa");
    EXPECT_EQ(projectAtlas(document), "maps/atlas.png");
    EXPECT_EQ(projectGeoCoords(document).latitude, -33.8688);
    EXPECT_EQ(projectGeoCoords(document).longitude, 151.2093);
    EXPECT_EQ(projectTimezone(document), 10.0);
    EXPECT_EQ(projectNorthAngle(document), -12.5);
    EXPECT_TRUE(registry().isModified());
}

// The project name is stored as the name of the settings entity, yet a change reaches only the
// project settings observers. Code that listens for entity renames hears nothing of it.
TEST_F(ProjectSettingsTest, RenamingTheProjectIsNotAnEntityRename) {
    test::OpsRecorder<ArchetypeObserver> entities{document, "ArchetypeObserver", log};

    ASSERT_TRUE(setProjectName(document, "Villa"));

    EXPECT_TRUE(eventsOf(log, "ArchetypeObserver").empty());
    EXPECT_EQ(archetypeName(document, settings()), "Villa");
}

struct UnchangedCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // document as an argument.
    bool (*set)(Document&);
};

void PrintTo(const UnchangedCase& unchanged, std::ostream* out) {
    *out << unchanged.name;
}

// Takes the parameter interface alone, because TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class ProjectSettingUnchanged : public ProjectSettingsTest,
                                public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(ProjectSettingUnchanged, IsRefusedWithoutAnyEffect) {
    // Copied before the call, since a reference would show the new values afterwards and the
    // comparison could not fail.
    const LocationComponent before = registry().get<LocationComponent>(settings());

    EXPECT_FALSE(GetParam().set(document));

    // The message is evaluated only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_FALSE(registry().isModified());
    EXPECT_FALSE(registry().all_of<Changed<AtlasComponent>>(settings()));
    const LocationComponent& after = registry().get<LocationComponent>(settings());
    // Matters for the place within the tolerance: the stored coordinates stay exactly as they were
    // and do not drift to the given ones. Many small moves therefore cannot each be dropped and
    // still shift the place.
    EXPECT_EQ(after.coords.latitude, before.coords.latitude);
    EXPECT_EQ(after.coords.longitude, before.coords.longitude);
}

// Each row sets a value that new settings already hold, so the setter has to return false.
INSTANTIATE_TEST_SUITE_P(
    Values, ProjectSettingUnchanged,
    ::testing::Values(UnchangedCase{"SameName",
                                    [](Document& d) {
                                        return setProjectName(d, "My Project");
                                    }},
                      UnchangedCase{"SameEmptyAtlas",
                                    [](Document& d) {
                                        return setProjectAtlas(d, "");
                                    }},
                      // Both coordinates within a thousandth of a degree: the same place.
                      UnchangedCase{"PlaceWithinTolerance",
                                    [](Document& d) {
                                        // Against the default 48.85837, 2.294481 the differences
                                        // are 0.00083 and 0.000581, both below 0.001.
                                        return setProjectGeoCoords(d, GeoCoords{48.8592, 2.2939});
                                    }},
                      UnchangedCase{"SameTimezone",
                                    [](Document& d) {
                                        return setProjectTimezone(d, 1.0);
                                    }},
                      UnchangedCase{"SameNorthAngle",
                                    [](Document& d) {
                                        return setProjectNorthAngle(d, 0.0);
                                    }}),
    [](const ::testing::TestParamInfo<UnchangedCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectSettingsTest, APlaceBeyondTheToleranceOnOneAxisIsAChange) {
    // The latitude is the default and the longitude differs by 0.001119. One axis beyond 0.001 is
    // enough for a change.
    EXPECT_TRUE(setProjectGeoCoords(document, GeoCoords{48.85837, 2.2956}));
    EXPECT_EQ(projectGeoCoords(document).longitude, 2.2956);
}

TEST_F(ProjectSettingsTest, OnlyANewAtlasPathMarksTheAtlasChanged) {
    ASSERT_TRUE(setProjectAtlas(document, "a.png"));
    EXPECT_TRUE(registry().all_of<Changed<AtlasComponent>>(settings()));
    // Removed by hand, so that a marker found after the next call could only come from that call.
    registry().remove<Changed<AtlasComponent>>(settings());

    EXPECT_FALSE(setProjectAtlas(document, "a.png"));
    EXPECT_FALSE(registry().all_of<Changed<AtlasComponent>>(settings()));
}

TEST_F(ProjectSettingsTest, LockedOrSoftDeletedSettingsRefuseEveryEdit) {
    for (const bool softDeleted : {false, true}) {
        SCOPED_TRACE(softDeleted ? "soft-deleted" : "locked");
        // A document of its own for each round, so that the lock from the first does not carry
        // over into the second.
        TestDocument other;
        const entt::entity entity = projectSettingsEntity(other);
        if (softDeleted) {
            // Soft deletion is a component added to the entity, which itself stays in the
            // registry.
            other.registry().emplace<UndeadComponent>(entity);
        } else {
            setLocked(other, entity, true);
        }
        // Preparing the entity may have set the flag, and the check below is about the refused
        // edits alone.
        other.registry().clearModified();

        // All five values differ from the defaults, so the refusals come from the state of the
        // entity and not from equal values.
        EXPECT_FALSE(setProjectName(other, "Villa"));
        EXPECT_FALSE(setProjectAtlas(other, "a.png"));
        EXPECT_FALSE(setProjectGeoCoords(other, GeoCoords{0.0, 0.0}));
        EXPECT_FALSE(setProjectTimezone(other, 5.0));
        EXPECT_FALSE(setProjectNorthAngle(other, 5.0));

        EXPECT_EQ(projectName(other), "My Project");
        EXPECT_EQ(projectTimezone(other), 1.0);
        EXPECT_FALSE(other.registry().isModified());
        // Soft-deleted settings are still the ones that get found. If the lookup passed over them,
        // the calls above would have made a second entity.
        EXPECT_EQ(other.registry().storage<ProjectSettingsComponent>().size(), 1u);
    }
}

TEST(ProjectSettings, CompletedSettingsTellTheirHdriRatherThanTheirAtlas) {
    TestDocument document;
    EventLog log;
    // Attached before any component is added, so the log covers the whole build-up.
    SettingsRecorder recorder{document, log};
    Registry& registry = document.registry();
    // Settings as a loaded project brings them: the components first, ArchetypeComponent last.
    const entt::entity entity = registry.create();
    registry.emplace<AtlasComponent>(entity, AtlasComponent{"atlas.png"});
    registry.emplace<HdriComponent>(entity, HdriComponent{"sky.hdr"});
    registry.emplace<LocationComponent>(entity);
    registry.emplace<ProjectSettingsComponent>(entity);
    // The announcement comes with this call, after the components are in place. Finishing earlier
    // would leave no HDRI to tell.
    finishArchetype(document, entity, "Loaded", ArchetypeLevel::Public);

    // The lookup adopts the entity built here and does not make one with defaults.
    EXPECT_EQ(projectSettingsEntity(document), entity);
    EXPECT_EQ(projectHdri(document), "sky.hdr");
    EXPECT_EQ(projectName(document), "Loaded");
    // A single line: neither the atlas nor the name "Loaded" is told, although both are set.
    EXPECT_EQ(log, (EventLog{"hdriChanged sky.hdr"}));
}

} // namespace
} // namespace quorin::dawn
