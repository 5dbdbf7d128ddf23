// Entity identifiers and the entity table: layout, null and tombstone, recycling, the free list
// and creation from a hint.
#include "entt/entt.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using traits = entt::entt_traits<entt::entity>;

// Packs the index into the low 20 bits and the version into the 12 bits above them, so the
// expected values in these tests read as (index, version).
entt::entity make(std::uint32_t index, std::uint32_t version) {
    return traits::construct(index, version);
}

TEST(EnttEntity, IdentifierHoldsIndexInLowBitsAndVersionInHighBits) {
    struct Case {
        std::uint32_t index;
        std::uint32_t version;
        std::uint32_t value;
    };
    // Second row: version 3 shifted up by 20 bits is 0x00300000, and index 5 makes it 0x00300005.
    // The third row holds the largest index and version that are neither null nor vacant.
    const Case cases[] = {{0, 0, 0x00000000u},
                          {5, 3, 0x00300005u},
                          {0xFFFFE, 0xFFE, 0xFFEFFFFEu},
                          {0xABCDE, 0x123, 0x123ABCDEu}};
    for (const Case& c : cases) {
        const entt::entity value = make(c.index, c.version);
        EXPECT_EQ(entt::to_integral(value), c.value);
        EXPECT_EQ(entt::to_entity(value), c.index);
        EXPECT_EQ(entt::to_version(value), c.version);
    }
}

TEST(EnttEntity, NullMatchesEveryIdentifierWhoseIndexIsAllOnes) {
    EXPECT_EQ(entt::to_integral(entt::entity{entt::null}), 0xFFFFFFFFu);
    EXPECT_TRUE(entt::entity{0xFFFFFFFFu} == entt::null);
    // The comparison looks at the index alone: version 7 still counts as null, while index 0xFFFFE
    // with an all-ones version does not.
    EXPECT_TRUE(entt::null == make(0xFFFFF, 7));
    EXPECT_TRUE(make(0xFFFFE, 0xFFF) != entt::null);
    EXPECT_TRUE(make(0, 0) != entt::null);
}

TEST(EnttEntity, TombstoneMatchesEveryIdentifierWhoseVersionIsAllOnes) {
    EXPECT_TRUE(make(3, 0xFFF) == entt::tombstone);
    EXPECT_TRUE(make(3, 0xFFE) != entt::tombstone);
    // Null has all bits set, so it passes the version test as well; equality with tombstone does
    // not rule out null.
    EXPECT_TRUE(entt::entity{entt::null} == entt::tombstone);
}

TEST(EnttEntity, NextVersionCountsUpAndSkipsTheVacantVersion) {
    EXPECT_EQ(traits::next_version(0), 1);
    EXPECT_EQ(traits::next_version(0xFFD), 0xFFE);
    // 0xFFF marks a vacant slot, so the count goes from 0xFFE straight to 0.
    EXPECT_EQ(traits::next_version(0xFFE), 0);
}

TEST(EnttEntity, NewEntitiesTakeConsecutiveIndicesAtVersionZero) {
    entt::registry registry;
    for (std::uint32_t index = 0; index < 5; ++index) {
        EXPECT_EQ(registry.create(), make(index, 0));
    }
    EXPECT_EQ(registry.entities().size(), 5u);
    EXPECT_EQ(registry.entities().alive(), 5u);
}

TEST(EnttEntity, DestroyedIndexComesBackWithTheNextVersionAndTheOldIdIsStale) {
    entt::registry registry;
    const entt::entity first = registry.create();
    const entt::entity kept = registry.create();
    registry.destroy(first);
    EXPECT_FALSE(registry.valid(first));
    EXPECT_TRUE(registry.valid(kept));

    const entt::entity second = registry.create();
    EXPECT_EQ(second, make(0, 1));
    EXPECT_TRUE(registry.valid(second));
    EXPECT_FALSE(registry.valid(first));
}

TEST(EnttEntity, RecyclingOneIndexSkipsTheVacantVersion) {
    entt::registry registry;
    entt::entity value = registry.create();
    // Runs up to the last usable version, 0xFFE. The release after the loop wraps to 0, so the
    // table hands out the very identifier it started with.
    for (std::uint32_t version = 1; version <= 0xFFE; ++version) {
        registry.destroy(value);
        value = registry.create();
        ASSERT_EQ(value, make(0, version));
    }
    registry.destroy(value);
    EXPECT_EQ(registry.create(), make(0, 0));
}

