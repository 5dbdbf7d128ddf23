/*
 * Checks the list of hidden entities that a visibility configuration stores, edited through the
 * handle or the free functions. The tests read it in two ways: as stored, and expanded into the
 * live scene items it hides, descendants included. The fixture gives each test a fresh document,
 * one public configuration and a recorder that hears its changes. Edits are judged by their return
 * value, the stored list, the notifications and the marks left in the registry.
 */
#include "support/History.h"
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "api/VisibilityConfig.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Registry.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::entityText;
using test::EventLog;
using test::TestDocument;
using Entities = std::vector<entt::entity>;

// Keeps each notification with its own copy of the list, since the reference passed in need not
// outlive the call.
class HiddenRecorder final : public VisibilityConfigObserver {
public:
    explicit HiddenRecorder(Document& document) : VisibilityConfigObserver(document) {}
    virtual ~HiddenRecorder() = default;

    void hiddenEntitiesChanged(entt::entity entity, const Entities& hidden) override {
        told.push_back({entity, hidden});
    }

    struct Told {
        entt::entity entity;
        Entities hidden;
    };
    std::vector<Told> told;
};

class VisibilityConfigTest : public ::testing::Test {
protected:
    VisibilityConfigTest() : config(createVisibilityConfig(document, ArchetypeLevel::Public)) {
        // Clearing the flag after the set-up lets a test tell its own edits from the creation of
        // the configuration.
        registry().clearModified();
    }

    Registry& registry() { return document.registry(); }

    // Declared first because the configuration and the recorder are built from it; it is also
    // destroyed last, after the recorder that was given it.
    TestDocument document;
    entt::entity config;
    HiddenRecorder recorder{document};
};

TEST_F(VisibilityConfigTest, TheHandleChangesTheListAsOneUndoableEdit) {
    test::History history(document);
    const entt::entity a = document.makeObjectInstance("a");
    const entt::entity b = document.makeObjectInstance("b");
    VisibilityConfig handle(config, &document);
    EXPECT_FALSE(handle.setHiddenEntities({})) << "the same (empty) list";
    EXPECT_EQ(history.size(), 0U);
    ASSERT_TRUE(handle.setHiddenEntities({a, b}));
    EXPECT_EQ(handle.hiddenEntities(), (Entities{a, b}));
    // The history was still empty after the two instances were made and the first edit refused, so
    // this one entry is the list edit.
    EXPECT_EQ(history.size(), 1U);
    history.undo();
    EXPECT_TRUE(handle.hiddenEntities().empty());

    // A handle of another kind of entity, or of one that is gone, reads nothing and edits nothing.
    VisibilityConfig notAConfig(a, &document);
    EXPECT_TRUE(notAConfig.hiddenEntities().empty());
    EXPECT_FALSE(notAConfig.setHiddenEntities({b}));
    // The handle keeps the id after its entity is gone, so it cannot rely on a check made when it
    // was created.
    registry().destroy(config);
    EXPECT_TRUE(handle.hiddenEntities().empty());
    EXPECT_FALSE(handle.setHiddenEntities({a}));
}

TEST_F(VisibilityConfigTest, ANewConfigurationHidesNothing) {
    EXPECT_TRUE(visibilityConfigHiddenList(document, config).empty());
    EXPECT_TRUE(visibilityConfigHiddenEntities(document, config).empty());
    // The prefix takes 17 characters, which leaves three for the suffix that completes the 20.
    EXPECT_EQ(archetypeName(document, config).substr(0, 17), "VisibilityConfig-");
    EXPECT_EQ(archetypeName(document, config).size(), 20u);
    EXPECT_EQ(archetypeType(registry(), config), Archetype::Type::VisibilityConfig);
}

TEST_F(VisibilityConfigTest, SettingTheListStoresItTellsItAndMarksItChanged) {
    const entt::entity a = document.makeObjectInstance("a");
    const entt::entity b = document.makeObjectInstance("b");

    ASSERT_TRUE(setVisibilityConfigHiddenEntities(document, config, {a, b}));

    EXPECT_EQ(visibilityConfigHiddenList(document, config), (Entities{a, b}));
    ASSERT_EQ(recorder.told.size(), 1u);
    EXPECT_EQ(recorder.told[0].entity, config);
    EXPECT_EQ(recorder.told[0].hidden, (Entities{a, b}));
    // The marker component says which data of which entity changed, apart from the registry-wide
    // modified flag.
    EXPECT_TRUE(registry().all_of<Changed<VisibilityConfigDataComponent>>(config));
    EXPECT_TRUE(registry().isModified());
    // The list keeps no use count of what it names.
    EXPECT_FALSE(registry().all_of<Counter>(a));
}

