#pragma once

#include "dusk/shell/AppController.h"

#include "support/TempDir.h"
#include "windows/support/TestRenderEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorin::dawn {
class SystemImpl;
}

namespace quorin::test {

// The shell over a System in temporary folders with the test's render engine, its ticks driven
// by the test, the settings store emptied around each case.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void clearSettings();

    [[nodiscard]] TestRenderEngine& renderEngine();
    [[nodiscard]] dawn::SystemImpl& system();

    // One tick of the System, as its timer gives it, and the events it posted.
    void tick();
    // Ticks until `done` holds; false after a bound that only ends a broken test.
    bool tickUntil(const std::function<bool()>& done);
    // Ticks until the document's and the asset library's tasks are done, then lets the events
    // they posted through.
    bool settle();

    TempDir data;
    TempDir temporary;
    TempDir files;
    std::unique_ptr<dusk::AppController> app;
};

} // namespace quorin::test
