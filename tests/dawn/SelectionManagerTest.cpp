/*
 * Checks the selection manager, which keeps a list of entities for each context, tells observers
 * of changes and saves the lists with the project. A call to select has three answers: no value
 * for a refused request, false for one that changed nothing, and true for a change, which
 * observers then hear of. Contexts are seeded through the manager itself and the log is emptied
 * afterwards, so that it holds just what the step under test told. For loading, entities must
 * exist in the registry beforehand, because ids it does not have are dropped.
 */
#include "support/TempDir.h"
#include "support/TestDocument.h"

#include "document/SelectionContext.h"
#include "document/SelectionManagerImpl.h"
#include "document/SelectionObserver.h"
#include "document/components/Components.h"
#include "io/StorageManagerImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

using foundation::DataBuffer;
using test::TempDir;
using test::TestDocument;
using Selection = std::vector<entt::entity>;
using Mode = SelectionManager::Mode;

// Most selections here are made of plain numbers cast to entities: select takes ids that the
// registry does not have, while loading does not.
constexpr entt::entity id(std::uint32_t raw) {
    return static_cast<entt::entity>(raw);
}

// Keeps order and repeats as written, since the cases need lists such as {5, 3, 5}.
Selection ids(std::initializer_list<std::uint32_t> raw) {
    Selection result;
    for (const std::uint32_t value : raw) {
        result.push_back(id(value));
    }
    return result;
}

// The manager takes a context as a plain 64-bit number, which lets tests also pass masks that are
// no context.
constexpr std::uint64_t mask(SelectionContext context) {
    return static_cast<std::uint64_t>(context);
}

constexpr std::uint64_t kSceneGraph = mask(SelectionContext::SceneGraph);
constexpr std::uint64_t kAssetManager = mask(SelectionContext::AssetManager);
constexpr std::uint64_t kCamera = mask(SelectionContext::Camera);
constexpr std::uint64_t kEnvironment = mask(SelectionContext::Environment);
constexpr std::uint64_t kView = mask(SelectionContext::View);
constexpr std::uint64_t kVisibilityConfig = mask(SelectionContext::VisibilityConfig);
// A number outside the manager's modes, to show what select does with one it does not know.
constexpr std::uint32_t kUnknownMode = 7;

std::string text(const Selection& selection) {
    std::string out = "{";
    for (const entt::entity entity : selection) {
        // out starts with the opening brace, so a size above 1 means that an id is written already
        // and a comma is due, as in {3,5}.
        out += (out.size() > 1 ? "," : "") + std::to_string(entt::to_integral(entity));
    }
    return out + "}";
}

// One notification as an observer heard it.
struct Told {
    std::string observer;
    std::uint64_t context;
    // A copy of the list, so it stays as heard when the manager changes its own later.
    Selection selection;
    // Lets whole logs be compared and single entries be searched for with std::find.
    bool operator==(const Told&) const = default;
};

// GoogleTest finds this overload by argument lookup and uses it to print entries of a log that did
// not match.
void PrintTo(const Told& told, std::ostream* out) {
    *out << told.observer << " " << told.context << " " << text(told.selection);
}

using Log = std::vector<Told>;

// The base constructor attaches the observer to the manager, and it hears changes until it is
// destroyed. Several observers may share one log, which then shows the order in which they were
// told; the log has to outlive them.
class RecordingObserver final : public SelectionObserver {
public:
    RecordingObserver(SelectionManager& manager, Log& log, std::string label)
        : SelectionObserver(manager), m_log(log), m_label(std::move(label)) {}
    ~RecordingObserver() = default;

    void selectionChanged(const Selection& selection, std::uint64_t context) override {
        m_log.push_back({m_label, context, selection});
    }

private:
    Log& m_log;
    std::string m_label;
};

// Makes each id a live entity of the registry, so that a loaded selection may name it.
void makeEntities(Registry& registry, const Selection& selection) {
    for (const entt::entity entity : selection) {
        if (!registry.valid(entity)) {
            // The id is only a wish: the registry gives another one if it cannot use it. The check
            // below catches that, so the returned id can be dropped.
            static_cast<void>(registry.create(entity));
        }
        ASSERT_TRUE(registry.valid(entity)) << entt::to_integral(entity);
    }
}

