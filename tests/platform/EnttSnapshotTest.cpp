// Snapshots: the pools written for a range of entities, and the loader that re-creates the
// entities under their saved identifiers.
#include "entt/entt.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Fields travel as unsigned 32-bit words, x before y, so a record of this type takes 12 bytes:
// identifier, x and y.
struct SnapshotPosition {
    int x = 0;
    int y = 0;
    bool operator==(const SnapshotPosition&) const = default;
};
struct Name {
    std::string text;
};
struct Tag {};

using Bytes = std::vector<unsigned char>;

// Packs both parts into one 32-bit identifier: the index fills the low 20 bits and the version
// sits above it, so makeEntity(2, 3) is 0x00300002, the literal the tests write by hand.
entt::entity makeEntity(std::uint32_t index, std::uint32_t version = 0) {
    return entt::entt_traits<entt::entity>::construct(index, version);
}

// Little-endian words; a name is its length and its characters; a tag is one byte.
struct OutputArchive {
    Bytes bytes;
    void operator()(const std::uint32_t value) {
        // Shifting writes the low byte first whatever the host's byte order, so 0x00100000 becomes
        // 00 00 10 00.
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<unsigned char>(value >> shift));
        }
    }
    void operator()(const SnapshotPosition& position) {
        (*this)(static_cast<std::uint32_t>(position.x));
        (*this)(static_cast<std::uint32_t>(position.y));
    }
    void operator()(const Name& name) {
        (*this)(static_cast<std::uint32_t>(name.text.size()));
        bytes.insert(bytes.end(), name.text.begin(), name.text.end());
    }
    // A tag holds no data but still takes one byte, which the reading side has to consume to stay
    // aligned with the next record.
    void operator()(const Tag&) { bytes.push_back(1); }
};

struct InputArchive {
    // Held by reference, so the buffer must outlive the archive. A temporary passed to load lasts
    // until that call ends.
    const Bytes& bytes;
    std::size_t pos = 0;

    // Runs before each read and throws without moving pos, so no byte past the end is touched.
    void need(const std::size_t count) {
        if (pos + count > bytes.size()) {
            throw std::runtime_error("short read");
        }
    }
    void operator()(std::uint32_t& value) {
        need(4);
        // The loop merges bytes with OR, so whatever the caller left in value must be cleared
        // first.
        value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= static_cast<std::uint32_t>(bytes[pos++]) << shift;
        }
    }
    void operator()(SnapshotPosition& position) {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        (*this)(x);
        (*this)(y);
        // Assigned after both words have arrived, so a short read leaves position as it was. The
        // casts undo those of the writer: -1 is stored as 0xFFFFFFFF and comes back as -1.
        position = SnapshotPosition{static_cast<int>(x), static_cast<int>(y)};
    }
    void operator()(Name& name) {
        std::uint32_t size = 0;
        (*this)(size);
        // The length comes from the data, so it is checked before the iterators below are formed
        // from it.
        need(size);
        name.text.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                         bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
        pos += size;
    }
    void operator()(Tag&) {
        need(1);
        ++pos;
    }
};

// Writes three pools back to back with no type marker between them. The order Name,
// SnapshotPosition, Tag is therefore part of the format and must match load and the hand-written
// word lists.
Bytes save(const entt::registry& registry, const std::vector<entt::entity>& range) {
    OutputArchive archive;
    entt::snapshot{registry}
        .get<Name>(archive, range.begin(), range.end())
        .get<SnapshotPosition>(archive, range.begin(), range.end())
        .get<Tag>(archive, range.begin(), range.end());
    return archive.bytes;
}

void load(entt::registry& registry, const Bytes& bytes) {
    InputArchive archive{bytes};
    // One archive serves the whole chain: its pos carries over, so each pool starts where the
    // previous one stopped. An exception from a short read leaves through here, after earlier
    // records have already reached the registry.
    entt::snapshot_loader{registry}.get<Name>(archive).get<SnapshotPosition>(archive).get<Tag>(archive);
}

// The counter is the object bound at connect time and arrives ahead of the signal's own arguments,
// which are ignored.
void countUp(int& counter, entt::registry&, entt::entity) {
    ++counter;
}

