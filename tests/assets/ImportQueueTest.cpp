#include "support/LibraryProject.h"
#include "support/ScriptedImporter.h"

#include "asset/AssetImporter.h"
#include "asset/asset/TextureAsset.h"
#include "io/Storage.h"
#include "io/StorageManager.h"
#include "io/WorkingCopyLocation.h"

#include "foundation/command/CommandStack.h"
#include "foundation/task/TaskList.h"
#include "foundation/time/SteadyClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using test::Gate;
using test::ImportEvents;
using test::LibraryProject;
using test::RecordedErrors;
using test::ScriptedImporter;
using Strings = std::vector<std::string>;

// Step ids that an OBJ file's import runs, besides begin and finalize.
constexpr std::int32_t kStepA = 13;
constexpr std::int32_t kStepB = 2;

ImportStep stepOf(std::int32_t id, std::function<bool()> run) {
    return ImportStep{id, [run = std::move(run)](std::uint32_t) { return run(); }, 0, 0};
}

// A project whose library imports ".obj" files with the test's own script: the begin step makes
// one texture asset named after the file and then runs `script`.
class ImportQueue : public ::testing::Test {
protected:
    using Script = std::function<bool(ScriptedImporter&)>;

    ImportQueue()
        : m_eventsHolder(std::make_unique<ImportEvents>(m_project.library())), m_events(*m_eventsHolder),
          m_errors(m_project.system()) {
        std::ofstream(m_source) << "o model\n";
        m_project.library().database().setImporterMaker(
            [this](AssetLibrary* library, const ImporterDescriptor& descriptor) {
                return std::make_shared<ScriptedImporter>(library, descriptor, [this](ScriptedImporter& importer) {
                    const Uri uri = importer.makeAssetUri(AssetType::Texture, "made");
                    m_made = uri;
                    importer.createAsset<TextureAsset>(AssetType::Texture, uri, "made", false,
                                                       AssetDescriptor::State::None, "");
                    return m_script ? m_script(importer) : true;
                });
            });
        m_events.forget();
    }

    AssetLibraryImpl& library() { return m_project.library(); }

    foundation::Uid start(Script script) {
        m_script = std::move(script);
        library().import(m_source, {});
        return library().importerOfFile(m_source);
    }

    bool chunkExists(const std::string& name) {
        const std::unique_ptr<Storage> storage = m_project.system().storageManager().createStorage();
        return storage->loadChunk(name, Storage::defaultTable).has_value();
    }

    LibraryProject m_project;
    std::unique_ptr<ImportEvents> m_eventsHolder;
    ImportEvents& m_events;
    RecordedErrors m_errors;
    const fs::path m_source = m_project.file("model.obj");
    Script m_script;
    Uri m_made;
};

TEST_F(ImportQueue, CancellingLetsTheRunningStepEndAndLeavesNothingBehind) {
    Gate gate;
    const foundation::Uid id = start([&](ScriptedImporter& importer) {
        importer.addImportSteps(1, {stepOf(kStepA, [&] { gate.pass(); return true; }),
                                    stepOf(kStepB, [] { return true; })}, 1);
        return true;
    });
    ASSERT_FALSE(id.isNull());
    ASSERT_TRUE(m_project.tickUntil([&] { return gate.reached(1); }));
    EXPECT_TRUE(library().isImporting());
    EXPECT_FALSE(library().isIdle());

    library().cancelImport(id);
    EXPECT_TRUE(library().isIdle());
    gate.open();
    ASSERT_TRUE(m_project.settle());

    EXPECT_EQ(m_events.changes(), (Strings{"importStarted", "importCancelling", "importCancelled"}));
    EXPECT_EQ(library().importerCount(), 0U);
    EXPECT_EQ(library().getAsset(m_made), nullptr);
    EXPECT_FALSE(m_project.document().canUndo());
    EXPECT_FALSE(m_project.document().commandStack().isBatchOpen());
    EXPECT_FALSE(chunkExists(id.toString()));
    EXPECT_TRUE(m_errors.entries.empty());
}

TEST_F(ImportQueue, CancellingAnUnknownOrFinishedImportTellsNothing) {
    const foundation::Uid id = start({});
    ASSERT_TRUE(m_project.settle());
    m_events.forget();

    library().cancelImport(id);
    library().cancelImport(foundation::Uid::generate());
    EXPECT_TRUE(m_events.events().empty());
    EXPECT_EQ(library().importers(), std::vector<foundation::Uid>{id});
}

