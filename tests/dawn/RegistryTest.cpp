#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::entityText;
using test::EventLog;
using test::ListRecorders;
using test::TestDocument;

void recordNameUpdate(EventLog& log, entt::registry& registry, entt::entity entity) {
    log.push_back("update " + registry.get<NameComponent>(entity).name);
}

class RegistryTest : public ::testing::Test {
protected:
    // A saved mesh, with the document unmodified and the log empty.
    RegistryTest() : mesh(document.makeAsset<MeshComponent>("mesh")) { reset(); }

    void reset() {
        registry().clearModified();
        log.clear();
    }

    Registry& registry() { return document.registry(); }
    std::string tagged(const std::string& entry) const { return entry + " " + entityText(mesh); }

    TestDocument document;
    EventLog log;
    ListRecorders recorders{document, log};
    entt::entity mesh;
};

TEST_F(RegistryTest, AGuardedWriteStoresThenSignalsThenNotifiesThenMarksModified) {
    registry().on_update<NameComponent>().connect<&recordNameUpdate>(log);

    EXPECT_TRUE(setArchetypeName(document, mesh, "renamed"));

    EXPECT_EQ(archetypeName(document, mesh), "renamed");
    EXPECT_TRUE(registry().isModified());
    EXPECT_EQ(log, (EventLog{"update renamed", tagged("AssetObserver.nameChanged"),
                             tagged("MeshObserver.nameChanged"), tagged("ArchetypeObserver.nameChanged"),
                             "DocumentObserver.modifiedChanged"}));
}

struct RefusalCase {
    const char* name;
    // Brings the fixture's mesh into the state that makes the write refuse it; returns the entity
    // to write.
    std::function<entt::entity(TestDocument&, entt::entity)> prepare;
    bool force;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) {
    *out << refusal.name;
}

class GuardedWriteRefusal : public RegistryTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GuardedWriteRefusal, ChangesNothingAndTellsNobody) {
    const entt::entity target = GetParam().prepare(document, mesh);
    const std::string before = archetypeName(document, mesh);
    registry().on_update<NameComponent>().connect<&recordNameUpdate>(log);
    reset();

    EXPECT_FALSE(registry().setName(target, "other", "other", "other", GetParam().force, false));

