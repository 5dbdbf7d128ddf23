// Components and signals of the registry: values, presence tests, the order of signals
// relative to the stored value, swap-and-pop removal, and the orders of clear and destroy.
#include "entt/entt.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The defaults are not zero, so a default value can be told from zeroed memory. Without a
// constructor it stays an aggregate, and emplace must build it from a list such as 1, 2.
struct Position {
    int x = 7;
    int y = 8;
};
// Has no initializers: the zeros expected after an emplace without arguments show that the value
// is zeroed and not left undefined.
struct Plain {
    int a;
    double b;
};
// The constructor rules out aggregate initialization, so emplace has to call it; being explicit,
// it also rules out an implicit conversion from a string.
struct Label {
    explicit Label(std::string value = "none") : text{std::move(value)} {}
    std::string text;
};
struct Marker {};

// Records every signal it hears as "kind:index" plus what the listener saw of the component.
struct Journal {
    std::vector<std::string> lines;

    // Connects one function per signal, told apart by the letter in the template argument. The
    // sinks refer to this journal, so it must not move while the registry can signal.
    template <typename Type> void listen(entt::registry& registry) {
        registry.on_construct<Type>().template connect<&Journal::heard<Type, 'c'>>(*this);
        registry.on_update<Type>().template connect<&Journal::heard<Type, 'u'>>(*this);
        registry.on_destroy<Type>().template connect<&Journal::heard<Type, 'd'>>(*this);
    }

    // Reads the component at the moment of the signal, so a line shows whether the value was
    // already stored or still there. An update that leaves x at 30 on the entity with index 0
    // gives "u:0=30".
    template <typename Type, char Kind> void heard(entt::registry& registry, entt::entity value) {
        std::string line{Kind};
        line += ':' + std::to_string(entt::to_entity(value));
        if constexpr (std::is_same_v<Type, Position>) {
            const Position* position = registry.try_get<Position>(value);
            line += position ? "=" + std::to_string(position->x) : "=absent";
        } else {
            line += registry.all_of<Type>(value) ? "=present" : "=absent";
        }
        // No expected list contains this suffix, so a signal for an entity that is already
        // released fails the comparison.
        if (!registry.valid(value)) {
            line += " invalid";
        }
        lines.push_back(line);
    }
};

TEST(EnttRegistry, EmplaceWithoutArgumentsGivesTheDefaultValue) {
    entt::registry registry;
    const entt::entity value = registry.create();
    EXPECT_EQ(registry.emplace<Position>(value).x, 7);
    const Plain& plain = registry.emplace<Plain>(value);
    EXPECT_EQ(plain.a, 0);
    EXPECT_EQ(plain.b, 0.0);
    EXPECT_EQ(registry.emplace<Label>(value).text, "none");
}

TEST(EnttRegistry, EmplaceBuildsAggregatesAndConstructedTypesFromArguments) {
    entt::registry registry;
    const entt::entity value = registry.create();
    registry.emplace<Position>(value, 1, 2);
    registry.emplace<Label>(value, "lamp");
    const auto [position, label] = registry.get<Position, Label>(value);
    EXPECT_EQ(position.y, 2);
    EXPECT_EQ(label.text, "lamp");
}

TEST(EnttRegistry, EmplaceRefusesInvalidEntitiesAndSecondComponents) {
    entt::registry registry;
    const entt::entity value = registry.create();
    registry.emplace<Position>(value, 1, 1);
    EXPECT_THROW(registry.emplace<Position>(value, 2, 2), std::invalid_argument);
    EXPECT_EQ(registry.get<Position>(value).x, 1);
    EXPECT_EQ(registry.storage<Position>().size(), 1u);

    registry.destroy(value);
    // The identifier is stale here and null in the next check. Both must throw without storing
    // anything, which the empty storage confirms.
    EXPECT_THROW(registry.emplace<Position>(value), std::invalid_argument);
    EXPECT_THROW(registry.emplace<Position>(entt::null), std::invalid_argument);
    EXPECT_TRUE(registry.storage<Position>().empty());
}