// The order of the members matters: the manager needs the document, and the observer needs the
// manager and the log, so it is built last and destroyed first.
class SelectionManagerTest : public ::testing::Test {
protected:
    // Brings a context to `stored` through the manager itself, then forgets what was told.
    void seed(std::uint64_t context, const Selection& stored) {
        // Only a refusal fails here; false, for a context that already holds the list, will do.
        ASSERT_TRUE(manager.select(stored, context, Mode::Replace).has_value());
        // Fails for a list the manager would store differently: {5, 3} in the scene graph becomes
        // {3, 5}. Lists for seeding therefore have to be sorted and free of repeats.
        ASSERT_EQ(manager.selection(context), stored);
        log.clear();
    }

    TestDocument document;
    SelectionManagerImpl manager{document.system()};
    Log log;
    RecordingObserver observer{manager, log, "first"};
};

// --- The modes -------------------------------------------------------------------------------

struct ModeCase {
    const char* name;
    // An empty list means that the context is left untouched, not that an empty selection is
    // stored first.
    Selection stored;
    Selection given;
    std::uint32_t mode;
    // No value stands for a refusal, false for no change, true for a change. Replacing a stored
    // {3, 5} with {5, 3} gives true although the same list results: Replace compares the list as
    // given, not as sorted.
    std::optional<bool> result;
    // In the list contexts the outcome is sorted and without repeats: {9, 1, 9} gives {1, 9}.
    // Toggling {3, 7} on {3, 5} takes 3 out and puts 7 in, which leaves {5, 7}.
    Selection after;
};

void PrintTo(const ModeCase& modeCase, std::ostream* out) {
    *out << modeCase.name;
}

// The two contexts that take lists: every mode applies to them alike.
const ModeCase kListModeCases[] = {
    {"ReplaceOnEmpty", {}, ids({5, 3}), Mode::Replace, true, ids({3, 5})},
    {"ReplaceWithTheSameList", ids({3, 5}), ids({3, 5}), Mode::Replace, false, ids({3, 5})},
    {"ReplaceWithTheSameIdsReordered", ids({3, 5}), ids({5, 3}), Mode::Replace, true, ids({3, 5})},
    {"ReplaceWithOthers", ids({3, 5}), ids({9, 1, 9}), Mode::Replace, true, ids({1, 9})},
    {"ReplaceWithNothing", ids({3, 5}), {}, Mode::Replace, true, {}},
    {"ReplaceNothingWithNothing", {}, {}, Mode::Replace, false, {}},
    {"ToggleSwapsInAndOut", ids({3, 5}), ids({3, 7}), Mode::Toggle, true, ids({5, 7})},
    {"ToggleOnlyOut", ids({3, 5}), ids({3, 5}), Mode::Toggle, true, {}},
    {"ToggleOnlyIn", {}, ids({8, 2}), Mode::Toggle, true, ids({2, 8})},
    {"ToggleNothing", ids({3, 5}), {}, Mode::Toggle, false, ids({3, 5})},
    {"AddSortsAndDropsRepeats", {}, ids({5, 3, 5}), Mode::Add, true, ids({3, 5})},
    {"AddWhatIsThere", ids({3, 5}), ids({5, 3, 5}), Mode::Add, false, ids({3, 5})},
    {"AddNew", ids({3, 5}), ids({4}), Mode::Add, true, ids({3, 4, 5})},
    {"AddNothing", ids({3, 5}), {}, Mode::Add, false, ids({3, 5})},
    {"RemoveSome", ids({3, 5, 9}), ids({9, 3, 11}), Mode::Remove, true, ids({5})},
    {"RemoveAbsent", ids({3, 5}), ids({4}), Mode::Remove, false, ids({3, 5})},
    {"RemoveFromEmpty", {}, ids({4}), Mode::Remove, false, {}},
    {"ClearSome", ids({3, 5}), ids({42}), Mode::Clear, true, {}},
    {"ClearEmpty", {}, {}, Mode::Clear, false, {}},
    {"UnknownModeChangesNothing", ids({3, 5}), ids({4}), kUnknownMode, false, ids({3, 5})},
};

