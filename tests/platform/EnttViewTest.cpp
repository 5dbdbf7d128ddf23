// Views: which entities they yield, in which order, and what may change while they iterate.
#include "entt/entt.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct A {
    int value = 0;
};
struct B {
    int value = 0;
};
struct Hidden {};

// Copies the entities in iteration order, so comparisons with the result check the order as well
// as the contents.
template <typename View> std::vector<entt::entity> collect(const View& view) {
    return std::vector<entt::entity>(view.begin(), view.end());
}

// Five entities: all carry A (packed 0..4), B is on 4 then 2 then 1, Hidden on 2.
class EnttView : public ::testing::Test {
protected:
    EnttView() {
        for (int i = 0; i < 5; ++i) {
            e.push_back(registry.create());
            registry.emplace<A>(e.back(), i);
        }
        // B's values are ten times A's on the same entity, so a sum identifies its entity: e[1]
        // gives 1 + 10 = 11. The insertion order 4, 2, 1 is deliberately unsorted, to tell packed
        // order from index order.
        registry.emplace<B>(e[4], 40);
        registry.emplace<B>(e[2], 20);
        registry.emplace<B>(e[1], 10);
        registry.emplace<Hidden>(e[2]);
    }

    entt::registry registry;
    std::vector<entt::entity> e;
};

TEST_F(EnttView, SingleComponentViewWalksThePackedArrayFromLastToFirst) {
    EXPECT_EQ(collect(registry.view<A>()), (std::vector<entt::entity>{e[4], e[3], e[2], e[1], e[0]}));
}

TEST_F(EnttView, SeveralComponentsAreDrivenByTheSmallestStorage) {
    // B is smaller than A: its packed order (4, 2, 1) read backwards.
    EXPECT_EQ(collect(registry.view<A, B>()), (std::vector<entt::entity>{e[1], e[2], e[4]}));
    EXPECT_EQ(collect(registry.view<B, A>()), (std::vector<entt::entity>{e[1], e[2], e[4]}));
    // The hint is the size of the driving storage, B with 3, not a count of matches.
    EXPECT_EQ((registry.view<A, B>().size_hint()), 3u);
}

TEST_F(EnttView, TiedStoragesLetTheFirstListedDrive) {
    entt::registry tied;
    const entt::entity x = tied.create();
    const entt::entity y = tied.create();
    tied.emplace<A>(x);
    tied.emplace<A>(y);
    // B is filled in the opposite order to A. Both hold two entities, so the result reveals which
    // one drives: A (x, y) backwards gives y, x and B (y, x) backwards gives x, y.
    tied.emplace<B>(y);
    tied.emplace<B>(x);
    EXPECT_EQ(collect(tied.view<A, B>()), (std::vector<entt::entity>{y, x}));
    EXPECT_EQ(collect(tied.view<B, A>()), (std::vector<entt::entity>{x, y}));
}

TEST_F(EnttView, EntitiesMissingAComponentOrCarryingAnExcludedOneAreSkipped) {
    // A backwards is 4, 3, 2, 1, 0; dropping the holders of B (4, 2, 1) leaves 3, 0.
    EXPECT_EQ(collect(registry.view<A>(entt::exclude<B>)), (std::vector<entt::entity>{e[3], e[0]}));
    EXPECT_EQ(collect(registry.view<A, B>(entt::exclude<Hidden>)), (std::vector<entt::entity>{e[1], e[4]}));
    // The one holder of Hidden, e[2], also carries A.
    EXPECT_TRUE(collect(registry.view<Hidden>(entt::exclude<A>)).empty());
    const auto view = registry.view<A, B>(entt::exclude<Hidden>);
    EXPECT_TRUE(view.contains(e[4]));
    // e[2] has both components but is excluded by Hidden; e[3] fails because it lacks B.
    EXPECT_FALSE(view.contains(e[2]));
    EXPECT_FALSE(view.contains(e[3]));
}

TEST_F(EnttView, EachPassesTheEntityWhenTheFunctionTakesIt) {
    std::vector<std::pair<entt::entity, int>> withEntity;
    registry.view<A, B>(entt::exclude<Hidden>).each([&](entt::entity value, A& a, B& b) {
        withEntity.emplace_back(value, a.value + b.value);
    });
    EXPECT_EQ(withEntity, (std::vector<std::pair<entt::entity, int>>{{e[1], 11}, {e[4], 44}}));

    int sum = 0;
    registry.view<B>().each([&](B& b) { sum += b.value; });
    EXPECT_EQ(sum, 70);
}

TEST_F(EnttView, ComponentsReachedThroughAViewAreTheStoredOnes) {
    registry.view<A>().each([](A& a) { a.value *= 2; });
    EXPECT_EQ(registry.get<A>(e[3]).value, 6);
    const auto view = registry.view<A, B>();
    view.get<B>(e[4]).value = 7;
    EXPECT_EQ(registry.get<B>(e[4]).value, 7);
    // Binds to the stored components. A on e[1] was doubled from 1 to 2 above, so the sum is 2 +
    // 10 = 12.
    const auto [a, b] = view.get(e[1]);
    EXPECT_EQ(a.value + b.value, 12);
}

TEST_F(EnttView, ConstRegistryGivesViewsOfConstComponents) {
    const entt::registry& readOnly = registry;
    int sum = 0;
    // The component is named const because a const registry gives read access. Without the holders
    // of B, e[3] and e[0] remain, so the sum is 3 + 0.
    readOnly.view<const A>(entt::exclude<B>).each([&](entt::entity, const A& a) { sum += a.value; });
    EXPECT_EQ(sum, 3);
}

TEST_F(EnttView, RemovingTheCurrentEntityDuringIterationVisitsEveryEntityOnce) {
    std::vector<entt::entity> seen;
    for (const entt::entity value : registry.view<A>()) {
        seen.push_back(value);
        // Removal fills the gap with the last packed element. Walking from the back, that element
        // is the current one or one already visited, so nothing is skipped or repeated.
        registry.remove<A>(value);
    }
    EXPECT_EQ(seen, (std::vector<entt::entity>{e[4], e[3], e[2], e[1], e[0]}));
    EXPECT_TRUE(registry.storage<A>().empty());

    seen.clear();
    registry.view<B>().each([&](entt::entity value, B&) {
        seen.push_back(value);
        // Destroying also takes the entity out of B, the storage being walked, so the same
        // backward order is relied on here.
        registry.destroy(value);
    });
    EXPECT_EQ(seen, (std::vector<entt::entity>{e[1], e[2], e[4]}));
    EXPECT_TRUE(registry.storage<B>().empty());
}

TEST_F(EnttView, EntitiesAddedToTheDrivingStorageDuringIterationAreNotVisited) {
    int visits = 0;
    registry.view<B>().each([&](B&) {
        ++visits;
        // New entries go behind the starting point while the walk heads for the front, so the loop
        // ends after the original three and B grows from 3 to 6.
        registry.emplace<B>(registry.create());
    });
    EXPECT_EQ(visits, 3);
    EXPECT_EQ(registry.storage<B>().size(), 6u);
}

TEST_F(EnttView, EmptyViewYieldsNothingAndItsFrontIsNull) {
    // Requiring and excluding the same component can match no entity, although both storages hold
    // some.
    const auto view = registry.view<Hidden, B>(entt::exclude<Hidden>);
    EXPECT_TRUE(view.begin() == view.end());
    EXPECT_TRUE(view.front() == entt::null);
    // The front is the first entity in iteration order, which is the last one packed.
    EXPECT_EQ(registry.view<A>().front(), e[4]);
}

} // namespace