    EXPECT_EQ(archetypeName(document, mesh), before);
    EXPECT_FALSE(registry().isModified());
    EXPECT_EQ(log, EventLog{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedWriteRefusal,
    ::testing::Values(RefusalCase{"UnchangedValue",
                                  [](TestDocument& d, entt::entity e) {
                                      setArchetypeName(d, e, "other");
                                      return e;
                                  },
                                  false},
                      RefusalCase{"LockedWithoutForce",
                                  [](TestDocument& d, entt::entity e) {
                                      setLocked(d, e, true);
                                      return e;
                                  },
                                  false},
                      RefusalCase{"SoftDeletedEvenWithForce",
                                  [](TestDocument& d, entt::entity e) {
                                      disableArchetype(d, e, Archetype::Type::Mesh, true);
                                      return e;
                                  },
                                  true},
                      RefusalCase{"EntityWithoutTheComponent",
                                  [](TestDocument& d, entt::entity) { return d.registry().create(); }, true},
                      RefusalCase{"ReleasedId",
                                  [](TestDocument& d, entt::entity) {
                                      const entt::entity released = d.registry().create();
                                      d.registry().destroy(released);
                                      return released;
                                  },
                                  true}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The current value is compared with `compare`; `store` is what is written.
TEST_F(RegistryTest, UnchangedValueIsDecidedByTheComparedValueNotTheStoredOne) {
    EXPECT_FALSE(registry().setName(mesh, "mesh", "stored", "announced", false, false));
    EXPECT_TRUE(registry().setName(mesh, "compared", "stored", "announced", false, false));
    EXPECT_EQ(archetypeName(document, mesh), "stored");
}

TEST_F(RegistryTest, NamingPassesALockButOtherSettersDoNot) {
    ASSERT_TRUE(setLocked(document, mesh, true));

    EXPECT_TRUE(setArchetypeName(document, mesh, "renamed"));
    EXPECT_FALSE(setArchetypeUri(document, mesh, Uri("importer", "1", "a")));

    EXPECT_EQ(archetypeName(document, mesh), "renamed");
    EXPECT_FALSE(archetypeUri(document, mesh).isValid());
}

TEST_F(RegistryTest, EditsOfSkipSaveEntitiesAndSilentWritesNotifyButLeaveTheDocumentUnmodified) {
    ASSERT_TRUE(setSkipSave(document, mesh, true));
    reset();

    EXPECT_TRUE(setArchetypeName(document, mesh, "renamed"));
    EXPECT_FALSE(registry().isModified());
    EXPECT_EQ(log.back(), tagged("ArchetypeObserver.nameChanged"));

    ASSERT_TRUE(setSkipSave(document, mesh, false));
    reset();
    EXPECT_TRUE(registry().setName(mesh, "quiet", "quiet", "quiet", false, true));
    EXPECT_FALSE(registry().isModified());
    EXPECT_FALSE(registry().isSaved(mesh, true));
    EXPECT_TRUE(registry().isSaved(mesh, false));
}

TEST_F(RegistryTest, TheModifiedFlagTellsOnlyItsChanges) {
    registry().setModified(true);
    registry().setModified(true);
    registry().clearModified();
    registry().clearModified();

    EXPECT_EQ(log, (EventLog{"DocumentObserver.modifiedChanged", "DocumentObserver.modifiedChanged"}));
}

TEST_F(RegistryTest, MarkingSkipSaveNeverModifiesAndUnmarkingAlwaysDoes) {
    EXPECT_TRUE(setSkipSave(document, mesh, true));
    EXPECT_FALSE(registry().isModified());
    EXPECT_FALSE(setSkipSave(document, mesh, true));

    EXPECT_TRUE(setSkipSave(document, mesh, false));
    EXPECT_TRUE(registry().isModified());
    EXPECT_FALSE(setSkipSave(document, mesh, false));
}

TEST_F(RegistryTest, LockingTellsTheChangeOnceAndMarksSavedEntitiesModified) {
    EXPECT_FALSE(setLocked(document, mesh, false));
    EXPECT_EQ(log, EventLog{});

    EXPECT_TRUE(setLocked(document, mesh, true));
    EXPECT_TRUE(isLocked(document, mesh));
    EXPECT_TRUE(registry().isModified());
    EXPECT_EQ(test::eventsOf(log, "lockChanged").size(), 3u); // asset, mesh and archetype lists

    log.clear();
    EXPECT_FALSE(setLocked(document, mesh, true));
    EXPECT_EQ(log, EventLog{});
}

TEST_F(RegistryTest, AThumbnailIsAlwaysWrittenAndNeverModifiesTheDocument) {
    TimedThumbnailImpl thumbnail(ThumbnailImpl(1, 1, {Rgba{1, 2, 3, 4}}));
    thumbnail.setTime(2.5);

    EXPECT_TRUE(setThumbnail(document, mesh, thumbnail));
    EXPECT_TRUE(setThumbnail(document, mesh, thumbnail));

    EXPECT_EQ(archetypeThumbnail(document, mesh), thumbnail);
    EXPECT_EQ(archetypeThumbnail(document, mesh).time(), 2.5);
    EXPECT_FALSE(registry().isModified());
    EXPECT_EQ(log,
              (EventLog{tagged("AssetObserver.thumbnailChanged"), tagged("AssetObserver.thumbnailChanged")}));

    advanceThumbnailTime(document, mesh, 1.0);
    EXPECT_EQ(archetypeThumbnail(document, mesh).time(), 3.5);
}

TEST_F(RegistryTest, TheAssetUseCountsFollowTheAddressAnEntityHolds) {
    const Uri a("importer", "1", "a");
    const Uri b("importer", "1", "b");
    const auto& calls = document.assets().calls();

    EXPECT_TRUE(setArchetypeUri(document, mesh, a));
    EXPECT_TRUE(setArchetypeUri(document, mesh, b));
    EXPECT_TRUE(setArchetypeUri(document, mesh, Uri()));
    EXPECT_TRUE(setArchetypeUri(document, mesh, a));
    EXPECT_FALSE(setArchetypeUri(document, mesh, a));

    EXPECT_EQ(calls, (std::vector<std::string>{"+" + a.toString(), "-" + a.toString(), "+" + b.toString(),
                                               "-" + b.toString(), "+" + a.toString()}));
    EXPECT_EQ(document.assets().uses(a.toString()), 1);
    EXPECT_EQ(document.assets().uses(b.toString()), 0);
    EXPECT_EQ(archetypeUri(document, mesh), a);
    EXPECT_EQ(test::eventsOf(log, "uriChanged").size(), 4u);
    EXPECT_TRUE(registry().isModified());
}

TEST_F(RegistryTest, ANewAssetHasEmptySharedFieldsAndIsAnnouncedOnceNamed) {
    struct NameOnArrival final : ArchetypeObserver {
        explicit NameOnArrival(Document& d) : ArchetypeObserver(d), document(d) {}
        void added(entt::entity entity, Archetype::Type type) override {
            names.push_back(archetypeName(document, entity) + " " + Archetype::typeToString(type));
        }
        Document& document;
        std::vector<std::string> names;
    } arrivals(document);

    const entt::entity texture = document.makeAsset<TextureComponent>("Texture-608");

    EXPECT_EQ(arrivals.names, std::vector<std::string>{"Texture-608 Texture"});
    EXPECT_EQ(useCount(document, texture), 0u);
    EXPECT_FALSE(archetypeUri(document, texture).isValid());
    EXPECT_TRUE(isThumbnailEmpty(archetypeThumbnail(document, texture)));
    EXPECT_TRUE(registry().all_of<AssetComponent>(texture));
    EXPECT_EQ(archetypeLevel(document, texture), ArchetypeLevel::Public);
}

TEST_F(RegistryTest, TheLevelComesFromItsMarkerAndPrivateWins) {
    const entt::entity hidden = document.makeAsset<MeshComponent>("hidden", ArchetypeLevel::Private);
    const entt::entity own = document.makeAsset<MeshComponent>("own", ArchetypeLevel::System);
    const entt::entity both =
        document.makeAsset<MeshComponent, SystemComponent>("both", ArchetypeLevel::Private);

    EXPECT_EQ(archetypeLevel(document, hidden), ArchetypeLevel::Private);
    EXPECT_EQ(archetypeLevel(document, own), ArchetypeLevel::System);
    EXPECT_EQ(archetypeLevel(document, both), ArchetypeLevel::Private);
}

// Soft deletion and restore.

class SoftDeletion : public RegistryTest {};

TEST_F(SoftDeletion, TellsRemovalWhileTheEntityIsAliveThenRefusesEveryEdit) {
    struct AliveOnRemoval final : ArchetypeObserver {
        explicit AliveOnRemoval(Document& d) : ArchetypeObserver(d), registry(registryOf(d)) {}
        void removed(entt::entity entity, Archetype::Type) override {
            undeadWhenTold.push_back(registry.all_of<UndeadComponent>(entity));
        }
        const Registry& registry;
        std::vector<bool> undeadWhenTold;
    } removals(document);

    EXPECT_TRUE(disableArchetype(document, mesh, Archetype::Type::Mesh, true));
    EXPECT_EQ(removals.undeadWhenTold, std::vector<bool>{false});
    EXPECT_TRUE(registry().all_of<UndeadComponent>(mesh));
    EXPECT_TRUE(registry().isModified());

    log.clear();
    EXPECT_FALSE(disableArchetype(document, mesh, Archetype::Type::Mesh, true));
    EXPECT_FALSE(setArchetypeName(document, mesh, "renamed"));
    EXPECT_FALSE(setArchetypeUri(document, mesh, Uri("importer", "1", "a")));
    EXPECT_FALSE(setThumbnail(document, mesh, TimedThumbnailImpl()));
    EXPECT_EQ(log, EventLog{});
    EXPECT_EQ(removals.undeadWhenTold.size(), 1u);
}

TEST_F(SoftDeletion, RestoreAnnouncesOnceAndOnlyASoftDeletedEntity) {
    ASSERT_TRUE(disableArchetype(document, mesh, Archetype::Type::Mesh, true));
    reset();

    EXPECT_TRUE(restoreArchetype(document, mesh, Archetype::Type::Mesh));
    EXPECT_FALSE(restoreArchetype(document, mesh, Archetype::Type::Mesh));

    EXPECT_EQ(test::eventsOf(log, "added"),
              (EventLog{tagged("AssetObserver.added"), tagged("MeshObserver.added"),
                        tagged("ArchetypeObserver.added")}));
    EXPECT_FALSE(registry().all_of<UndeadComponent>(mesh));
    EXPECT_TRUE(setArchetypeName(document, mesh, "back"));
}

TEST_F(SoftDeletion, RefusesAnotherKindAndAUsedAssetWhenAskedTo) {
    registry().get<Counter>(mesh).count = 1;

    EXPECT_FALSE(disableArchetype(document, mesh, Archetype::Type::Texture, false));
    EXPECT_FALSE(disableArchetype(document, mesh, Archetype::Type::Mesh, true));
    EXPECT_EQ(log, EventLog{});
    EXPECT_TRUE(disableArchetype(document, mesh, Archetype::Type::Mesh, false));
}

// A soft-deleted instance keeps its place under its group; moving the group refreshes it but
// tells nobody about it, and its restore wakes it again with one announcement.
TEST_F(SoftDeletion, AnInstanceLeavesAndComesBackWithoutStaleNotifications) {
    const entt::entity group = document.makeGroup("group");
    const entt::entity instance = document.makeObjectInstance("instance", group);
    ASSERT_TRUE(disableArchetype(document, instance, Archetype::Type::ObjectInstance, false));
    EXPECT_FALSE(registry().all_of<AwakeComponent>(instance));
    log.clear();

    EXPECT_FALSE(setInstancePositionDirect(document, instance, {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(setInstancePositionDirect(document, group, {0.0f, 5.0f, 0.0f}));
    for (const std::string& entry : log) {
        EXPECT_EQ(entry.find(" " + entityText(instance)), std::string::npos) << entry;
    }
    EXPECT_EQ(relationship(document, group).children, std::vector<entt::entity>{instance});
    EXPECT_FLOAT_EQ(transformOf(document, instance).worldPosition().y, 5.0f);

    log.clear();
    registry().remove<Changed<LinkComponent<ObjectDefinitionComponent>>>(instance);
    EXPECT_TRUE(onObjectInstanceConstructed(document, instance));
    EXPECT_EQ(test::eventsOf(log, "added").size(), 4u);
    EXPECT_TRUE(registry().all_of<AwakeComponent>(instance));
    EXPECT_TRUE(registry().all_of<Changed<LinkComponent<ObjectDefinitionComponent>>>(instance));
    EXPECT_EQ(relationship(document, group).children, std::vector<entt::entity>{instance});
}

// Clearing.

constexpr const char* kDestroyed[] = {"Camera", "Gizmo", "Settings", "Group", "Material", "Mesh", "Name"};

template <int Label> void recordDestruction(std::vector<std::string>& order, entt::registry&, entt::entity) {
    order.push_back(kDestroyed[Label]);
}

TEST_F(RegistryTest, ClearEmptiesTheKindsInAFixedOrderBeforeEverythingElse) {
    const std::vector<entt::entity> made = {
        document.makeAsset<CameraComponent>("camera"), document.makeAsset<GizmoComponent>("gizmo"),
        document.makeAsset<ProjectSettingsComponent>("settings"), document.makeGroup("group"),
        document.makeAsset<MaterialComponent>("material")};
    std::vector<std::string> order;
    registry().on_destroy<CameraComponent>().connect<&recordDestruction<0>>(order);
    registry().on_destroy<GizmoComponent>().connect<&recordDestruction<1>>(order);
    registry().on_destroy<ProjectSettingsComponent>().connect<&recordDestruction<2>>(order);
    registry().on_destroy<GroupInstanceComponent>().connect<&recordDestruction<3>>(order);
    registry().on_destroy<MaterialComponent>().connect<&recordDestruction<4>>(order);
    registry().on_destroy<MeshComponent>().connect<&recordDestruction<5>>(order);
    registry().on_destroy<NameComponent>().connect<&recordDestruction<6>>(order);
    registry().setModified(true);
    log.clear();

    registry().clear();

    EXPECT_EQ(order, (std::vector<std::string>{"Gizmo", "Settings", "Group", "Material", "Mesh", "Camera",
                                               "Name", "Name", "Name", "Name", "Name", "Name"}));
    for (const entt::entity entity : made) {
        EXPECT_FALSE(registry().valid(entity));
    }
    EXPECT_FALSE(registry().valid(mesh));
    EXPECT_FALSE(registry().isModified());
    // Clearing announces no removal: the document tells its observers `clearing` and `cleared`.
    EXPECT_EQ(log, EventLog{"DocumentObserver.modifiedChanged"});
    EXPECT_EQ(document.partState(4), 1u);
}

TEST(RegistryClear, OfAnEmptyRegistryStillReportsTheRegistryCleared) {
    TestDocument document;
    EventLog log;
    ListRecorders recorders{document, log};

    document.registry().clear();

    EXPECT_FALSE(document.registry().isModified());
    EXPECT_EQ(log, EventLog{});
    EXPECT_EQ(document.partStateCalls(), 1);
    EXPECT_EQ(document.partState(4), 1u);
    EXPECT_EQ(document.partState(1), 0u);
}

} // namespace
} // namespace quorin::dawn