// The contexts that always show one entity take one id with Replace and nothing else.
const ModeCase kSingleModeCases[] = {
    {"ReplaceOnEmpty", {}, ids({7}), Mode::Replace, true, ids({7})},
    {"ReplaceWithTheSame", ids({7}), ids({7}), Mode::Replace, false, ids({7})},
    {"ReplaceWithAnother", ids({7}), ids({4}), Mode::Replace, true, ids({4})},
    {"ReplaceWithTwo", ids({7}), ids({4, 5}), Mode::Replace, std::nullopt, ids({7})},
    {"ReplaceWithNothing", ids({7}), {}, Mode::Replace, std::nullopt, ids({7})},
    {"Toggle", ids({7}), ids({7}), Mode::Toggle, std::nullopt, ids({7})},
    {"Add", ids({7}), ids({4}), Mode::Add, std::nullopt, ids({7})},
    {"Remove", ids({7}), ids({7}), Mode::Remove, std::nullopt, ids({7})},
    {"Clear", ids({7}), ids({7}), Mode::Clear, std::nullopt, ids({7})},
    {"UnknownMode", ids({7}), ids({4}), kUnknownMode, std::nullopt, ids({7})},
};

// Pairs a context with a case, so that a table runs against each context that shares its rules.
class SelectMode : public SelectionManagerTest,
                   public ::testing::WithParamInterface<std::tuple<std::uint64_t, ModeCase>> {};

TEST_P(SelectMode, GivesTheResultAndSelectionAndTellsObserversOnlyOfAChange) {
    const auto& [context, modeCase] = GetParam();
    if (!modeCase.stored.empty()) {
        seed(context, modeCase.stored);
    }

    const std::optional<bool> result = manager.select(modeCase.given, context, modeCase.mode);

    EXPECT_EQ(result, modeCase.result);
    EXPECT_EQ(manager.selection(context), modeCase.after) << text(manager.selection(context));
    // The comparison with true is needed, because an optional that holds false counts as set in a
    // plain condition. Refused and unchanged requests both expect silence.
    const Log expected = result == true ? Log{{"first", context, modeCase.after}} : Log{};
    EXPECT_EQ(log, expected);
}

// GoogleTest wants unique names made of letters, digits and underscores. The cases repeat for each
// context, so its name goes in front.
std::string modeCaseName(const ::testing::TestParamInfo<std::tuple<std::uint64_t, ModeCase>>& info) {
    const auto context = static_cast<SelectionContext>(std::get<0>(info.param));
    return selectionContextToString(context) + "_" + std::get<1>(info.param).name;
}

// In these contexts an unknown mode is answered with false and not refused, and Clear ignores the
// ids it is given, as the case with {42} shows.
INSTANTIATE_TEST_SUITE_P(ListContexts, SelectMode,
                         ::testing::Combine(::testing::Values(kSceneGraph, kAssetManager),
                                            ::testing::ValuesIn(kListModeCases)),
                         modeCaseName);

// Here an unknown mode is refused, and so is Mode::Clear: select cannot empty such a context once
// it shows something. The manager's clear() still does, as a later test shows with the camera.
INSTANTIATE_TEST_SUITE_P(SingleContexts, SelectMode,
                         ::testing::Combine(::testing::Values(kEnvironment, kCamera, kView,
                                                              kVisibilityConfig),
                                            ::testing::ValuesIn(kSingleModeCases)),
                         modeCaseName);

TEST_F(SelectionManagerTest, ContextsAreKeptApart) {
    seed(kSceneGraph, ids({3, 5}));
    seed(kCamera, ids({7}));

    EXPECT_EQ(manager.select(ids({9}), kAssetManager, Mode::Add), true);

    EXPECT_EQ(manager.selection(kSceneGraph), ids({3, 5}));
    EXPECT_EQ(manager.selection(kCamera), ids({7}));
    EXPECT_EQ(manager.selection(kAssetManager), ids({9}));
    // Reading a context that was never set gives an empty list and no error.
    EXPECT_TRUE(manager.selection(kEnvironment).empty());
}