TEST(EnttRegistry, GetReturnsTheStoredComponentAndThrowsWhenMissing) {
    entt::registry registry;
    const entt::entity value = registry.create();
    registry.emplace<Position>(value);
    registry.get<Position>(value).x = 42;
    const entt::registry& view = registry;
    EXPECT_EQ(view.get<Position>(value).x, 42);
    // Constness comes from either side: a const registry or a const type in the argument gives a
    // const reference. Naming a type twice is allowed.
    static_assert(std::is_same_v<decltype(view.get<Position>(value)), const Position&>);
    static_assert(std::is_same_v<decltype(registry.get<const Position>(value)), const Position&>);
    static_assert(std::is_same_v<decltype(view.get<Position, Position>(value)),
                                 std::tuple<const Position&, const Position&>>);
    EXPECT_THROW((void)registry.get<Label>(value), std::out_of_range);
    EXPECT_THROW((void)view.get<Position>(entt::null), std::out_of_range);
}

TEST(EnttRegistry, TryGetGivesNullForMissingComponents) {
    entt::registry registry;
    const entt::entity value = registry.create();
    registry.emplace<Position>(value);
    EXPECT_NE(registry.try_get<Position>(value), nullptr);
    EXPECT_EQ(registry.try_get<Label>(value), nullptr);
    const auto [position, label] = std::as_const(registry).try_get<Position, Label>(value);
    EXPECT_EQ(position->x, 7);
    EXPECT_EQ(label, nullptr);
}

TEST(EnttRegistry, PresenceTestsCompareTheWholeIdentifier) {
    entt::registry registry;
    const entt::entity stale = registry.create();
    registry.emplace<Position>(stale);
    registry.destroy(stale);
    const entt::entity fresh = registry.create();
    // The test rests on this: both identifiers share index 0 and differ in version alone. A lookup
    // by index only would find the fresh entity's component for the stale one.
    ASSERT_EQ(entt::to_entity(fresh), entt::to_entity(stale));
    registry.emplace<Position>(fresh);
    EXPECT_TRUE(registry.all_of<Position>(fresh));
    EXPECT_FALSE(registry.all_of<Position>(stale));
    // The extra parentheses keep the preprocessor from splitting the arguments at the comma in the
    // template list.
    EXPECT_FALSE((registry.any_of<Position, Marker>(stale)));
    EXPECT_FALSE((registry.all_of<Position, Marker>(fresh)));
    EXPECT_TRUE((registry.any_of<Marker, Position>(fresh)));
}

TEST(EnttRegistry, RemoveCountsWhatItRemovedAndEraseInsistsOnPresence) {
    entt::registry registry;
    const entt::entity value = registry.create();
    registry.emplace<Position>(value);
    registry.emplace<Marker>(value);
    EXPECT_EQ((registry.remove<Position, Label>(value)), 1u);
    EXPECT_EQ((registry.remove<Position, Label>(value)), 0u);

    // Marker is present and named first, so it survives the exception only if erase tests all
    // types before it removes one.
    EXPECT_THROW((registry.erase<Marker, Label>(value)), std::out_of_range);
    EXPECT_TRUE(registry.all_of<Marker>(value)) << "a failed erase removes nothing";
    registry.erase<Marker>(value);
    EXPECT_FALSE(registry.all_of<Marker>(value));
}

TEST(EnttRegistry, SignalsFireAroundTheStoredValue) {
    entt::registry registry;
    Journal journal;
    journal.listen<Position>(registry);
    const entt::entity value = registry.create();

    registry.emplace<Position>(value, 1, 0);
    registry.replace<Position>(value, 2, 0);
    // Both functions run in order on the stored value, 2 to 3 to 30, and one update signal follows
    // them. The next call has no function and still signals, with 30 again.
    registry.patch<Position>(
        value, [](Position& p) { p.x = 3; }, [](Position& p) { p.x *= 10; });
    registry.patch<Position>(value);
    registry.emplace_or_replace<Position>(value, 4, 0);
    // The destruction signal comes before the removal, so the listener still reads 4. With the
    // component gone, the next emplace_or_replace counts as a construction.
    registry.remove<Position>(value);
    registry.emplace_or_replace<Position>(value, 5, 0);
    registry.destroy(value);

    const std::vector<std::string> expected = {"c:0=1", "u:0=2", "u:0=30", "u:0=30",
                                               "u:0=4", "d:0=4", "c:0=5",  "d:0=5"};
    EXPECT_EQ(journal.lines, expected);
}

