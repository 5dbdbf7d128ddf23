// Loading the registry snapshot: a saved document comes back with the same entities under the
// same identifiers and equal components, completed entities are announced once they are whole,
// and a damaged chunk fails with a clear error and leaves an empty, usable registry.

#include "io/RegistrySnapshot.h"

#include "dawn/support/Recorders.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"
#include "io/snapshot/SnapshotPools.h"
#include "storage/support/ChunkBytes.h"
#include "storage/support/MemoryStorage.h"
#include "storage/support/SnapshotProject.h"
#include "storage/support/SnapshotScene.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace quorin::dawn {
namespace {

using test::Bytes;
using test::cat;
using test::id;
using test::str;
using test::strList;
using test::tagPool;
using test::u32;
using test::u64;
using test::u8;
using test::vw;

// The number the registry has among the document's parts, and the two states a load can end in:
// kLoaded when it succeeds, also with no snapshot stored, and kCleared when it throws.
constexpr std::uint32_t kRegistryPart = 4;
constexpr std::uint32_t kCleared = 1;
constexpr std::uint32_t kLoaded = 2;

// What of a component the snapshot keeps: everything, except the camera's flag, the render's
// quality and the thumbnail's age, which are not part of their records.
template <typename Component> auto kept(const Component& component) {
    return component;
}
// Plain functions win over the template for their own type. They have to stand above
// expectSamePool(), as a name in an unnamed namespace is not found through its argument later on.
double kept(const CameraDataComponent& camera) {
    return camera.ratio;
}
auto kept(const RenderDataComponent& render) {
    return std::make_tuple(render.type, render.height, render.output, render.width);
}
ThumbnailImpl kept(const TimedThumbnailImpl& thumbnail) {
    return static_cast<const ThumbnailImpl&>(thumbnail);
}

// Compares one pool of two registries entity by entity: the same entities carry the component,
// with equal kept values.
template <typename Component>
void expectSamePool(const entt::registry& saved, const entt::registry& loaded,
                    const std::vector<entt::entity>& entities, std::size_t pool) {
    // Counted so that the pool's size can be compared at the end: the loop sees the saved entities
    // alone, and a component on another loaded entity would otherwise go unnoticed.
    std::size_t holders = 0;
    for (const entt::entity entity : entities) {
        const auto* before = saved.try_get<Component>(entity);
        const auto* after = loaded.try_get<Component>(entity);
        ASSERT_EQ(before != nullptr, after != nullptr)
            << "pool " << pool << ", entity " << entt::to_integral(entity);
        if (before == nullptr) {
            continue;
        }
        ++holders;
        // Tag components have no value to compare; for them the presence checked above is all.
        if constexpr (!std::is_empty_v<Component>) {
            EXPECT_TRUE(kept(*before) == kept(*after))
                << "pool " << pool << ", entity " << entt::to_integral(entity);
        }
    }
    EXPECT_EQ(loaded.storage<Component>().size(), holders) << "pool " << pool;
}

template <typename... Components>
void expectSameSnapshot(const entt::registry& saved, const entt::registry& loaded,
                        const std::vector<entt::entity>& entities, ComponentList<Components...> /*pools*/) {
    // The comma fold runs from left to right, so the first type gets number 1, counted as in the
    // loader's own "pool 4 of 71" messages.
    std::size_t pool = 0;
    (expectSamePool<Components>(saved, loaded, entities, ++pool), ...);
}

template <typename... Components>
std::size_t savedComponentCount(const entt::registry& registry, entt::entity entity,
                                ComponentList<Components...> /*pools*/) {
    return (std::size_t{registry.all_of<Components>(entity)} + ...);
}

std::vector<entt::entity> liveEntities(const entt::registry& registry) {
    std::vector<entt::entity> entities;
    registry.entities().each([&](entt::entity entity) { entities.push_back(entity); });
    return entities;
}

// Records, for each entity announced as added, how many saved components it carried then.
class CompletenessRecorder final : public ArchetypeObserver {
public:
    explicit CompletenessRecorder(Document& document) : ArchetypeObserver(document), m_document(&document) {}