// --- Which masks and requests are taken ---------------------------------------------------------

class RefusedMask : public SelectionManagerTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(RefusedMask, IsRefusedInEveryModeAndKeepsNothing) {
    for (std::uint32_t mode = Mode::Replace; mode <= kUnknownMode; ++mode) {
        // The mask decides before the mode does: a list context answers the unknown mode with
        // false, while here that mode has no value either.
        EXPECT_EQ(manager.select(ids({7}), GetParam(), mode), std::nullopt) << "mode " << mode;
    }
    EXPECT_TRUE(manager.selection(GetParam()).empty());
    EXPECT_TRUE(log.empty());
}

// A context is one of the six masks exactly: a single kind of a context, the union of two
// contexts or a kind that belongs to none (the ground's) is no context.
INSTANTIATE_TEST_SUITE_P(NotAContext, RefusedMask,
                         ::testing::Values(0ULL, 0x20000000ULL, 0x40ULL, 0x200ULL, kSceneGraph | kCamera,
                                           0xffffffffULL, ~0ULL));

// Both are real entities, unlike the plain numbers elsewhere, because the manager has to look up
// whether the first id is the ground.
class GroundInSceneGraph : public SelectionManagerTest {
protected:
    GroundInSceneGraph() : ground(document.makeGround()), item(document.makeObjectInstance("item")) {}

    entt::entity ground;
    entt::entity item;
};

TEST_F(GroundInSceneGraph, IsRefusedWhenFirst) {
    seed(kSceneGraph, {item});

    // The first id decides for the whole request, so the item behind the ground is not taken
    // either.
    EXPECT_EQ(manager.select({ground, item}, kSceneGraph, Mode::Replace), std::nullopt);
    // Even removing the ground is refused, although it is not in the selection and nothing would
    // change.
    EXPECT_EQ(manager.select({ground}, kSceneGraph, Mode::Remove), std::nullopt);

    EXPECT_EQ(manager.selection(kSceneGraph), Selection{item});
    EXPECT_TRUE(log.empty());
}

TEST_F(GroundInSceneGraph, IsTakenWhenNotFirstOrSoftDeletedOrInAnotherContext) {
    // Only the first place is checked, so the ground gets in behind an item.
    EXPECT_EQ(manager.select({item, ground}, kSceneGraph, Mode::Add), true);
    EXPECT_EQ(manager.select({ground}, kAssetManager, Mode::Replace), true);

    // The entity stays live but now counts as soft-deleted, and the check lets it pass even in
    // first place.
    document.registry().emplace<UndeadComponent>(ground);
    EXPECT_EQ(manager.select({ground}, kSceneGraph, Mode::Replace), true);
    EXPECT_EQ(manager.selection(kSceneGraph), Selection{ground});
}

TEST_F(GroundInSceneGraph, AnInvalidFirstIdIsTaken) {
    // A null id names no entity, so the check has to let it through without treating it as the
    // ground. It is stored along with the item.
    EXPECT_EQ(manager.select({entt::null, item}, kSceneGraph, Mode::Add), true);
    // An empty list has no first id to check. The answer is true because the line before left
    // something to clear.
    EXPECT_EQ(manager.select({}, kSceneGraph, Mode::Clear), true);
}

// --- Observers ---------------------------------------------------------------------------------

TEST_F(SelectionManagerTest, ObserversAreToldInOrderOfAttachmentUntilTheyGo) {
    {
        // Its destructor detaches it at the end of this block, so the next selection reaches the
        // fixture's observer alone.
        RecordingObserver second(manager, log, "second");
        EXPECT_EQ(manager.select(ids({3}), kSceneGraph, Mode::Add), true);
    }
    EXPECT_EQ(manager.select(ids({4}), kSceneGraph, Mode::Add), true);

    EXPECT_EQ(log, (Log{{"first", kSceneGraph, ids({3})},
                        {"second", kSceneGraph, ids({3})},
                        {"first", kSceneGraph, ids({3, 4})}}));
}

