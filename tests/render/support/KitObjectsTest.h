#pragma once

// A fixture for tests that make kit objects: it counts the kit's live objects when the test
// starts and, once the test has let go of its caches, checks that none of its objects are left.

#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace quorin::test {

class KitObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dawn::zavovi::ResourceManager::instance(), nullptr);
        prepareKit();
        if (HasFatalFailure()) {
            return;
        }
        m_liveBefore = RED::Factory::GetLiveObjectsCount();
    }
    void TearDown() override {
        releaseKitObjects();
        EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), m_liveBefore) << "kit objects outlived the caches";
    }

    // Sets up what the kit keeps for the whole program (the earth system, say) before counting.
    virtual void prepareKit() {}
    // Lets go of every kit object the test's caches hold.
    virtual void releaseKitObjects() {}

    // The kit objects made since the test started that are still alive.
    [[nodiscard]] std::size_t live() const { return RED::Factory::GetLiveObjectsCount() - m_liveBefore; }

private:
    std::size_t m_liveBefore = 0;
};

} // namespace quorin::test