// How an import ends when its steps fail: the journal codes recorded about the file, and whether
// the import is recorded as one undo step.
TEST_F(ImportQueue, FailedStepsEndTheImportWithoutAnUndoStep) {
    struct Case {
        const char* name;
        Script script;
        Strings events;
        Strings errors;
        bool recorded;
    };
    const Case cases[] = {
        {"a step fails while others wait",
         [](ScriptedImporter& importer) {
             importer.addImportSteps(1, {stepOf(kStepA, [] { return false; }), stepOf(kStepB, [] { return true; })},
                                     1);
             return true;
         },
         {"importStarted", "importCancelled"},
         {},
         false},
        {"a step throws",
         [](ScriptedImporter& importer) {
             importer.addImportSteps(1, {stepOf(kStepA, []() -> bool { throw std::runtime_error("broken"); })}, 1);
             return true;
         },
         {"importStarted", "importCancelled"},
         {"10:model.obj"},
         false},
        {"the import logs a critical issue",
         [](ScriptedImporter& importer) {
             importer.logger().critical(7, "the file is damaged");
             return true;
         },
         {"importStarted"},
         {"7:model.obj", "10:model.obj"},
         false},
        {"the begin step fails",
         [](ScriptedImporter&) { return false; },
         {"importStarted", "importCancelled"},
         {},
         false},
        // Nothing is left to cancel, so the import counts as done.
        {"the very last step fails",
         [](ScriptedImporter& importer) {
             importer.addImportSteps(100, {stepOf(kStepB, [] { return false; })}, 1);
             return true;
         },
         {"importStarted", "importerAdded"},
         {},
         true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        m_events.forget();
        m_errors.entries.clear();
        const foundation::Uid id = start(each.script);
        ASSERT_FALSE(id.isNull());
        ASSERT_TRUE(m_project.settle());
        Strings changes = m_events.changes();
        std::erase_if(changes, [](const std::string& event) { return event.rfind("assetAdded:", 0) == 0; });
        EXPECT_EQ(changes, each.events);
        EXPECT_EQ(m_errors.entries, each.errors);
        EXPECT_EQ(library().importerCount(), each.recorded ? 1U : 0U);
        EXPECT_EQ(m_project.document().canUndo(), each.recorded);
        EXPECT_FALSE(m_project.document().commandStack().isBatchOpen());
    }
}

std::string progressText(const char* kind, double progress) {
    std::ostringstream text;
    text << kind << ":" << progress;
    return text.str();
}

// Progress is told per step while steps remain, and ends with the whole import done.
TEST_F(ImportQueue, ProgressFollowsTheStepsAndEndsWithTheWholeImport) {
    Gate gate;
    const foundation::Uid id = start([&](ScriptedImporter& importer) {
        importer.addImportSteps(1, {stepOf(kStepA, [&] { gate.pass(); return true; })}, 2);
        return true;
    });
    // While the first of the two runs of step A is held, the reporter tells that no run of it is
    // done yet, and that step A is the second of the six steps of an OBJ import.
    ASSERT_TRUE(m_project.tickUntil([&] {
        const Strings progress = m_events.progress();
        return std::find(progress.begin(), progress.end(), "step:0:2:13") != progress.end();
    }));
    const Strings whileHeld = m_events.progress();
    const auto step = std::find(whileHeld.begin(), whileHeld.end(), "step:0:2:13");
    ASSERT_NE(step + 1, whileHeld.end());
    EXPECT_EQ(*(step + 1), progressText("import", 2.0 / 6.0));

    gate.open();
    ASSERT_TRUE(m_project.settle());
    const Strings progress = m_events.progress();
    EXPECT_EQ(progress.back(), "import:1");
    EXPECT_EQ(std::count(progress.begin(), progress.end(), "import:1"), 1);
    for (const std::string& each : progress) {
        EXPECT_TRUE(each.rfind("import:", 0) == 0 || each.rfind("step:0:2:13", 0) == 0 ||
                    each.rfind("step:0.5:2:13", 0) == 0 || each.rfind("step:0.8:1:0", 0) == 0 ||
                    each.rfind("step:0.8:5:14", 0) == 0)
            << each;
    }
    EXPECT_EQ(m_events.lastImporter(), id);
}

// A step that needs a referenced file the import cannot find asks the observers, which point at
// a folder; the importer's record is written at once with the new search folder.
TEST_F(ImportQueue, AFolderGivenForAMissingFileIsSearchedAndKeptWithTheImport) {
    test::TempDir elsewhere;
    std::ofstream(elsewhere.path() / "bark.png") << "png";
    m_events.folders.push_back({elsewhere.path()});
    Gate gate;
    std::optional<fs::path> found;
    const foundation::Uid id = start([&](ScriptedImporter& importer) {
        importer.addImportSteps(1, {stepOf(kStepA, [&] {
                                    found = importer.relocateMissingFile("/gone/maps/bark.png");
                                    gate.pass();
                                    return true;
                                })},
                                1);
        return true;
    });
    ASSERT_TRUE(m_project.tickUntil([&] { return gate.reached(1); }));
    EXPECT_EQ(found, elsewhere.path() / "bark.png");
    EXPECT_EQ(m_events.changes(), (Strings{"importStarted", "fileNotFound:bark.png"}));
    EXPECT_TRUE(chunkExists(id.toString()));
    const std::vector<fs::path> searched = library().database().importer(id)->searchPaths();
    EXPECT_EQ(searched, (std::vector<fs::path>{m_source.parent_path(), elsewhere.path()}));
    gate.open();
    ASSERT_TRUE(m_project.settle());
    EXPECT_EQ(library().importers(), std::vector<foundation::Uid>{id});
}

// Without a folder from any observer the file is skipped, and a second request for it during
// the same run is answered without asking again.
TEST_F(ImportQueue, AMissingFileNobodyLocatesIsSkippedOnce) {
    std::vector<std::optional<fs::path>> answers;
    start([&](ScriptedImporter& importer) {
        importer.addImportSteps(1, {stepOf(kStepA, [&] {
                                    answers.push_back(importer.relocateMissingFile("/gone/leaf.png"));
                                    answers.push_back(importer.relocateMissingFile("/other/leaf.png"));
                                    return true;
                                })},
                                1);
        return true;
    });
    ASSERT_TRUE(m_project.settle());
    EXPECT_EQ(answers, (std::vector<std::optional<fs::path>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(m_events.questions.load(), 1);
    EXPECT_EQ(library().importerCount(), 1U);
}

// One question per import: a folder that does not hold the file answers it, and the file and
// every file missing after it are left out without asking again or waiting.
TEST_F(ImportQueue, AnImportAsksOnceAndLeavesOutWhatTheAnswerDoesNotFind) {
    test::TempDir elsewhere;
    std::ofstream(elsewhere.path() / "moss.png") << "png";
    m_events.folders.push_back({elsewhere.path()});
    std::vector<std::optional<fs::path>> answers;
    start([&](ScriptedImporter& importer) {
        importer.addImportSteps(
            1,
            {stepOf(kStepA,
                    [&] {
                        for (const char* name : {"/gone/leaf.png", "/gone/bark.png", "/gone/moss.png"}) {
                            answers.push_back(importer.relocateMissingFile(name));
                        }
                        return true;
                    })},
            1);
        return true;
    });
    ASSERT_TRUE(m_project.settle());
    // The folder answers the question about the first file; the last one is found there.
    EXPECT_EQ(answers, (std::vector<std::optional<fs::path>>{std::nullopt, std::nullopt,
                                                             elsewhere.path() / "moss.png"}));
    EXPECT_EQ(m_events.questions.load(), 1);
    EXPECT_EQ(m_events.changes(), (Strings{"importStarted", "fileNotFound:leaf.png", "importerAdded",
                                           "assetAdded:" + m_made.toString()}));
}

// The question is up and the user has not answered it: the step waits. Cancelling the import,
// or closing the program, ends the wait.
class WaitingImport : public ImportQueue {
protected:
    WaitingImport() {
        m_events.postpone = true;
        m_id = start([this](ScriptedImporter& importer) {
            importer.addImportSteps(1, {stepOf(kStepA, [this, &importer] {
                                        const auto found = importer.relocateMissingFile("/gone/stone.png");
                                        const std::lock_guard lock(m_mutex);
                                        m_ended = true;
                                        m_found = found;
                                        return true;
                                    })},
                                    1);
            return true;
        });
    }

    bool ended() {
        const std::lock_guard lock(m_mutex);
        return m_ended;
    }

    foundation::Uid m_id;
    std::mutex m_mutex;
    bool m_ended = false;
    std::optional<fs::path> m_found{"unset"};
};

TEST_F(WaitingImport, CancellingEndsTheWaitForAMissingFile) {
    ASSERT_TRUE(m_project.tickUntil([&] { return m_events.questions.load() >= 2; }));
    EXPECT_FALSE(ended());
    library().cancelImport(m_id);
    ASSERT_TRUE(m_project.settle());
    EXPECT_TRUE(ended());
    EXPECT_EQ(m_found, std::nullopt);
    EXPECT_EQ(library().importerCount(), 0U);
    const Strings changes = m_events.changes();
    EXPECT_EQ(changes.back(), "importCancelled");
}

TEST_F(WaitingImport, ClosingTheProgramEndsTheWaitForAMissingFile) {
    ASSERT_TRUE(m_project.tickUntil([&] { return m_events.questions.load() >= 2; }));
    // The observer leaves first, so that nothing answers any more: only closing can end the wait.
    m_eventsHolder.reset();
    m_project.close();
    EXPECT_TRUE(ended());
    EXPECT_EQ(m_found, std::nullopt);
}

// Whether the lock that a System takes on the working copy's folder in `temporary` is free.
bool workingCopyLockIsFree(const fs::path& temporary) {
    const fs::path lock = WorkingCopyLocation::sharedFolder(temporary) /
                          (std::string(WorkingCopyLocation::fileName) + ".lock");
    const int descriptor = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool free = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    return free;
}

// Closing the program while a step never ends (one that waits to open a FIFO, say) gives up on
// the step once the bound after its cancellation has passed: the program ends, and the lock on
// its working copy is free for the next run.
TEST_F(ImportQueue, ClosingTheProgramGivesUpOnAStepThatDoesNotEnd) {
    // Held by the step itself, which outlives the program's end.
    const auto gate = std::make_shared<Gate>();
    const foundation::Uid id = start([gate](ScriptedImporter& importer) {
        importer.addImportSteps(1, {stepOf(kStepA, [gate] { gate->pass(); return true; })}, 1);
        return true;
    });
    ASSERT_TRUE(m_project.tickUntil([&] { return gate->reached(1); }));
    const std::weak_ptr<AssetImporter> importer = library().database().importer(id);
    ASSERT_FALSE(importer.expired());
    ASSERT_FALSE(workingCopyLockIsFree(m_project.temporaryFolder()));
    m_eventsHolder.reset();

    std::atomic<bool> waitedForTheStep{false};
    {
        // Every reading of the clock is a second after the one before.
        const foundation::ScopedClockOverride clock(
            [now = std::int64_t{0}]() mutable { return now += 1'000'000'000; });
        std::promise<void> closed;
        std::future<void> closing = closed.get_future();
        // Lets the step end when closing waits for it, so that the test fails instead of hanging.
        std::thread watchdog([&] {
            if (closing.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
                waitedForTheStep = true;
                gate->open();
            }
        });
        m_project.close();
        closed.set_value();
        watchdog.join();
    }
    EXPECT_FALSE(waitedForTheStep) << "closing the program waited for the step to end";
    EXPECT_TRUE(workingCopyLockIsFree(m_project.temporaryFolder()));

    // The step that was given up on still ends into a live importer.
    gate->open();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!importer.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(importer.expired());
}

// A new document waits with its cleared asset library until the running import has stopped.
TEST_F(ImportQueue, ANewDocumentWaitsForTheRunningImportToStop) {
    Gate gate;
    start([&](ScriptedImporter& importer) {
        importer.addImportSteps(1, {stepOf(kStepA, [&] { gate.pass(); return true; })}, 1);
        return true;
    });
    ASSERT_TRUE(m_project.tickUntil([&] { return gate.reached(1); }));
    m_project.document().newDocument();
    for (int tick = 0; tick < 50; ++tick) {
        m_project.system().update(0.0);
    }
    EXPECT_FALSE(m_project.document().arePartsInState(AssetLibraryImpl::partCleared, AssetLibraryImpl::assetPart));
    EXPECT_EQ(library().importerCount(), 1U);

    gate.open();
    ASSERT_TRUE(m_project.settle());
    EXPECT_EQ(library().importerCount(), 0U);
    EXPECT_EQ(m_events.changes().back(), "importCancelled");
    EXPECT_FALSE(m_project.document().canUndo());
}

} // namespace
} // namespace quorin::dawn