void growOnConstruct(entt::registry& registry, entt::entity value) {
    registry.get<Position>(value).x = 99;
    // Must come before the loop: still connected, this listener would run again for each nested
    // emplace, which would nest without end.
    registry.on_construct<Position>().disconnect<&growOnConstruct>();
    // Forces the storage to reallocate while emplace is still running.
    for (int i = 0; i < 64; ++i) {
        registry.emplace<Position>(registry.create());
    }
}

TEST(EnttRegistry, EmplaceReturnsTheComponentAsTheListenersLeftIt) {
    entt::registry registry;
    registry.on_construct<Position>().connect<&growOnConstruct>();
    // The reference has to show the 99 written by the listener and not the default 7. The 64
    // nested components and this one make 65.
    const Position& position = registry.emplace<Position>(registry.create());
    EXPECT_EQ(position.x, 99);
    EXPECT_EQ(registry.storage<Position>().size(), 65u);
}

int g_calls = 0;
void countCall(entt::registry&, entt::entity) {
    ++g_calls;
}
// Takes a bound object as first argument, here the total. The added 1 makes index 0 count, so the
// sum tells which entities were heard.
void addTo(int& total, entt::registry&, entt::entity value) {
    total += static_cast<int>(entt::to_entity(value)) + 1;
}

TEST(EnttRegistry, ConnectingAgainKeepsOneConnectionAtTheEnd) {
    entt::registry registry;
    Journal first;
    Journal second;
    auto sink = registry.on_construct<Marker>();
    sink.connect<&Journal::heard<Marker, 'a'>>(first);
    sink.connect<&Journal::heard<Marker, 'b'>>(second);
    // Function and instance together identify a connection: this one replaces the first, while the
    // 'b' listener on the other journal is separate. Each journal therefore gets one line, and
    // g_calls ends at 1.
    sink.connect<&Journal::heard<Marker, 'a'>>(first);
    g_calls = 0;
    sink.connect<&countCall>();
    sink.connect<&countCall>();

    const entt::entity value = registry.create();
    registry.emplace<Marker>(value);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"a:0=present"}));
    EXPECT_EQ(second.lines, (std::vector<std::string>{"b:0=present"}));
    EXPECT_EQ(g_calls, 1);
}

TEST(EnttRegistry, ListenersAreCalledInConnectionOrder) {
    entt::registry registry;
    Journal journal;
    auto sink = registry.on_construct<Marker>();
    sink.connect<&Journal::heard<Marker, 'x'>>(journal);
    sink.connect<&Journal::heard<Marker, 'y'>>(journal);
    sink.connect<&Journal::heard<Marker, 'x'>>(journal); // moves x behind y
    registry.emplace<Marker>(registry.create());
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"y:0=present", "x:0=present"}));
}

TEST(EnttRegistry, DisconnectRemovesByFunctionByInstanceOrEverything) {
    entt::registry registry;
    Journal journal;
    int total = 0;
    auto sink = registry.on_construct<Marker>();
    sink.connect<&Journal::heard<Marker, 'x'>>(journal);
    sink.connect<&Journal::heard<Marker, 'y'>>(journal);
    sink.connect<&addTo>(total);
    g_calls = 0;
    sink.connect<&countCall>();

    // Removes one pair of function and instance; 'y' on the same journal stays. Entity 0 then adds
    // 1 to total.
    sink.disconnect<&Journal::heard<Marker, 'x'>>(journal);
    registry.emplace<Marker>(registry.create());
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"y:0=present"}));
    EXPECT_EQ(total, 1);

    // Without a function, every connection of this instance goes, here the remaining 'y'. Entity 1
    // adds 2, so total becomes 3.
    sink.disconnect(journal);
    sink.disconnect<&countCall>();
    registry.emplace<Marker>(registry.create());
    EXPECT_EQ(journal.lines.size(), 1u);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(g_calls, 1);

    sink.disconnect();
    EXPECT_TRUE(sink.empty());
    registry.emplace<Marker>(registry.create());
    EXPECT_EQ(total, 3);
}

