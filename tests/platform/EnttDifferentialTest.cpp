// Random operations on a registry and on a plain model of it (ordered maps for components, a
// vector stack for the free list), compared after every step: every slot of the entity table,
// the free-list head, every storage's packed order and values, view results and signal counts.
#include "entt/entt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using traits = entt::entt_traits<entt::entity>;

struct Number {
    int value = 0;
};
// The registry stores the decimal text of the number that the model keeps, so 42 in the model has
// to read as "42" here.
struct Text {
    std::string value;
};
struct Flag {};

// The model of one component type: values by entity and the packed order, with swap-and-pop.
struct ModelPool {
    std::map<entt::entity, int> values;
    std::vector<entt::entity> packed;
    int constructed = 0;
    int updated = 0;
    int destroyed = 0;

    bool has(entt::entity value) const { return values.count(value) != 0; }
    void add(entt::entity value, int number) {
        values[value] = number;
        packed.push_back(value);
        ++constructed;
    }
    // The value must be present, because the search result is dereferenced without a check. The
    // last entity fills the hole: {a, b, c, d} without b becomes {a, d, c}. Dropping the last one
    // copies it onto itself and pops it.
    void drop(entt::entity value) {
        auto it = std::find(packed.begin(), packed.end(), value);
        *it = packed.back();
        packed.pop_back();
        values.erase(value);
        ++destroyed;
    }
    void clear() {
        while (!packed.empty()) {
            drop(packed.back());
        }
    }
};

struct Model {
    // A vacant slot here keeps its own index and the version for its next use, which differs from
    // what the registry stores; slotValue() translates.
    std::vector<entt::entity> slots; // live identifier, or the entity with the pending version
    std::vector<bool> live;
    std::vector<std::uint32_t> freeList; // back() is the head
    ModelPool number;                    // created first
    ModelPool text;
    ModelPool flag;

    entt::entity take(std::uint32_t index, std::uint32_t version) {
        slots[index] = traits::construct(index, version);
        live[index] = true;
        return slots[index];
    }
    entt::entity create() {
        if (!freeList.empty()) {
            const std::uint32_t index = freeList.back();
            freeList.pop_back();
            return take(index, entt::to_version(slots[index]));
        }
        slots.push_back(entt::entity{});
        live.push_back(false);
        return take(static_cast<std::uint32_t>(slots.size() - 1), 0);
    }
    // Honours the hint for an index beyond the table or a vacant one; a live index gives an
    // ordinary create(). A null hint has no branch of its own: the test passes indices below 4 or
    // at most slots.size() + 1.
    entt::entity create(entt::entity hint) {
        const std::uint32_t index = entt::to_entity(hint);
        std::uint32_t version = entt::to_version(hint);
        // The all-ones version marks vacant slots, so an entity may not carry it: hint (2, 0xFFF)
        // gives (2, 0).
        version = version == traits::version_mask ? 0 : version;
        if (index >= slots.size()) {
            const auto first = static_cast<std::uint32_t>(slots.size());
            slots.resize(index + 1);
            live.resize(index + 1, false);
            // Counts down so that the lowest new index ends at the back, ahead of older free
            // slots. With one slot and hint index 4 it pushes 3, 2, 1, and the next create()
            // returns index 1.
            for (std::uint32_t gap = index; gap-- > first;) {
                slots[gap] = traits::construct(gap, 0);
                freeList.push_back(gap);
            }
            return take(index, version);
        }
        if (live[index]) {
            return create();
        }
        // The index can sit anywhere in the list. Erasing it keeps the order of the others, and
        // the hint's version replaces the pending one.
        freeList.erase(std::find(freeList.begin(), freeList.end(), index));
        return take(index, version);
    }
    // The live test is needed besides the comparison, because a vacant slot already holds the
    // identifier that its next plain create() will return.
    bool valid(entt::entity value) const {
        const std::uint32_t index = entt::to_entity(value);
        return index < slots.size() && live[index] && slots[index] == value;
    }
    void release(entt::entity value) {
        const std::uint32_t index = entt::to_entity(value);
        live[index] = false;
        // The version advances at release, which makes the old identifier stale at once; 0xFFE is
        // followed by 0.
        slots[index] = traits::construct(index, traits::next_version(entt::to_version(value)));
        freeList.push_back(index);
    }
    void destroy(entt::entity value) {
        if (!valid(value)) {
            return;
        }
        for (ModelPool* pool : {&number, &text, &flag}) {
            if (pool->has(value)) {
                pool->drop(value);
            }
        }
        release(value);
    }
    void clear() {
        number.clear();
        text.clear();
        flag.clear();
        // Goes down from the highest index so that index 0 is released last and reused first.
        // Components are dropped before this, while their entities are still live.
        for (std::size_t index = slots.size(); index-- > 0;) {
            if (live[index]) {
                release(slots[index]);
            }
        }
    }
    // The expected slot value: the identifier, or the vacant version with the next free index.
    entt::entity slotValue(std::uint32_t index) const {
        if (live[index]) {
            return slots[index];
        }
        const auto at = std::find(freeList.begin(), freeList.end(), index);
        // The entry before this one in freeList is the next to be reused after it. For {2, 0, 1}
        // slot 1 links to 0, slot 0 to 2, and slot 2 holds entity_mask as the end.
        const std::uint32_t next = at == freeList.begin() ? traits::entity_mask : *(at - 1);
        return traits::construct(next, traits::version_mask);
    }
};

