#pragma once

#include "dusk/shell/AppController.h"

#include "support/TempDir.h"


#include <gtest/gtest.h>

#include <memory>

namespace quorin::dawn {
class Document;
}

namespace quorin::test {

// The whole shell as a user meets it, over a System in temporary folders with the real rendering
// engine, on this program's own X server: the welcome window hidden, the settings store emptied,
// every tick driven by the test.
class RealEngineShell : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] dawn::Document& doc();
    // Updates the System until the document's and the asset library's tasks are done.
    void settle();

    TempDir data;
    TempDir temporary;
    TempDir files;
    std::unique_ptr<dusk::AppController> app;
};

} // namespace quorin::test