TEST_F(VisibilityConfigTest, TheSameListIsRefusedButTheSameIdsInAnotherOrderAreAChange) {
    const entt::entity a = document.makeObjectInstance("a");
    const entt::entity b = document.makeObjectInstance("b");
    ASSERT_TRUE(setVisibilityConfigHiddenEntities(document, config, {a, b}));
    // Wipes the traces of the first edit; otherwise the checks below would find its mark and its
    // notification.
    registry().remove<Changed<VisibilityConfigDataComponent>>(config);
    recorder.told.clear();

    EXPECT_FALSE(setVisibilityConfigHiddenEntities(document, config, {a, b}));
    EXPECT_FALSE(registry().all_of<Changed<VisibilityConfigDataComponent>>(config));
    EXPECT_TRUE(recorder.told.empty());

    EXPECT_TRUE(setVisibilityConfigHiddenEntities(document, config, {b, a}));
    EXPECT_EQ(visibilityConfigHiddenList(document, config), (Entities{b, a}));
}

TEST_F(VisibilityConfigTest, ALockedConfigurationRefusesANewList) {
    setLocked(document, config, true);

    // The refusal has to come before anything is stored or told, so list and recorder both stay
    // empty.
    EXPECT_FALSE(setVisibilityConfigHiddenEntities(document, config, {document.makeGroup("g")}));

    EXPECT_TRUE(visibilityConfigHiddenList(document, config).empty());
    EXPECT_TRUE(recorder.told.empty());
}

// group
// ├── first
// │   └── deep
// ├── gone (soft-deleted)
// │   └── orphan
// └── second
TEST_F(VisibilityConfigTest, HiddenEntitiesListLiveDescendantsDepthFirstBeforeEachListedItem) {
    const entt::entity group = document.makeGroup("group");
    const entt::entity first = document.makeGroup("first", group);
    const entt::entity deep = document.makeObjectInstance("deep", first);
    const entt::entity gone = document.makeGroup("gone", group);
    document.makeObjectInstance("orphan", gone);
    const entt::entity second = document.makeLightInstance("second", group);
    ASSERT_TRUE(disableArchetype(document, gone, Archetype::Type::GroupInstance, false));
    // Neither this asset nor the destroyed entity is a live scene item; both are passed over
    // without ending the walk.
    const entt::entity notAnItem = document.makeAsset<MeshComponent>("mesh");
    const entt::entity destroyed = document.makeObjectInstance("destroyed");
    // EnTT may give a destroyed entity's index to a later one under a new version, so the old id
    // must not be taken for "lone".
    registry().destroy(destroyed);
    const entt::entity lone = document.makeObjectInstance("lone");

    ASSERT_TRUE(
        setVisibilityConfigHiddenEntities(document, config, {notAnItem, group, destroyed, deep, lone}));

    // `deep` is both below the listed group and listed itself: it comes twice.
    EXPECT_EQ(visibilityConfigHiddenEntities(document, config),
              (Entities{deep, first, second, group, deep, lone}));
}

TEST_F(VisibilityConfigTest, ASoftDeletedListedItemHidesNothingBelowIt) {
    const entt::entity group = document.makeGroup("group");
    const entt::entity child = document.makeObjectInstance("child", group);
    ASSERT_TRUE(setVisibilityConfigHiddenEntities(document, config, {group}));
    ASSERT_EQ(visibilityConfigHiddenEntities(document, config), (Entities{child, group}));

    // Only the state of the group changes here, not the list, so the empty result shows that the
    // expansion follows the current scene.
    ASSERT_TRUE(disableArchetype(document, group, Archetype::Type::GroupInstance, false));

    EXPECT_TRUE(visibilityConfigHiddenEntities(document, config).empty());
    // The stored list is left as the user made it.
    EXPECT_EQ(visibilityConfigHiddenList(document, config), (Entities{group}));
}

TEST_F(VisibilityConfigTest, ChildrenListsThatLoopEndTheWalkInsteadOfRecursingForever) {
    const entt::entity outer = document.makeGroup("outer");
    const entt::entity inner = document.makeGroup("inner", outer);
    // A damaged project: the inner group also lists the outer one as its child.
    registry().get<RelationshipComponent>(inner).children.push_back(outer);
    ASSERT_TRUE(setVisibilityConfigHiddenEntities(document, config, {outer}));

    const Entities hidden = visibilityConfigHiddenEntities(document, config);

    ASSERT_FALSE(hidden.empty());
    // The exact entries are left open: what counts is that the walk ends, stays short and still
    // puts the listed item last.
    EXPECT_EQ(hidden.back(), outer);
    EXPECT_LE(hidden.size(), 4u);
}

TEST_F(VisibilityConfigTest, MarkingAsksTheRenderEngineToApplyTheListAgain) {
    EXPECT_TRUE(markVisibilityConfigChanged(document, config));
    EXPECT_TRUE(registry().all_of<Changed<VisibilityConfigDataComponent>>(config));
    // Marking leaves the same component as an edit but does not count as a change to the project.
    EXPECT_FALSE(registry().isModified());

    EXPECT_FALSE(markVisibilityConfigChanged(document, document.makeGroup("g")));
    EXPECT_FALSE(markVisibilityConfigChanged(document, entt::null));
}

} // namespace
} // namespace quorin::dawn