// Selects again from inside the notification, as a panel that falls back to another entity does.
class ReselectingObserver final : public SelectionObserver {
public:
    explicit ReselectingObserver(SelectionManager& manager) : SelectionObserver(manager) {}
    ~ReselectingObserver() = default;

    void selectionChanged(const Selection& selection, std::uint64_t context) override {
        // clear() tells of the emptied scene graph again and so enters this method from inside
        // itself. That can only end if the manager drops a context before telling of it, which
        // leaves the next clear() nothing to report.
        if (selection.empty() && context == kSceneGraph) {
            subject().clear();
        }
    }
};

TEST_F(SelectionManagerTest, AnObserverThatClearsWhileBeingToldLeavesTheOthersAValidList) {
    seed(kSceneGraph, ids({3, 5}));
    seed(kAssetManager, ids({1, 2}));
    // Attached between the fixture's observer and last, so its nested clearing runs before last
    // has heard of the first change.
    ReselectingObserver reselecting(manager);
    RecordingObserver last(manager, log, "last");

    EXPECT_EQ(manager.select({}, kSceneGraph, Mode::Clear), true);

    // The clearing inside the first notification tells everyone of both contexts; the list the
    // last observer then receives for the first change is still the one it was given.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), (Told{"last", kSceneGraph, {}}));
    // Only the nested clear() can have emptied this context, as the request above named the scene
    // graph alone.
    EXPECT_TRUE(manager.selection(kAssetManager).empty());
}

// --- Clearing ----------------------------------------------------------------------------------

TEST_F(SelectionManagerTest, ClearEmptiesEveryContextAndReportsThePartCleared) {
    seed(kSceneGraph, ids({3, 5}));
    seed(kCamera, ids({7}));
    // Nothing changes, hence false, yet the context now has an entry of its own, which clear()
    // reports like the filled ones.
    EXPECT_EQ(manager.select({}, kAssetManager, Mode::Clear), false); // stored, and empty
    log.clear();

    manager.clear();

    // Searched for one by one, since the order in which clear() goes through the contexts is left
    // open.
    for (const std::uint64_t context : {kSceneGraph, kCamera, kAssetManager}) {
        EXPECT_NE(std::find(log.begin(), log.end(), Told{"first", context, {}}), log.end()) << context;
    }
    // The two seeded contexts and the empty one. The environment was never stored, so nobody is
    // told of it.
    EXPECT_EQ(log.size(), 3U);
    for (const std::uint64_t context : {kSceneGraph, kCamera, kAssetManager, kEnvironment}) {
        EXPECT_TRUE(manager.selection(context).empty()) << context;
    }
    // Clearing also shows in the document, as the state of the selection's part.
    EXPECT_EQ(document.partState(SelectionManagerImpl::selectionPart), SelectionManagerImpl::partCleared);
}

// --- Saving and loading ------------------------------------------------------------------------

class SelectionChunkTest : public SelectionManagerTest {
protected:
    // The folder is declared before the storage, so its path is there when the storage is built,
    // and it outlives the storage.
    SelectionChunkTest() : storage(workingFolder.path(), {}) {}

    // Puts raw bytes where load looks for them, which lets a test hand the manager content that
    // save would not write.
    void writeChunk(const DataBuffer& bytes) {
        storage.createStorage()->writeCopy(SelectionManagerImpl::chunkName, bytes, {}, Storage::defaultTable);
    }

    // The version, little-endian, then the text.
    static DataBuffer chunkOf(std::uint32_t version, const std::string& json) {
        // Version 1 becomes the bytes 1, 0, 0, 0: each cast keeps the lowest eight bits of the
        // shifted number.
        DataBuffer bytes{static_cast<std::uint8_t>(version), static_cast<std::uint8_t>(version >> 8),
                         static_cast<std::uint8_t>(version >> 16), static_cast<std::uint8_t>(version >> 24)};
        bytes.insert(bytes.end(), json.begin(), json.end());
        return bytes;
    }

