// The self-test chain against the shell's own document: a step that comes due while the content
// is being replaced waits for the replacement to end.
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/SelfTest.h"

#include "document/Document.h"
#include "engine/Engine.h"
#include "system/SystemImpl.h"

#include "windows/support/ShellFixture.h"
#include "windows/support/TestRenderEngine.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;

// The shell before the engine has filled the document, as a slow start leaves it when the chain's
// delay has passed.
class SelfTestStart : public test::ShellFixture {
protected:
    void SetUp() override {
        clearSettings();
        app = std::make_unique<AppController>(
            nullptr, QStringList{"solvanenox"}, nullptr, [this](const fs::path&) {
                return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path(),
                                                          &test::EngineWithTestRenderEngine::make);
            });
        app->systemController().stop();
    }
};

// Runs the events until `done` holds or `limit` has passed; whether `done` held.
bool eventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// On a loaded machine the chain's steps come due while the File > New that the chain begins with
// is still replacing the content. A step that ran then had its name taken back by the new
// content's "My Project".
TEST_F(SelfTestStart, EachStepWaitsUntilTheContentIsReplaced) {
    dawn::Document& document = app->document();
    selftest::start(*app, QString::fromStdString(files.path().string() + "/"), 0);
    // The chain's New begins; the System's ticks are held back, so the replacement lasts past the
    // moment the first named step is due (two seconds later).
    ASSERT_TRUE(eventsUntil([&] { return document.isReplacing(); }, std::chrono::seconds(10)));
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    eventsUntil([&] { return std::chrono::steady_clock::now() > due; }, std::chrono::seconds(5));
    EXPECT_NE(document.name(), selftest::stepNames[0]) << "the step ran while the content was being replaced";

    static_cast<void>(app->engine().initialize());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(
        eventsUntil([&] { return document.name() == selftest::stepNames[0]; }, std::chrono::seconds(10)));
    ASSERT_TRUE(settle());
    EXPECT_EQ(document.name(), selftest::stepNames[0]) << "the new content took the step's name back";
}

} // namespace
} // namespace quorin::dusk