// Uses the same archive as save, so hand-written streams and real ones share one byte order.
Bytes words(std::initializer_list<std::uint32_t> values) {
    OutputArchive archive;
    for (const std::uint32_t value : values) {
        archive(value);
    }
    return archive.bytes;
}

TEST(EnttSnapshot, PoolIsACountThenIdentifierAndComponentInRangeOrder) {
    entt::registry registry;
    const entt::entity a = registry.create();
    const entt::entity b = registry.create();
    const entt::entity outside = registry.create();
    registry.emplace<SnapshotPosition>(a, 1, 2);
    registry.emplace<SnapshotPosition>(b, 3, 4);
    registry.emplace<SnapshotPosition>(outside, 5, 6);
    registry.emplace<Tag>(b);
    // Frees index 0 so that the next create reuses it with a raised version. This puts a non-zero
    // version into the expected bytes.
    registry.destroy(a);
    const entt::entity again = registry.create(); // index 0, version 1
    registry.emplace<SnapshotPosition>(again, 7, 8);

    // A pool without entities still writes its zero count; otherwise the loader would take the
    // next pool's count for this one.
    Bytes expected = words({0});                                              // Name: nothing
    const Bytes positions = words({2, 0x00000001u, 3, 4, 0x00100000u, 7, 8}); // b, then again
    expected.insert(expected.end(), positions.begin(), positions.end());
    // The count is the number of range entities that own the component, 1 here, not the range's
    // length of 2. The tag's single byte is appended separately because words emits four bytes per
    // value.
    const Bytes tags = words({1, 0x00000001u});
    expected.insert(expected.end(), tags.begin(), tags.end());
    expected.push_back(1);

    EXPECT_EQ(save(registry, {b, again}), expected);
}

TEST(EnttSnapshot, LoadRecreatesEntitiesUnderTheirSavedIdentifiers) {
    entt::registry source;
    std::vector<entt::entity> all;
    for (int i = 0; i < 6; ++i) {
        all.push_back(source.create());
    }
    source.destroy(all[1]);
    source.destroy(all[3]);
    // The slot freed last is reused first, so this takes index 3 and leaves index 1 vacant.
    all[3] = source.create(); // index 3, version 1
    source.destroy(all[4]);
    // Deliberately not in index order, and without the live all[2], whose Name must therefore stay
    // out of the snapshot.
    const std::vector<entt::entity> range = {all[5], all[3], all[0]};
    for (const entt::entity value : range) {
        source.emplace<Tag>(value);
        source.emplace<SnapshotPosition>(value, static_cast<int>(entt::to_entity(value)), 1);
    }
    source.emplace<Name>(all[3], "three");
    source.emplace<Name>(all[2], "not saved");

    entt::registry target;
    for (int i = 0; i < 8; ++i) {
        (void)target.create();
    }
    // The saved identifiers have versions 0, 1 and 0 at indices 5, 3 and 0, so two of them differ
    // from what the vacant slots hold. Loading has to impose the saved version.
    target.clear(); // every slot vacant with version 1
    load(target, save(source, range));

    EXPECT_EQ(target.entities().alive(), range.size());
    for (const entt::entity value : range) {
        ASSERT_TRUE(target.valid(value));
        EXPECT_TRUE(target.all_of<Tag>(value));
        EXPECT_EQ(target.get<SnapshotPosition>(value), source.get<SnapshotPosition>(value));
    }
    EXPECT_EQ(target.get<Name>(all[3]).text, "three");
    EXPECT_EQ(target.storage<Name>().size(), 1u);

    // Three of the eight slots are now taken, so six creates outnumber the five vacant ones. A
    // loaded slot still listed as vacant would be handed out again here.
    std::vector<entt::entity> created;
    for (int i = 0; i < 6; ++i) {
        created.push_back(target.create());
    }
    for (const entt::entity value : created) {
        for (const entt::entity loaded : range) {
            // Compares indices alone, since two identifiers with different versions could differ
            // and still share a slot.
            EXPECT_NE(entt::to_entity(value), entt::to_entity(loaded));
        }
    }
    EXPECT_EQ(target.entities().alive(), range.size() + created.size());
}