template <typename Type> struct Counter {
    int constructed = 0;
    int updated = 0;
    int destroyed = 0;
    void onConstruct(entt::registry&, entt::entity) { ++constructed; }
    void onUpdate(entt::registry&, entt::entity) { ++updated; }
    void onDestroy(entt::registry& registry, entt::entity value) {
        ++destroyed;
        EXPECT_TRUE(registry.all_of<Type>(value)) << "destruction fires before removal";
    }
    void connect(entt::registry& registry) {
        registry.on_construct<Type>().template connect<&Counter::onConstruct>(*this);
        registry.on_update<Type>().template connect<&Counter::onUpdate>(*this);
        registry.on_destroy<Type>().template connect<&Counter::onDestroy>(*this);
    }
};

template <typename Type>
void expectPool(const entt::registry& registry, const ModelPool& model, const Counter<Type>& counter) {
    const auto& storage = registry.storage<Type>();
    // An ASSERT leaves this helper and not the test. Stopping here keeps the loop below from
    // asking the storage for entities it may lack.
    ASSERT_EQ(std::vector<entt::entity>(storage.begin(), storage.end()), model.packed);
    for (const auto& [value, number] : model.values) {
        if constexpr (std::is_same_v<Type, Number>) {
            EXPECT_EQ(storage.get(value).value, number);
        } else if constexpr (std::is_same_v<Type, Text>) {
            EXPECT_EQ(storage.get(value).value, std::to_string(number));
        }
    }
    EXPECT_EQ(counter.constructed, model.constructed);
    EXPECT_EQ(counter.updated, model.updated);
    EXPECT_EQ(counter.destroyed, model.destroyed);
}

class EnttDifferential : public ::testing::TestWithParam<unsigned> {};