TEST(EnttEntity, FreeListIsLastReleasedFirstReused) {
    entt::registry registry;
    const entt::entity a = registry.create();
    const entt::entity b = registry.create();
    const entt::entity c = registry.create();
    registry.destroy(a);
    registry.destroy(c);
    registry.destroy(b);
    // Released in the order a, c, b, the list reads b, c, a. The next three creations use it up,
    // and the fourth has to open index 3.
    EXPECT_EQ(registry.entities().free_list(), entt::to_entity(b));
    EXPECT_EQ(registry.create(), make(1, 1));
    EXPECT_EQ(registry.create(), make(2, 1));
    EXPECT_EQ(registry.create(), make(0, 1));
    EXPECT_EQ(registry.entities().free_list(), traits::entity_mask);
    EXPECT_EQ(registry.create(), make(3, 0));
}

TEST(EnttEntity, VacantSlotHoldsTheVacantVersionAndLinksTheNextFreeSlot) {
    entt::registry registry;
    const entt::entity a = registry.create();
    const entt::entity b = registry.create();
    registry.destroy(a);
    registry.destroy(b);
    const entt::entity* slots = registry.entities().data();
    EXPECT_TRUE(slots[0] == entt::tombstone);
    EXPECT_TRUE(slots[1] == entt::tombstone);
    EXPECT_EQ(entt::to_entity(slots[1]), 0u) << "b's slot links to a's";
    EXPECT_EQ(entt::to_entity(slots[0]), traits::entity_mask) << "a's slot ends the list";
    EXPECT_FALSE(registry.valid(slots[0]));
}

TEST(EnttEntity, ValidRejectsNullIndicesBeyondTheTableAndVacantSlots) {
    entt::registry registry;
    const entt::entity a = registry.create();
    // Leaves slot 1 vacant, so its raw content can be tried as an identifier below.
    registry.destroy(registry.create());
    EXPECT_TRUE(registry.valid(a));
    EXPECT_FALSE(registry.valid(entt::null));
    EXPECT_FALSE(registry.valid(make(7, 0)));
    EXPECT_FALSE(registry.valid(registry.entities().data()[1]));
    // This index is live, but at version 0; the identifier it would get after a release is refused
    // as well.
    EXPECT_FALSE(registry.valid(make(0, 1)));
}

TEST(EnttEntity, DestroyingAnInvalidEntityChangesNothing) {
    entt::registry registry;
    const entt::entity a = registry.create();
    registry.destroy(a);
    const std::uint32_t head = registry.entities().free_list();
    // A second release of the same slot would link it to itself in the free list and advance its
    // version again. The unchanged head and the version 1 at the end show that neither happens.
    registry.destroy(a);
    registry.destroy(entt::null);
    registry.destroy(make(40, 0));
    EXPECT_EQ(registry.entities().free_list(), head);
    EXPECT_EQ(registry.entities().size(), 1u);
    EXPECT_EQ(registry.create(), make(0, 1));
}

// One row of the table test: setup prepares an empty registry, hint goes to create(), and the
// result must equal expected. next then shows the state of the free list from outside.
struct HintCase {
    std::string name;
    std::function<void(entt::registry&)> setup;
    entt::entity hint;
    entt::entity expected;
    std::vector<entt::entity> next; // what the following create() calls return
};