// Records each tagged entity and whether it already carried its SnapshotPosition.
struct TagListener {
    std::vector<std::pair<entt::entity, bool>> seen;
    void tagged(entt::registry& registry, entt::entity value) {
        seen.emplace_back(value, registry.all_of<SnapshotPosition>(value));
    }
};

// The position pool is loaded before the tag pool, so withPosition already exists when its tag
// arrives, while tagOnly is created by its tag record. Two live entities show that the tag did not
// create withPosition a second time.
TEST(EnttSnapshot, LaterPoolsFindTheEntityAndListenersSeeEarlierComponents) {
    entt::registry source;
    const entt::entity withPosition = source.create();
    const entt::entity tagOnly = source.create();
    source.emplace<SnapshotPosition>(withPosition, 1, 1);
    source.emplace<Tag>(withPosition);
    source.emplace<Tag>(tagOnly);

    // Declared before the registry that refers to it, so it is destroyed after it.
    TagListener listener;
    entt::registry target;
    target.on_construct<Tag>().connect<&TagListener::tagged>(listener);
    load(target, save(source, {tagOnly, withPosition}));

    EXPECT_EQ(target.entities().alive(), 2u);
    EXPECT_EQ(listener.seen,
              (std::vector<std::pair<entt::entity, bool>>{{tagOnly, false}, {withPosition, true}}));
}

TEST(EnttSnapshot, ReadFailureKeepsWhatWasReadAndAddsNothingOfTheCutRecord) {
    entt::registry source;
    const entt::entity named = source.create();
    const entt::entity plain = source.create();
    source.emplace<Name>(named, "n");
    source.emplace<SnapshotPosition>(named, 1, 2);
    source.emplace<SnapshotPosition>(plain, 3, 4);
    Bytes bytes = save(source, {named, plain});
    // Name pool: 4 + 4 + 4 + 1 bytes; SnapshotPosition pool: count, named's record (12), then cut
    // inside plain's record after its identifier and x.
    bytes.resize(13 + 4 + 12 + 8);

    entt::registry target;
    // After plain's identifier and x, pos is 37, the buffer's full size. Reading y needs 37 + 4 =
    // 41 bytes, so need throws.
    EXPECT_THROW(load(target, bytes), std::runtime_error);
    EXPECT_TRUE(target.valid(named));
    EXPECT_EQ(target.get<Name>(named).text, "n");
    EXPECT_EQ(target.get<SnapshotPosition>(named), (SnapshotPosition{1, 2}));
    // The identifier had been read, but the entity is not created until its component is complete.
    EXPECT_FALSE(target.valid(plain));
    EXPECT_EQ(target.entities().alive(), 1u);
}

TEST(EnttSnapshot, RepeatedRecordReplacesTheComponent) {
    // No names, two position records for index 2 version 3, no tags. The first record constructs
    // the component, the second updates it, hence one call of each listener.
    Bytes bytes = words({0, 2, 0x00300002u, 1, 1, 0x00300002u, 9, 9, 0});
    entt::registry target;
    int constructed = 0;
    int updated = 0;
    target.on_construct<SnapshotPosition>().connect<&countUp>(constructed);
    target.on_update<SnapshotPosition>().connect<&countUp>(updated);
    load(target, bytes);
    EXPECT_EQ(target.entities().alive(), 1u);
    EXPECT_EQ(target.get<SnapshotPosition>(makeEntity(2, 3)), (SnapshotPosition{9, 9}));
    EXPECT_EQ(constructed, 1);
    EXPECT_EQ(updated, 1);
}

TEST(EnttSnapshot, IdentifierWhoseSlotIsTakenGivesAFreshEntity) {
    entt::registry target;
    const entt::entity live = target.create();
    target.emplace<SnapshotPosition>(live, 5, 5);
    // The record asks for index 0 version 3, but live holds index 0 with version 0. The loader
    // leaves live alone and puts the component on a new entity, which gets index 1.
    load(target, words({0, 1, 0x00300000u, 7, 7, 0}));
    EXPECT_EQ(target.get<SnapshotPosition>(live), (SnapshotPosition{5, 5}));
    EXPECT_EQ(target.get<SnapshotPosition>(makeEntity(1, 0)), (SnapshotPosition{7, 7}));
    EXPECT_FALSE(target.valid(makeEntity(0, 3)));
}

} // namespace