TEST_P(EnttDifferential, RegistryMatchesTheModelAfterEveryOperation) {
    // The seed fixes the generator's output, but the standard leaves the distribution's algorithm
    // to the library, so one seed can give other steps on another platform.
    std::mt19937 random{GetParam()};
    const auto pick = [&](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>{0, bound - 1}(random);
    };

    entt::registry registry;
    Model model;
    Counter<Number> numbers;
    Counter<Text> texts;
    Counter<Flag> flags;
    numbers.connect(registry);
    texts.connect(registry);
    flags.connect(registry);

    // Live or stale identifiers, and now and then one that never existed.
    const auto anyEntity = [&]() {
        const std::size_t size = model.slots.size() + 2;
        const auto index = static_cast<std::uint32_t>(pick(size));
        if (index < model.slots.size() && pick(4) != 0) {
            // A vacant slot yields its pending version plus one, so the identifier does not match
            // the one the next create() gives: pending 3 yields 4.
            return model.live[index] ? model.slots[index]
                                     : traits::construct(index, entt::to_version(model.slots[index]) + 1);
        }
        return traits::construct(index, static_cast<std::uint32_t>(pick(3)));
    };

    for (int step = 0; step < 3000; ++step) {
        const entt::entity target = anyEntity();
        const bool alive = model.valid(target);
        const int number = static_cast<int>(pick(1000));
        const std::size_t operation = pick(100);
        // A branch whose extra condition fails passes the step on to a later one. With a dead
        // target, operation 40 skips the four component branches and ends in remove<Number, Flag>,
        // which must return 0. From 93 on nothing is changed.
        if (operation < 15) {
            ASSERT_EQ(registry.create(), model.create());
        } else if (operation < 22) {
            const entt::entity hint =
                pick(8) == 0 ? traits::construct(static_cast<std::uint32_t>(pick(4)), 0xFFF) : target;
            ASSERT_EQ(registry.create(hint), model.create(hint));
        } else if (operation < 32) {
            registry.destroy(target);
            model.destroy(target);
        } else if (operation < 50 && alive) {
            registry.emplace_or_replace<Number>(target, number);
            if (model.number.has(target)) {
                model.number.values[target] = number;
                ++model.number.updated;
            } else {
                model.number.add(target, number);
            }
        } else if (operation < 60 && alive && !model.text.has(target)) {
            registry.emplace<Text>(target, std::to_string(number));
            model.text.add(target, number);
        } else if (operation < 65 && model.text.has(target)) {
            // No test of alive is needed here: a destroyed entity has lost its Text in the model,
            // so has() implies a live one. The single patch must give one update signal.
            registry.patch<Text>(target, [&](Text& text) { text.value = std::to_string(number); });
            model.text.values[target] = number;
            ++model.text.updated;
        } else if (operation < 75 && alive && !model.flag.has(target)) {
            registry.emplace<Flag>(target);
            model.flag.add(target, 0);
        } else if (operation < 88) {
            const std::size_t removed = registry.remove<Number, Flag>(target);
            std::size_t expected = 0;
            for (ModelPool* pool : {&model.number, &model.flag}) {
                if (pool->has(target)) {
                    pool->drop(target);
                    ++expected;
                }
            }
            ASSERT_EQ(removed, expected);
        } else if (operation < 92) {
            registry.clear<Text>();
            model.text.clear();
        } else if (operation < 93) {
            registry.clear();
            model.clear();
        }

        const entt::entity_table& table = registry.entities();
        ASSERT_EQ(table.size(), model.slots.size());
        ASSERT_EQ(table.free_list(), model.freeList.empty() ? traits::entity_mask : model.freeList.back());
        for (std::uint32_t index = 0; index < model.slots.size(); ++index) {
            // Vacant slots are compared as well, so a wrong link inside the free list shows up
            // here and not first at a later create().
            ASSERT_EQ(table.data()[index], model.slotValue(index)) << "slot " << index << " at step " << step;
        }
        EXPECT_EQ(registry.valid(target), model.valid(target));
        expectPool(registry, model.number, numbers);
        expectPool(registry, model.text, texts);
        expectPool(registry, model.flag, flags);

        const auto view = registry.view<Number, Text>(entt::exclude<Flag>);
        // The view is driven by the smaller storage, with Number on a tie, and runs through it
        // from back to front. With Number {a, b, c} and Text {c, a} the expected order is a, c.
        const std::vector<entt::entity>& driver =
            model.text.packed.size() < model.number.packed.size() ? model.text.packed : model.number.packed;
        std::vector<entt::entity> expected;
        for (auto it = driver.rbegin(); it != driver.rend(); ++it) {
            if (model.number.has(*it) && model.text.has(*it) && !model.flag.has(*it)) {
                expected.push_back(*it);
            }
        }
        ASSERT_EQ(std::vector<entt::entity>(view.begin(), view.end()), expected) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, EnttDifferential, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

} // namespace