struct Reentrant {
    entt::registry* registry = nullptr;
    std::vector<char> calls;
    void first(entt::registry&, entt::entity) {
        calls.push_back('1');
        registry->on_construct<Marker>().disconnect<&Reentrant::second>(*this);
        // Connects third on the first call alone; on the second call the list already has two
        // entries.
        if (calls.size() == 1) {
            registry->on_construct<Marker>().connect<&Reentrant::third>(*this);
        }
    }
    void second(entt::registry&, entt::entity) { calls.push_back('2'); }
    void third(entt::registry&, entt::entity) { calls.push_back('3'); }
};

TEST(EnttRegistry, ListenersChangedDuringAPublishTakeEffectFromTheNextOne) {
    entt::registry registry;
    Reentrant listener{&registry, {}};
    registry.on_construct<Marker>().connect<&Reentrant::first>(listener);
    registry.on_construct<Marker>().connect<&Reentrant::second>(listener);
    registry.emplace<Marker>(registry.create());
    // A removed listener is skipped at once, even in the running publish, while a newly connected
    // one waits for the next. The second publish therefore adds '1' and '3'.
    EXPECT_EQ(listener.calls, (std::vector<char>{'1'}));
    registry.emplace<Marker>(registry.create());
    EXPECT_EQ(listener.calls, (std::vector<char>{'1', '1', '3'}));
}

TEST(EnttRegistry, RemovalMovesTheLastElementIntoTheHole) {
    entt::registry registry;
    std::vector<entt::entity> e;
    for (int i = 0; i < 4; ++i) {
        e.push_back(registry.create());
        registry.emplace<Position>(e.back(), i, 0);
    }
    // The packed order 0, 1, 2, 3 becomes 0, 3, 2: the last element takes the place of the removed
    // one, and its value must come along with it.
    registry.remove<Position>(e[1]);
    const auto& storage = registry.storage<Position>();
    EXPECT_EQ(std::vector<entt::entity>(storage.begin(), storage.end()),
              (std::vector<entt::entity>{e[0], e[3], e[2]}));
    EXPECT_EQ(std::vector<entt::entity>(storage.rbegin(), storage.rend()),
              (std::vector<entt::entity>{e[2], e[3], e[0]}));
    EXPECT_EQ(storage.index(e[3]), 1u);
    EXPECT_EQ(storage.get(e[3]).x, 3);
    EXPECT_EQ(storage.data()[storage.size() - 1], e[2]);
    EXPECT_THROW((void)storage.index(e[1]), std::out_of_range);

    registry.remove<Position>(e[2]); // the last element: nothing moves
    EXPECT_EQ(std::vector<entt::entity>(storage.begin(), storage.end()),
              (std::vector<entt::entity>{e[0], e[3]}));
    EXPECT_EQ(registry.get<Position>(e[0]).x, 0);
}

// Scripts and the interface hold a component by reference while the document goes on adding
// entities; under AddressSanitizer a component that moved would fail this test at the first read.
TEST(EnttRegistry, AReferenceStaysValidWhileThousandsOfOtherEntitiesGetTheComponent) {
    entt::registry registry;
    const entt::entity held = registry.create();
    // held takes the first place in all three storages; the addresses taken here are compared
    // again at the end.
    Label& label = registry.emplace<Label>(held, "held");
    Position& position = registry.emplace<Position>(held, 1, 2);
    const Marker* marker = &registry.emplace<Marker>(held);

    for (int i = 0; i < 5000; ++i) {
        const entt::entity other = registry.create();
        // Forty characters exceed the usual in-place buffer of std::string, so these labels own
        // heap memory.
        registry.emplace<Label>(other, std::string(40, static_cast<char>('a' + i % 26)));
        registry.emplace<Position>(other, i, -i);
        registry.emplace<Marker>(other);
        // A listener's kind of access: write through the old reference while others are added.
        label.text += i % 1000 == 0 ? "+" : "";
    }
    // Removing and adding elsewhere leaves it in place too, as long as it is not the last one.
    registry.remove<Label>(registry.storage<Label>().data()[registry.storage<Label>().size() - 1]);

    EXPECT_EQ(label.text, "held+++++");
    EXPECT_EQ(position.x, 1);
    EXPECT_EQ(&registry.get<Label>(held), &label);
    EXPECT_EQ(&registry.get<Position>(held), &position);
    EXPECT_EQ(&registry.get<Marker>(held), marker);
    // 5001 labels were added and the last was removed. held sits at the front, so the removal did
    // not touch it.
    EXPECT_EQ(registry.storage<Label>().size(), 5000u);
}

