/*
 * Runs the engine's per-frame update against a test document and spies that append words to one
 * shared event list, so a test can check both which steps ran and their order. The fixture queues
 * an undo and starts a task that keeps running, then sends document notifications that suspend or
 * resume the engine. The order tests clear the list just before the update, so that only that
 * tick's words are compared. The remaining tests cover early shutdown, handing on a new document
 * and construction without a script engine.
 */
#include "support/RenderSupport.h"

#include "dawn/support/TestDocument.h"

#include "engine/EngineImpl.h"
#include "render/RenderEngineImpl.h"
#include "render/RenderEngineObserver.h"

#include "document/observers/DocumentObserver.h"

#include "foundation/command/Command.h"
#include "foundation/command/CommandStack.h"
#include "foundation/task/Task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quorin::dawn {
namespace {

using test::Events;

// A command whose undo is recorded: it shows when the tick applies the queued undo.
class RecordedUndo final : public foundation::Command {
public:
    explicit RecordedUndo(Events& events) : m_events(events) {}
    bool redo() override { return true; }
    void undo() override { m_events.push_back("undo"); }

private:
    Events& m_events;
};

// A task that records each poll and keeps running until told to finish or cancelled.
class RecordedTask final : public foundation::Task {
public:
    explicit RecordedTask(Events& events) : Task(Policy::Deferred), m_events(events) {}
    bool finish = false;

protected:
    // Records the poll before looking at the state, so a poll that answers a cancel request is
    // counted too.
    Code run(double /*seconds*/) override {
        m_events.push_back("task");
        if (state() == Code::CancelRequested) {
            return Code::Cancelled;
        }
        return finish ? Code::Finished : Code::Running;
    }

private:
    Events& m_events;
};

// The render engine's observers hear of a running task on every per-frame update.
class RecordedProgress final : public RenderEngineObserver {
public:
    RecordedProgress(RenderEngine& engine, Events& events) : RenderEngineObserver(engine), m_events(events) {}
    void progress(std::uint32_t /*state*/, const std::vector<double>& /*fractions*/) override {
        m_events.push_back("render");
    }

private:
    Events& m_events;
};

class EngineTick : public ::testing::Test {
protected:
    EngineTick()
        : services(document, events),
          engine(document.system(), document, services, std::make_unique<test::SpyLuaEngine>(events)),
          progress(engine.renderEngine(), events) {}

    // Gives every step of a tick something to record: a queued undo, a running engine task
    // (a bake, whose progress the render engine reports).
    void armEverySource() {
        ASSERT_TRUE(document.commandStack().push(std::make_unique<RecordedUndo>(events)));
        // This only queues the undo: "undo" is recorded when a running tick applies it, and until
        // then it stays among the stack's requests.
        document.commandStack().undo();
        // The factory reads the fixture's task when it is called, so the task must still be held
        // when startTask runs.
        engine.renderEngineImpl().setTaskFactory(
            [this](std::uint32_t, const std::vector<std::uint32_t>&) { return task; });
        ASSERT_TRUE(engine.renderEngine().startTask(2, {}));
    }

    void resume() { document.notify<DocumentObserver>(&DocumentObserver::defaultsCreated); }

    // Declared before the members that refer to it, so it is built first and destroyed last.
    Events events;
    test::TestDocument document;
    test::SpyEngineDocument services;
    EngineImpl engine;
    RecordedProgress progress;
    std::shared_ptr<RecordedTask> task = std::make_shared<RecordedTask>(events);
};

TEST_F(EngineTick, RunsItsStepsInOrderWhileTheDocumentStands) {
    armEverySource();
    resume();
    events.clear();

    engine.update(0.016);

    EXPECT_EQ(events, (Events{"undo", "task", "render", "autoSave", "assetTasks", "documentTasks"}));
}

TEST_F(EngineTick, RunsOnlyTheDocumentSideBeforeInitialisation) {
    armEverySource();
    events.clear();

    // Two ticks show that suspension is a steady state and not a delay of one frame.
    engine.update(0.016);
    engine.update(0.016);

    EXPECT_TRUE(engine.isSuspended());
    EXPECT_EQ(events, (Events{"assetTasks", "documentTasks", "assetTasks", "documentTasks"}));
    EXPECT_EQ(document.commandStack().requests().size(), 1u) << "the queued undo waits";
}

TEST_F(EngineTick, SuspendsWhileTheDocumentIsReplacedAndResumesWhenItStands) {
    armEverySource();
    resume();

    struct Case {
        const char* notification;
        void (DocumentObserver::*send)();
        bool suspended;
    };
    // The rows build on each other: "cleared" is expected to be suspended because the "clearing"
    // before it suspended the engine and "cleared" does not lift that.
    const Case cases[] = {
        {"clearing", &DocumentObserver::clearing, true},
        {"defaults created", &DocumentObserver::defaultsCreated, false},
        {"clearing again", &DocumentObserver::clearing, true},
        {"cleared (not a resume)", &DocumentObserver::cleared, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification);
        document.notify<DocumentObserver>(c.send);
        events.clear();
        engine.update(0.016);
        EXPECT_EQ(engine.isSuspended(), c.suspended);
        // "render" stands for the engine's own steps here, while "documentTasks" must end the tick
        // in both states.
        const bool engineStepsRan = std::find(events.begin(), events.end(), "render") != events.end();
        EXPECT_EQ(engineStepsRan, !c.suspended);
        EXPECT_EQ(events.back(), "documentTasks");
    }

    document.notify<DocumentObserver>(&DocumentObserver::loaded, std::filesystem::path("project.slnx"));
    events.clear();
    engine.update(0.016);
    EXPECT_FALSE(engine.isSuspended());
    // No "undo" here: the tick after "defaults created" already applied the one queued undo.
    EXPECT_EQ(events, (Events{"task", "render", "autoSave", "assetTasks", "documentTasks"}));
}

TEST_F(EngineTick, QueuedTaskIsNotPolledUntilTheEngineResumes) {
    armEverySource();
    for (int i = 0; i < 3; ++i) {
        engine.update(0.016);
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "task"), 0);

    resume();
    // Set before the reset below, after which the fixture can no longer reach the task.
    task->finish = true;
    task.reset(); // the engine task list holds the only reference and releases the ended task
    engine.update(0.016);
    // The list is not cleared in this test, so the count covers all four ticks.
    EXPECT_EQ(std::count(events.begin(), events.end(), "task"), 1);
    EXPECT_EQ(engine.renderEngine().state(), RenderEngine::Idle) << "the finished task was released";
}

TEST_F(EngineTick, ShutdownBeforeInitialisationDoesNothing) {
    engine.shutdown();
    engine.shutdown();
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_TRUE(engine.isSuspended());
}

TEST_F(EngineTick, NewDocumentIsHandedToTheDocument) {
    engine.newDocument();
    EXPECT_EQ(events, (Events{"newDocument"}));
}

// Stands outside the fixture, whose constructor always supplies a script engine.
TEST(EngineConstruction, RefusesToRunWithoutAScriptEngine) {
    Events events;
    test::TestDocument document;
    test::SpyEngineDocument services(document, events);
    EXPECT_THROW(EngineImpl(document.system(), document, services, nullptr), std::invalid_argument);
}

} // namespace
} // namespace quorin::dawn