    [[nodiscard]] DataBuffer savedChunk() {
        const auto chunk =
            storage.createStorage()->loadChunk(SelectionManagerImpl::chunkName, Storage::defaultTable);
        // A missing chunk becomes an empty buffer, which fails the test's comparison instead of
        // breaking off with an exception.
        return chunk.value_or(DataBuffer{});
    }

    TempDir workingFolder;
    StorageManagerImpl storage;
};

TEST_F(SelectionChunkTest, SavesTheVersionThenTheContextsByNameAsIndentedJson) {
    seed(kSceneGraph, ids({3, 5}));
    // 0x00300011 is 3145745, the number expected in the text below: an id is written whole, in
    // decimal.
    seed(kCamera, ids({0x00300011}));

    manager.save(storage);

    const std::string json = R"({
    "contexts": [
        {
            "key": "Camera",
            "value": [
                3145745
            ]
        },
        {
            "key": "SceneGraph",
            "value": [
                3,
                5
            ]
        }
    ]
})";
    // All bytes are compared, so the version in front, the indentation and the order of the
    // contexts count. Camera comes first although it was seeded second.
    EXPECT_EQ(savedChunk(), chunkOf(1, json));
    // Proves that the callback met the chunk; otherwise the check of its options could be skipped
    // unnoticed.
    bool found = false;
    storage.createStorage()->forEachChunk(
        [&](Storage::Metadata&& metadata, Storage::Options options, bool) {
            if (metadata.name == SelectionManagerImpl::chunkName) {
                found = true;
                EXPECT_TRUE(options.empty());
            }
        },
        Storage::defaultTable);
    EXPECT_TRUE(found);
}

TEST_F(SelectionChunkTest, RoundTripsThroughAProjectFile) {
    // In rising order, as seed needs it: 0x00500002 is 5242882, the largest of the three.
    seed(kSceneGraph, ids({3, 5, 0x00500002}));
    seed(kEnvironment, ids({8}));
    seed(kVisibilityConfig, ids({12}));
    // Stores an empty list for this context, to show that such a list is saved and told on loading
    // as well.
    EXPECT_EQ(manager.select({}, kAssetManager, Mode::Clear), false);
    manager.save(storage);
    TempDir projects;
    const std::filesystem::path file = projects.path() / "project.slnx";
    storage.saveAs(file);

    TestDocument reopened;
    // Loading drops ids the registry does not have, so the new document needs these entities
    // first.
    makeEntities(reopened.registry(), ids({3, 5, 0x00500002, 8, 12}));
    // A folder of its own, so that what is loaded can only come from the project file.
    TempDir otherFolder;
    StorageManagerImpl otherStorage(otherFolder.path(), {});
    otherStorage.open(file);
    SelectionManagerImpl loaded(reopened.system());
    Log heard;
    // Attached before the load, or it would miss what is told during it.
    RecordingObserver listener(loaded, heard, "listener");

    ASSERT_TRUE(loaded.load(otherStorage));

    for (const std::uint64_t context : {kSceneGraph, kEnvironment, kVisibilityConfig, kAssetManager}) {
        EXPECT_EQ(loaded.selection(context), manager.selection(context)) << context;
        EXPECT_NE(
            std::find(heard.begin(), heard.end(), Told{"listener", context, manager.selection(context)}),
            heard.end())
            << context;
    }
    // Three filled contexts and the empty one. The camera was never stored, so it is not in the
    // file and nobody hears of it.
    EXPECT_EQ(heard.size(), 4U);
    EXPECT_TRUE(loaded.selection(kCamera).empty());
}