TEST(EnttRegistry, ClearOfOneTypeEmptiesItFromLastToFirstAndKeepsEntities) {
    entt::registry registry;
    Journal journal;
    journal.listen<Position>(registry);
    std::vector<entt::entity> e;
    for (int i = 0; i < 4; ++i) {
        e.push_back(registry.create());
        registry.emplace<Position>(e.back(), i, 0);
        registry.emplace<Marker>(e.back());
    }
    registry.remove<Position>(e[0]); // packed order now 3, 1, 2
    journal.lines.clear();

    registry.clear<Position>();
    // Emptying from the back means no element moves: 2, then 1, then 3, each with its value still
    // readable.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"d:2=2", "d:1=1", "d:3=3"}));
    EXPECT_TRUE(registry.storage<Position>().empty());
    EXPECT_EQ(registry.storage<Marker>().size(), 4u);
    for (const entt::entity value : e) {
        EXPECT_TRUE(registry.valid(value));
    }
}

TEST(EnttRegistry, ClearEmptiesStoragesInCreationOrderThenReleasesEveryEntity) {
    entt::registry registry;
    Journal journal;
    // Position's storage comes first because it is listened to first, although each entity gets
    // its Marker before its Position.
    journal.listen<Position>(registry);
    journal.listen<Marker>(registry);
    std::vector<entt::entity> e;
    for (int i = 0; i < 3; ++i) {
        e.push_back(registry.create());
        registry.emplace<Marker>(e.back());
        registry.emplace<Position>(e.back(), i, 0);
    }
    journal.lines.clear();

    registry.clear();
    const std::vector<std::string> expected = {"d:2=2",       "d:1=1",       "d:0=0",
                                               "d:2=present", "d:1=present", "d:0=present"};
    EXPECT_EQ(journal.lines, expected);
    EXPECT_EQ(registry.entities().alive(), 0u);
    for (const entt::entity value : e) {
        EXPECT_FALSE(registry.valid(value));
    }
}

TEST(EnttRegistry, DestroyRemovesEveryComponentWhileTheEntityIsValid) {
    entt::registry registry;
    Journal journal;
    journal.listen<Position>(registry);
    journal.listen<Marker>(registry);
    const entt::entity value = registry.create();
    registry.emplace<Marker>(value);
    registry.emplace<Position>(value, 5, 0);
    journal.lines.clear();

    registry.destroy(value);
    // The listener still reads 5 and finds the entity valid, so the entity is released after its
    // last component is gone.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"d:0=5", "d:0=present"}));
    EXPECT_FALSE(registry.valid(value));
    EXPECT_TRUE(registry.storage<Position>().empty());
    EXPECT_TRUE(registry.storage<Marker>().empty());
}

void addLabelOnDestroy(entt::registry& registry, entt::entity value) {
    // emplace throws when the component is already there, so an entity that has a Label is left
    // alone.
    if (!registry.all_of<Label>(value)) {
        registry.emplace<Label>(value, "late");
    }
}

TEST(EnttRegistry, ComponentAddedWhileDestroyingIsRemovedToo) {
    entt::registry registry;
    (void)registry.storage<Label>(); // created before Position: already passed when the listener runs
    registry.on_destroy<Position>().connect<&addLabelOnDestroy>();
    const entt::entity value = registry.create();
    registry.emplace<Position>(value);
    // One pass over the storages would leave the new Label behind on a dead entity. destroy has to
    // look again until the entity has no component.
    registry.destroy(value);
    EXPECT_FALSE(registry.valid(value));
    EXPECT_TRUE(registry.storage<Label>().empty());
    EXPECT_TRUE(registry.storage<Position>().empty());
}

TEST(EnttRegistry, DestructorFiresNoSignal) {
    g_calls = 0;
    {
        // The inner block ends the registry's life while it still holds a Marker with a listener
        // connected.
        entt::registry registry;
        registry.on_destroy<Marker>().connect<&countCall>();
        registry.emplace<Marker>(registry.create());
    }
    EXPECT_EQ(g_calls, 0);
}

} // namespace