    void added(entt::entity entity, Archetype::Type /*type*/) override {
        announced[entity].push_back(savedComponentCount(m_document->registry(), entity, SnapshotPools{}));
    }

    // A list per entity, not one number: a second announcement adds a second entry and breaks the
    // comparison with a one-element list.
    std::map<entt::entity, std::vector<std::size_t>> announced;

private:
    Document* m_document;
};

class RegistryLoadTest : public ::testing::Test {
protected:
    // A registry whose first entity (index 0) is named "A".
    static Bytes validChunk() {
        // Pool 4 holds one entry of identifier, value version and name, pool 71 the tags that make
        // an entity an archetype. The pools not named here are written empty.
        return test::snapshotChunk(
            {{4, cat({u32(1), id(test::entityAt(0)), vw(), str("A")})}, {71, tagPool({test::entityAt(0)})}});
    }

    // Stores the bytes as the snapshot and loads them into a fresh document of the project.
    test::TestDocument& loadFresh(const Bytes& chunk) {
        m_project.writeChunk(chunk);
        test::TestDocument& document = m_project.openAnother();
        document.registry().load();
        return document;
    }

    test::SnapshotProject m_project;
};

TEST_F(RegistryLoadTest, GivesBackEverySavedEntityUnderItsIdentifierWithEqualComponents) {
    Registry& source = m_project.registry();
    const test::SnapshotScene scene = test::buildSnapshotScene(source);
    source.save();

    test::TestDocument& reopened = m_project.openAnother();
    // Attached between open and load, so that it hears what the load announces and counts the
    // components at that moment.
    CompletenessRecorder recorder(reopened);
    reopened.registry().load();
    const Registry& loaded = reopened.registry();

    const std::vector<entt::entity> saved = savedEntities(source);
    // Walking the loaded registry gives the entities in the reverse of the order they were saved
    // in, so the saved list is turned round. Equal lists prove both the identifiers and the order.
    std::vector<entt::entity> expected(saved.rbegin(), saved.rend());
    EXPECT_EQ(liveEntities(loaded), expected);
    // An identifier has its index in the low 20 bits and its version above: 0x00100000 is index 0
    // in version 1.
    EXPECT_TRUE(loaded.valid(entt::entity{0x00100000})) << "the texture keeps its version 1";
    expectSameSnapshot(source, loaded, saved, SnapshotPools{});

    // The snapshot does not keep a thumbnail's age.
    EXPECT_EQ(loaded.get<TimedThumbnailImpl>(scene.texture).time(), 0.0);
    // A root transform's derived values are those of its stored local values.
    Transform recomputed = source.get<Transform>(scene.group);
    recomputed.updateMatrix(nullptr);
    EXPECT_EQ(loaded.get<Transform>(scene.group).matrix(), recomputed.matrix());

    // Every entity the document announces is announced once, with all its saved components.
    for (const entt::entity entity : saved) {
        const auto found = recorder.announced.find(entity);
        if (entity == scene.projectSettings) {
            EXPECT_EQ(found, recorder.announced.end()) << "the project settings are not announced";
            continue;
        }
        ASSERT_NE(found, recorder.announced.end()) << entt::to_integral(entity);
        // One entry with the full count means announced once and whole; an announcement made
        // before the entity's last pool was read would record fewer.
        EXPECT_EQ(found->second,
                  std::vector<std::size_t>{savedComponentCount(source, entity, SnapshotPools{})})
            << entt::to_integral(entity);
    }
}

TEST_F(RegistryLoadTest, LeavesTheRegistryUnmodifiedAndReportsItLoaded) {
    static_cast<void>(test::buildSnapshotScene(m_project.registry()));
    m_project.registry().save();

    test::TestDocument& reopened = m_project.openAnother();
    test::EventLog log;
    // Attached after the opening, so the log holds the load's events alone: the flag going up,
    // then down again.
    test::DocumentRecorder recorder(reopened, log);
    reopened.registry().load();
    EXPECT_FALSE(reopened.registry().isModified());
    EXPECT_EQ(reopened.partState(kRegistryPart), kLoaded);
    // Completing instances marks the registry modified while loading; the load clears it.
    EXPECT_EQ(log, (test::EventLog{"DocumentObserver.modifiedChanged", "DocumentObserver.modifiedChanged"}));
}

TEST_F(RegistryLoadTest, AProjectWithoutSnapshotOpensEmptyAndLoaded) {
    // Nothing was saved in this project, so no chunk is found; that counts as a successful load,
    // not as damage.
    test::TestDocument& reopened = m_project.openAnother();
    reopened.registry().load();
    EXPECT_EQ(reopened.registry().entities().alive(), 0u);
    EXPECT_FALSE(reopened.registry().isModified());
    EXPECT_EQ(reopened.partState(kRegistryPart), kLoaded);
}

TEST_F(RegistryLoadTest, AChunkOfSeventyOneEmptyPoolsLoadsNothing) {
    // All pools are present with a count of zero. That is not the same as a chunk of no bytes,
    // which lacks the version word and fails.
    test::TestDocument& document = loadFresh(test::snapshotChunk({}));
    EXPECT_EQ(document.registry().entities().alive(), 0u);
    EXPECT_EQ(document.partState(kRegistryPart), kLoaded);
}

// Names that are not in their tables read as the table's default, as stored fallbacks do.
TEST_F(RegistryLoadTest, ReadsNamesOutsideTheTablesAsTheirDefaults) {
    const entt::entity entity = test::entityAt(0);
    test::TestDocument& document = loadFresh(test::snapshotChunk({
        {11, cat({u32(1), id(entity), vw(), strList({"Private", "Bogus"}), strList({"Public"}), strList({}),
                  strList({"private"}), strList({"OnlyPresets", "OnlyPresets"}), strList({"HideTexture"})})},
        {34, cat({u32(1), id(entity), str("Unknown")})},
        {37, cat({u32(1), id(entity), str("Front")})},
        {45, cat({u32(1), id(entity), vw(), str("Orthographic"), u32(480), str("image.png")})},
        {71, tagPool({entity})},
    }));
    const Registry& registry = document.registry();
    using Visibility = MaterialVisibility;
    // Going through the six lists: Bogus adds nothing to Private, an empty list reads as Public,
    // lower-case private is not a known name and reads as Public too, and OnlyPresets given twice
    // counts once.
    EXPECT_EQ(registry.get<RealisticMaterialVisibilityComponent>(entity),
              (RealisticMaterialVisibilityComponent{Visibility::Private, Visibility::Public,
                                                    Visibility::Public, Visibility::Public,
                                                    Visibility::OnlyPresets, Visibility::HideTexture}));
    EXPECT_EQ(registry.get<HeliodonMode>(entity), HeliodonMode::None);
    EXPECT_EQ(registry.get<AuxiliaryCamera>(entity), AuxiliaryCamera::Front);
    // An unknown type name falls back to None without disturbing the fields after it: the height
    // is still read as 480.
    EXPECT_EQ(registry.get<RenderDataComponent>(entity).type, RenderType::None);
    EXPECT_EQ(registry.get<RenderDataComponent>(entity).height, 480u);
}

// A render saved before renders kept their width (version 1) has none of its own: its width follows
// from its height. One saved since (version 2) keeps the width typed.
TEST_F(RegistryLoadTest, ARenderKeepsItsWidthAndOneSavedBeforeWidthsWereKeptHasNone) {
    const entt::entity before = test::entityAt(0);
    const entt::entity since = test::entityAt(1);
    // The version belongs to the entry and not to the pool: here the first entry has version 2 and
    // ends with its width, the second has version 1 and ends with the file name. Reading a width
    // there would eat into the next pool.
    test::TestDocument& document = loadFresh(test::snapshotChunk({
        {45, cat({u32(2), id(since), u32(2), str("Perspective"), u32(562), str("b.png"), u32(1000),
                  id(before), vw(), str("Perspective"), u32(480), str("a.png")})},
        {71, tagPool({since, before})},
    }));
    const Registry& registry = document.registry();
    // Width 0 stands for none stored. The leading 2 is in neither record; it is the component's
    // own value for the quality, which snapshots leave out.
    EXPECT_EQ(registry.get<RenderDataComponent>(before),
              (RenderDataComponent{2, RenderType::Perspective, 480, "a.png", 0}));
    EXPECT_EQ(registry.get<RenderDataComponent>(since),
              (RenderDataComponent{2, RenderType::Perspective, 562, "b.png", 1000}));
}

// A soft-deleted child is not saved but stays in its parent's children, as soft deletion leaves
// the hierarchy as it is; such a hierarchy loads.
TEST_F(RegistryLoadTest, AParentStillListingASoftDeletedChildLoads) {
    Registry& source = m_project.registry();
    const entt::entity group = source.create();
    const entt::entity child = source.create();
    source.emplace<RelationshipComponent>(group, RelationshipComponent{entt::null, {child}});
    source.emplace<RelationshipComponent>(child, RelationshipComponent{group, {}});
    for (const entt::entity item : {group, child}) {
        source.emplace<Transform>(item);
        source.emplace<SceneGraphComponent>(item);
    }
    source.emplace<GroupInstanceComponent>(group);
    source.emplace<ObjectInstanceComponent>(child);
    source.emplace<ArchetypeComponent>(group);
    source.emplace<ArchetypeComponent>(child);
    // Marks the child as softly deleted and leaves the links as they are; the writer skips it,
    // while the group's record still lists its identifier.
    source.emplace<UndeadComponent>(child);

    test::TestDocument& document = loadFresh(writeRegistrySnapshot(source));
    EXPECT_EQ(liveEntities(document.registry()), std::vector<entt::entity>{group});
    // The listed child has no entity in the loaded registry. The loader puts up with that, though
    // it refuses a child listed twice or one its parent does not list.
    EXPECT_EQ(document.registry().get<RelationshipComponent>(group).children,
              std::vector<entt::entity>{child});
}

struct DamageCase {
    std::string name;
    Bytes chunk;
    std::string message;
};

std::vector<DamageCase> damageCases() {
    const entt::entity first = test::entityAt(0);
    const entt::entity second = test::entityAt(1);
    const Bytes valid =
        test::snapshotChunk({{4, cat({u32(1), id(first), vw(), str("A")})}, {71, tagPool({first})}});
    // Keeps 30 bytes: the version word (4), the counts of the three empty pools before pool 4
    // (12), its count (4), the identifier (4), the value's version (4) and two of the eight bytes
    // of the name's length. The read therefore breaks off inside pool 4.
    const Bytes cutInName(valid.begin(), valid.begin() + 4 + 3 * 4 + 4 + 4 + 6);
    Bytes trailing = valid;
    trailing.push_back(0);
    Bytes version2 = valid;
    // Words are stored lowest byte first, so changing the first byte turns version 1 into 2.
    version2[0] = 2;
    // Counts are held against the bytes that are left: 2^62 characters or 1000000 children are
    // refused with the number in the message. Identifiers split into 20 index bits and 12 version
    // bits, so 0xfff00001 is index 1 with the version of vacant slots, and 0x100000 and 0x0 are
    // both index 0. After identifier and version, an entry of pool 22 has its parent, a 64-bit
    // child count and the children, with 0xffffffff for no parent; in the loop case first and
    // second name each other as parent and child.
    return {
        {"an empty chunk", {}, "no version word"},
        {"version 2", version2, "has version 2"},
        {"cut inside pool 4", cutInName, "pool 4 of 71: Failed to read"},
        {"a count larger than the data", test::snapshotChunk({{1, u32(0xFFFFFFFF)}}),
         "pool 1 of 71: Count 4294967295"},
        {"a name longer than the data",
         test::snapshotChunk(
             {{4, cat({u32(1), id(first), vw(), u64(std::uint64_t{1} << 62)})}, {71, tagPool({first})}}),
         "pool 4 of 71: Count 4611686018427387904"},
        {"a list longer than the data",
         test::snapshotChunk({{22, cat({u32(1), id(first), vw(), u32(0xFFFFFFFF), u64(1000000)})}}),
         "pool 22 of 71: Count 1000000"},
        {"bytes after the last pool", trailing, "1 bytes follow its last pool"},
        {"the null identifier", test::snapshotChunk({{71, tagPool({entt::entity{0xFFFFFFFF}})}}),
         "pool 71 of 71: Invalid entity identifier 0xffffffff"},
        {"a vacant slot's version", test::snapshotChunk({{71, tagPool({entt::entity{0xFFF00001}})}}),
         "Invalid entity identifier 0xfff00001"},
        {"an entity listed twice in a pool",
         test::snapshotChunk({{4, cat({u32(1), id(first), vw(), str("A")})}, {71, tagPool({first, first})}}),
         "pool 71 of 71: Entity 0x0 is listed twice"},
        {"two identifiers of one index",
         test::snapshotChunk(
             {{4, cat({u32(1), id(first), vw(), str("A")})}, {71, tagPool({entt::entity{0x00100000}})}}),
         "Entity 0x100000 shares its index with entity 0x0"},
        {"a render of a version after the one with its width",
         test::snapshotChunk(
             {{45, cat({u32(1), id(first), u32(3), str("Perspective"), u32(480), str("a.png"), u32(640)})},
              {71, tagPool({first})}}),
         "pool 45 of 71: Unsupported version 3 of a render"},
        {"a value of version 2",
         test::snapshotChunk({{4, cat({u32(1), id(first), u32(2), str("A")})}, {71, tagPool({first})}}),
         "pool 4 of 71: Unsupported version 2"},
        {"an entity that is not an archetype",
         test::snapshotChunk({{4, cat({u32(1), id(second), vw(), str("B")})}, {71, tagPool({first})}}),
         "entity 0x1 has components but is not an archetype"},
        {"a loop in the scene hierarchy",
         test::snapshotChunk({{22, cat({u32(2), id(first), vw(), id(second), u64(1), id(second), id(second),
                                        vw(), id(first), u64(1), id(first)})},
                              {71, tagPool({first, second})}}),
         "the scene hierarchy loops through"},
        {"a child listed twice",
         test::snapshotChunk({{22, cat({u32(2), id(first), vw(), u32(0xFFFFFFFF), u64(2), id(second),
                                        id(second), id(second), vw(), id(first), u64(0)})},
                              {71, tagPool({first, second})}}),
         "scene item 0x1 is listed as a child more than once"},
        {"a child missing from its parent's list",
         test::snapshotChunk({{22, cat({u32(2), id(first), vw(), u32(0xFFFFFFFF), u64(0), id(second), vw(),
                                        id(first), u64(0)})},
                              {71, tagPool({first, second})}}),
         "scene item 0x1 is not among the children of its parent"},
        {"a thumbnail of absurd size",
         test::snapshotChunk({{3, cat({u32(1), id(first), vw(), u32(100000), u32(100000), u64(10000000000)})},
                              {71, tagPool({first})}}),
         "pool 3 of 71: Thumbnail of 100000 by 100000 pixels is larger"},
        {"a thumbnail whose pixels do not fill it",
         test::snapshotChunk(
             {{3, cat({u32(1), id(first), vw(), u32(2), u32(2), u64(3), u32(0), u32(0), u32(0)})},
              {71, tagPool({first})}}),
         "Thumbnail of 2 by 2 pixels holds 3 pixels"},
    };
}

// A damaged chunk throws, with a message saying what is wrong and where; the registry is left
// empty, not modified, reported cleared, and a good chunk loads into it afterwards.
TEST_F(RegistryLoadTest, ADamagedChunkFailsClearlyAndLeavesTheRegistryEmptyAndUsable) {
    for (const DamageCase& c : damageCases()) {
        SCOPED_TRACE(c.name);
        m_project.writeChunk(c.chunk);
        test::TestDocument& document = m_project.openAnother();
        Registry& registry = document.registry();
        try {
            registry.load();
            ADD_FAILURE() << "loaded without error";
        } catch (const SnapshotError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(registry.entities().alive(), 0u);
        // Entities and pools are separate: a component left behind in its pool would show here
        // even with no entity alive.
        EXPECT_EQ(registry.storage<NameComponent>().size(), 0u);
        EXPECT_FALSE(registry.isModified());
        EXPECT_EQ(document.partState(kRegistryPart), kCleared);

        // Loaded into the same registry that has just failed, not into a new document, since that
        // is what has to stay usable.
        m_project.writeChunk(validChunk());
        registry.load();
        ASSERT_TRUE(registry.valid(test::entityAt(0)));
        EXPECT_EQ(registry.get<NameComponent>(test::entityAt(0)).name, "A");
        EXPECT_EQ(document.partState(kRegistryPart), kLoaded);
    }
}

// Whatever byte the data ends after, loading fails cleanly: nothing stays behind.
TEST_F(RegistryLoadTest, EveryTruncationOfASavedSceneFailsAndLeavesNothing) {
    static_cast<void>(test::buildSnapshotScene(m_project.registry()));
    const Bytes chunk = writeRegistrySnapshot(m_project.registry());

    test::TestDocument& document = m_project.openAnother();
    Registry& registry = document.registry();
    // The loading function is called directly, without the registry's load() around it, so the
    // clearing after a failure must come from loadRegistrySnapshot() itself.
    test::MemoryStorage storage;
    // From no bytes at all to one byte short; the whole chunk is left out, because it is to load.
    for (std::size_t length = 0; length < chunk.size(); ++length) {
        storage.writeCopy(kRegistryChunk,
                          Bytes(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(length)), {},
                          Storage::defaultTable);
        EXPECT_THROW(loadRegistrySnapshot(registry, storage), SnapshotError) << length;
        // Stops at the first leftover, as the next lengths load into the same registry and could
        // fail for that reason.
        ASSERT_EQ(registry.entities().alive(), 0u) << length;
    }
    // The uncut chunk loads into the registry that went through all those failures, which also
    // shows that the cutting was what made them fail.
    storage.writeCopy(kRegistryChunk, chunk, {}, Storage::defaultTable);
    loadRegistrySnapshot(registry, storage);
    EXPECT_EQ(registry.entities().alive(), 21u);
}

// Random damage to a saved scene either loads or fails with SnapshotError and an empty
// registry; it never crashes, reads out of bounds or allocates what the data cannot hold (the
// sanitizers watch). The seed is fixed so that a failure repeats.
TEST_F(RegistryLoadTest, RandomlyDamagedChunksLoadOrFailCleanly) {
    static_cast<void>(test::buildSnapshotScene(m_project.registry()));
    const Bytes chunk = writeRegistrySnapshot(m_project.registry());

    test::TestDocument& document = m_project.openAnother();
    Registry& registry = document.registry();
    test::MemoryStorage storage;
    // The generator's numbers are fixed by the standard, the distributions' are not: the same seed
    // gives the same damage again with the same standard library.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> position(0, chunk.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> edits(1, 4);
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        Bytes damaged = chunk;
        // One to four bytes are written, perhaps the same one twice or with the value it had, so a
        // round may load an undamaged chunk.
        for (int edit = edits(random); edit > 0; --edit) {
            damaged[position(random)] = static_cast<std::uint8_t>(byte(random));
        }
        storage.writeCopy(kRegistryChunk, damaged, {}, Storage::defaultTable);
        try {
            loadRegistrySnapshot(registry, storage);
            // A damaged chunk can still be well-formed and load. The registry is emptied then, as
            // a failed load does on its own, so the next round starts from nothing.
            registry.clear();
        } catch (const SnapshotError&) {
            ++failures;
            ASSERT_EQ(registry.entities().alive(), 0u) << round;
        }
    }
    // Guards against a test that proves nothing: if no round failed, the failure path was not
    // tried. The number itself depends on the distributions and is not pinned.
    EXPECT_GT(failures, 0);
}

} // namespace
} // namespace quorin::dawn