TEST_F(SelectionChunkTest, LoadingReplacesTheNamedContextsAndKeepsTheOthers) {
    makeEntities(document.registry(), ids({9, 2}));
    writeChunk(chunkOf(1, R"({"contexts": [{"key": "SceneGraph", "value": [9, 2]}]})"));
    seed(kSceneGraph, ids({3}));
    seed(kCamera, ids({7}));

    ASSERT_TRUE(manager.load(storage));

    // The stored order is kept as read.
    EXPECT_EQ(manager.selection(kSceneGraph), ids({9, 2}));
    EXPECT_EQ(manager.selection(kCamera), ids({7}));
    // The camera is told too, although the chunk does not name it: a load reports the contexts
    // that are stored, whether they changed or not.
    EXPECT_EQ(log.size(), 2U);
    EXPECT_NE(std::find(log.begin(), log.end(), Told{"first", kCamera, ids({7})}), log.end());
}

TEST_F(SelectionChunkTest, AContextWithoutANameReadsBackAsMaskZero) {
    makeEntities(document.registry(), ids({4}));
    // No context has this name. select refuses mask 0, so it takes a load to bring such an entry
    // about.
    writeChunk(chunkOf(1, R"({"contexts": [{"key": "Gizmos", "value": [4]}]})"));
    ASSERT_TRUE(manager.load(storage));
    EXPECT_EQ(manager.selection(0), ids({4}));
    EXPECT_EQ(log, (Log{{"first", 0, ids({4})}}));

    // Written back as "Unknown", which reads as mask 0 again; clearing drops it without a word.
    manager.save(storage);
    // Built on the same document, where entity 4 is live, so that its id is not dropped.
    SelectionManagerImpl reread(document.system());
    ASSERT_TRUE(reread.load(storage));
    EXPECT_EQ(reread.selection(0), ids({4}));
    log.clear();
    manager.clear();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(manager.selection(0).empty());
}

TEST_F(SelectionChunkTest, AddingToALoadedListOutOfOrderTellsTheObservers) {
    makeEntities(document.registry(), ids({9, 2}));
    writeChunk(chunkOf(1, R"({"contexts": [{"key": "SceneGraph", "value": [9, 2, 9]}]})"));
    ASSERT_TRUE(manager.load(storage));
    log.clear();

    // 2 is in the list already, but the loaded {9, 2, 9} is unsorted and holds a repeat. Add
    // stores {2, 9}, which differs from what was there, and so the call counts as a change.
    EXPECT_EQ(manager.select(ids({2}), kSceneGraph, Mode::Add), true);

    EXPECT_EQ(log, (Log{{"first", kSceneGraph, ids({2, 9})}}));
}

// A file may name entities it does not have (damaged, or written by hand): such ids, and those
// of soft-deleted entities, are dropped, the others kept in their order.
TEST_F(SelectionChunkTest, IdsTheRegistryDoesNotHaveAreDroppedOnLoading) {
    // Of the four ids in the scene graph's list, 9 and 2 will remain: 77 is never created, and 6
    // is soft-deleted on the next line.
    makeEntities(document.registry(), ids({9, 2, 6}));
    document.registry().emplace<UndeadComponent>(id(6));
    writeChunk(chunkOf(1, R"({"contexts": [{"key": "SceneGraph", "value": [9, 77, 2, 6]},
                                           {"key": "Camera", "value": [4000000]}]})"));

    // Dropped ids do not make the load fail. The camera, whose one id is unknown, ends up with an
    // empty list.
    ASSERT_TRUE(manager.load(storage));

    EXPECT_EQ(manager.selection(kSceneGraph), ids({9, 2}));
    EXPECT_TRUE(manager.selection(kCamera).empty());
}

// A missing selection is no fault; bytes of another version (or random bytes, whose first word is
// any number) are refused with a reason the open reports, and nothing of them is read.
TEST_F(SelectionChunkTest, AMissingChunkLoadsNothingAndAnotherVersionIsRefusedWithItsReason) {
    seed(kSceneGraph, ids({3}));
    // No chunk has been written yet, and that is answered with false and not with an exception.
    EXPECT_FALSE(manager.load(storage));

    // The text is well formed, so the version alone is the reason for the refusal.
    writeChunk(chunkOf(2, R"({"contexts": [{"key": "SceneGraph", "value": [9]}]})"));
    try {
        static_cast<void>(manager.load(storage));
        // Reached only when load does not throw. EXPECT_THROW would not give access to the message
        // checked below.
        ADD_FAILURE() << "a selection of another version is read";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the selection is of version 2, which this program does not read");
    }

    EXPECT_EQ(manager.selection(kSceneGraph), ids({3}));
    EXPECT_TRUE(log.empty());
}

