/*
 * Checks how a subject keeps one ordered list of observers for each interface and calls a chosen
 * method on that list. Observers attach when constructed with the subject and detach when
 * destroyed, so the scope and order of the locals decide who is listed and where. They write into
 * journals that the tests own, and comparing a whole journal checks order, arguments and the
 * absence of extra calls at once. The last test changes the list from inside a notification.
 */
#include "foundation/observer/SubjectObserver.h"
#include "foundation/observer/Subject.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorin::foundation {
namespace {

using Journal = std::vector<std::string>;

// Declared ahead of its definition because the interfaces take Board as a template argument, while
// Board's own base needs both interfaces.
class Board;

// A mixin shared by two interfaces, as the document's interfaces share their facets.
class NamedObserver {
public:
    virtual void renamed(const std::string& /*name*/) {}
};

class ShapeObserver : public SubjectObserver<Board, ShapeObserver>, public NamedObserver {
public:
    using SubjectObserver::SubjectObserver;
    virtual void moved(int /*x*/, int /*y*/) {}
};

class ColourObserver : public SubjectObserver<Board, ColourObserver>, public NamedObserver {
public:
    using SubjectObserver::SubjectObserver;
    virtual void recoloured(const std::string& /*colour*/) {}
};

class Board : public Subject<TypeSet<ShapeObserver, ColourObserver>> {};

// Observes shapes and colours and writes what it hears.
class Watcher final : public ShapeObserver, public ColourObserver {
public:
    Watcher(Board& board, Journal& journal, std::string name)
        : ShapeObserver(board), ColourObserver(board), m_journal(journal), m_name(std::move(name)) {}

    void moved(int x, int y) override { record("moved " + std::to_string(x) + "," + std::to_string(y)); }
    void recoloured(const std::string& colour) override { record("recoloured " + colour); }
    // NamedObserver is not a virtual base, so a Watcher contains it twice, once through each
    // interface. This one override serves both.
    void renamed(const std::string& name) override { record("renamed " + name); }

private:
    void record(const std::string& what) { m_journal.push_back(m_name + " " + what); }

    Journal& m_journal;
    std::string m_name;
};

TEST(SubjectObserver, ObserversHearInTheOrderTheyAttached) {
    // The board and the journal come before the observers because locals are destroyed in reverse
    // order: an observer detaches from the board as it dies and refers to the journal throughout.
    Board board;
    Journal journal;
    Watcher first(board, journal, "first");
    Watcher second(board, journal, "second");

    board.notify<ShapeObserver>(&ShapeObserver::moved, 3, 4);

    EXPECT_EQ(journal, (Journal{"first moved 3,4", "second moved 3,4"}));
    EXPECT_EQ(board.observers<ShapeObserver>().at(0), static_cast<ShapeObserver*>(&first));
    EXPECT_EQ(&static_cast<ShapeObserver&>(first).subject(), &board);
}

TEST(SubjectObserver, DestroyingAnObserverDetachesItAndKeepsTheOthersInOrder) {
    Board board;
    Journal journal;
    Watcher first(board, journal, "first");
    auto middle = std::make_unique<Watcher>(board, journal, "middle");
    Watcher last(board, journal, "last");
    ASSERT_EQ(board.observers<ShapeObserver>().size(), 3u);

    middle.reset();
    board.notify<ColourObserver>(&ColourObserver::recoloured, std::string("red"));

    EXPECT_EQ(board.observers<ShapeObserver>().size(), 2u);
    EXPECT_EQ(board.observers<ColourObserver>().size(), 2u);
    EXPECT_EQ(journal, (Journal{"first recoloured red", "last recoloured red"}));
}

TEST(SubjectObserver, SharedOperationReachesOnlyTheNamedInterfacesList) {
    Board board;
    Journal journal;
    Watcher both(board, journal, "both");
    struct ShapesOnly : ShapeObserver {
        ShapesOnly(Board& board, Journal& journal) : ShapeObserver(board), journal(journal) {}
        void renamed(const std::string& name) override { journal.push_back("shapes renamed " + name); }
        Journal& journal;
    } shapesOnly(board, journal);

    // The method belongs to the shared mixin, so the template argument alone picks the list.
    // `both` is in the two lists and hears each call; `shapesOnly` hears only "wall".
    board.notify<ColourObserver>(&NamedObserver::renamed, std::string("door"));
    board.notify<ShapeObserver>(&NamedObserver::renamed, std::string("wall"));

    EXPECT_EQ(journal, (Journal{"both renamed door", "both renamed wall", "shapes renamed wall"}));
}

// A subject over one interface, notified without naming it.
class Counter;

class CountObserver : public SubjectObserver<Counter, CountObserver> {
public:
    using SubjectObserver::SubjectObserver;
    virtual void counted(int /*value*/) {}
};

class Counter : public Subject<CountObserver> {};

TEST(SubjectObserver, ObserverLeavingDuringAWalkEndsItSafely) {
    Counter counter;
    std::vector<int> heard;
    struct Listener : CountObserver {
        Listener(Counter& counter, std::vector<int>& heard) : CountObserver(counter), heard(heard) {}
        void counted(int value) override { heard.push_back(value); }
        std::vector<int>& heard;
    };
    struct Remover : CountObserver {
        Remover(Counter& counter, std::optional<Listener>& victim) : CountObserver(counter), victim(victim) {}
        void counted(int /*value*/) override { victim.reset(); }
        std::optional<Listener>& victim;
    };
    // Starts empty so that `remover` can refer to it. The emplace below attaches it last, behind
    // `remover`.
    std::optional<Listener> later;
    Listener first(counter, heard);
    Remover remover(counter, later);
    later.emplace(counter, heard);

    // `first` records 1, then `remover` destroys `later` before the walk gets to it. The second
    // walk adds only 2, and its reset of the empty optional does nothing.
    counter.notify(&CountObserver::counted, 1);
    counter.notify(&CountObserver::counted, 2);

    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    EXPECT_EQ(counter.observers().size(), 2u);
}

} // namespace
} // namespace quorin::foundation