TEST(EnttEntity, CreateFromHint) {
    const auto three = [](entt::registry& registry) {
        for (int i = 0; i < 3; ++i) {
            (void)registry.create();
        }
    };
    // Follow the second row: index 0 is created and released, then hint index 3 opens slots 1 and
    // 2 as free. These are reused first, index 0 follows at version 1, and a new slot 4 is opened
    // last.
    const std::vector<HintCase> cases = {
        {"beyond the table: grows, the slots between become free, lowest first",
         [](entt::registry&) {},
         make(4, 3),
         make(4, 3),
         {make(0, 0), make(1, 0), make(2, 0), make(3, 0), make(5, 0)}},
        {"beyond a table with free slots: new gap slots come before older free ones",
         [](entt::registry& registry) { registry.destroy(registry.create()); },
         make(3, 0),
         make(3, 0),
         {make(1, 0), make(2, 0), make(0, 1), make(4, 0)}},
        {"vacant slot: taken out of the free list with the hint's version",
         [&](entt::registry& registry) {
             three(registry);
             // Slot 1 is the single free slot here; once the hint takes it the list is empty, so
             // the next creation opens index 3.
             registry.destroy(make(1, 0));
         },
         make(1, 7),
         make(1, 7),
         {make(3, 0)}},
        {"vacant slot in the middle of the free list keeps the others linked",
         [&](entt::registry& registry) {
             three(registry);
             registry.destroy(make(0, 0));
             registry.destroy(make(1, 0));
             // The list now reads 2, 1, 0. Taking 1 out has to join 2 to 0, or index 0 would be
             // lost or 1 handed out twice.
             registry.destroy(make(2, 0));
         },
         make(1, 9),
         make(1, 9),
         {make(2, 1), make(0, 1), make(3, 0)}},
        {"live slot with another version: a fresh entity", three, make(1, 5), make(3, 0), {make(4, 0)}},
        {"the live entity itself: a fresh entity", three, make(2, 0), make(3, 0), {make(4, 0)}},
        {"null: a fresh entity", three, entt::null, make(3, 0), {make(4, 0)}},
        {"vacant version in the hint becomes version 0",
         [](entt::registry&) {},
         make(2, 0xFFF),
         make(2, 0),
         {make(0, 0), make(1, 0), make(3, 0)}},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        entt::registry registry;
        c.setup(registry);
        const entt::entity created = registry.create(c.hint);
        EXPECT_EQ(created, c.expected);
        EXPECT_TRUE(registry.valid(created));
        for (const entt::entity expected : c.next) {
            EXPECT_EQ(registry.create(), expected);
        }
    }
}

TEST(EnttEntity, FullTableRefusesAnotherEntity) {
    entt::registry registry;
    // Asking for the highest index first turns all lower ones into free slots at once. Index
    // 0xFFFFF belongs to null, so the table ends at 0xFFFFE and holds 0xFFFFF slots.
    const entt::entity last = registry.create(make(0xFFFFE, 0));
    ASSERT_EQ(registry.entities().size(), entt::entity_table::max_size);
    for (std::uint32_t index = 0; index < 0xFFFFE; ++index) {
        ASSERT_EQ(registry.create(), make(index, 0));
    }
    // With the free list empty and no index left, creation throws; the two checks after it show
    // that the entities already there are kept.
    EXPECT_THROW((void)registry.create(), std::length_error);
    EXPECT_TRUE(registry.valid(last));
    EXPECT_EQ(registry.entities().alive(), entt::entity_table::max_size);
}

TEST(EnttEntity, ClearReleasesEveryEntityLowestIndexFirstOnTheFreeList) {
    entt::registry registry;
    std::vector<entt::entity> entities;
    for (int i = 0; i < 4; ++i) {
        entities.push_back(registry.create());
    }
    registry.destroy(entities[2]);
    // Takes back index 2 at version 1, so clear() must advance this slot to 2 while the others go
    // from 0 to 1.
    entities[2] = registry.create(); // version 1
    registry.clear();
    EXPECT_EQ(registry.entities().alive(), 0u);
    for (const entt::entity value : entities) {
        EXPECT_FALSE(registry.valid(value));
    }
    EXPECT_EQ(registry.create(), make(0, 1));
    EXPECT_EQ(registry.create(), make(1, 1));
    EXPECT_EQ(registry.create(), make(2, 2));
    EXPECT_EQ(registry.create(), make(3, 1));
}

TEST(EnttEntity, EachVisitsLiveEntitiesByIndex) {
    entt::registry registry;
    for (int i = 0; i < 4; ++i) {
        (void)registry.create();
    }
    // Leaves a hole at index 1 that each() has to pass over.
    registry.destroy(make(1, 0));
    std::vector<entt::entity> seen;
    registry.entities().each([&](entt::entity value) { seen.push_back(value); });
    EXPECT_EQ(seen, (std::vector<entt::entity>{make(0, 0), make(2, 0), make(3, 0)}));
}

} // namespace