struct DamagedChunk {
    const char* name;
    DataBuffer bytes;
};

void PrintTo(const DamagedChunk& damaged, std::ostream* out) {
    *out << damaged.name;
}

// Puts a version in front that load accepts, so that a case fails for its text and not before the
// text is read.
DataBuffer versionOne(const std::string& json) {
    DataBuffer bytes{1, 0, 0, 0};
    bytes.insert(bytes.end(), json.begin(), json.end());
    return bytes;
}

// IdTooLarge holds 4294967296, which is 2 to the power of 32 and one more than a 32-bit id can
// hold. DeeplyNested opens 200000 lists, which has to end in an exception and not in an exhausted
// stack. In SecondElementBad the first element is good, but it must not take effect when the
// second one fails.
const DamagedChunk kDamagedChunks[] = {
    {"Empty", {}},
    {"ShortVersion", {1, 0}},
    {"VersionOnly", versionOne("")},
    {"TruncatedText", versionOne(R"({"contexts": [{"key": "SceneGraph", "value": [9)")},
    {"NotJson", versionOne("selection")},
    {"TrailingBytes", versionOne(R"({"contexts": []} x)")},
    {"NoContexts", versionOne(R"({"selection": []})")},
    {"ContextsNotAList", versionOne(R"({"contexts": {"key": "SceneGraph"}})")},
    {"ElementNotAnObject", versionOne(R"({"contexts": [5]})")},
    {"NoKey", versionOne(R"({"contexts": [{"value": [9]}]})")},
    {"NoValue", versionOne(R"({"contexts": [{"key": "SceneGraph"}]})")},
    {"KeyNotText", versionOne(R"({"contexts": [{"key": 64, "value": [9]}]})")},
    {"ValueNotAList", versionOne(R"({"contexts": [{"key": "SceneGraph", "value": 9}]})")},
    {"NegativeId", versionOne(R"({"contexts": [{"key": "SceneGraph", "value": [-9]}]})")},
    {"IdTooLarge", versionOne(R"({"contexts": [{"key": "SceneGraph", "value": [4294967296]}]})")},
    {"FractionalId", versionOne(R"({"contexts": [{"key": "SceneGraph", "value": [9.5]}]})")},
    {"IdAsText", versionOne(R"({"contexts": [{"key": "SceneGraph", "value": ["9"]}]})")},
    {"SecondElementBad", versionOne(R"({"contexts": [{"key": "Camera", "value": [1]}, {"key": "View"}]})")},
    {"DeeplyNested", versionOne(std::string(200000, '['))},
};

class LoadDamagedChunk : public SelectionChunkTest, public ::testing::WithParamInterface<DamagedChunk> {};

TEST_P(LoadDamagedChunk, ThrowsAndChangesNothing) {
    seed(kSceneGraph, ids({3}));
    // The damaged texts use other ids than the seeds, so a load that stops halfway would show:
    // SecondElementBad, applied up to its fault, would no longer leave 7 here.
    seed(kCamera, ids({7}));
    writeChunk(GetParam().bytes);

    // Another type of exception fails the test too, so errors met while reading the JSON have to
    // arrive as std::runtime_error.
    EXPECT_THROW(static_cast<void>(manager.load(storage)), std::runtime_error);

    EXPECT_EQ(manager.selection(kSceneGraph), ids({3}));
    EXPECT_EQ(manager.selection(kCamera), ids({7}));
    EXPECT_TRUE(manager.selection(kView).empty());
    // Observers must not hear of a load that failed, not even of the contexts that stayed as they
    // were.
    EXPECT_TRUE(log.empty());
}

// The case name is enough as a test name here, since each case runs once; it has to stay unique
// within the table.
INSTANTIATE_TEST_SUITE_P(Chunks, LoadDamagedChunk, ::testing::ValuesIn(kDamagedChunks),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorin::dawn
