#pragma once

#include "Recorder.h"
#include "support/TempDir.h"

#include "SketchUpAPI/standin.h"

#include <gtest/gtest.h>

namespace quorin::test {

// Every case starts without injected failures, in a fresh folder, and ends with every object
// that the stand-in handed out released.
class SketchUpTest : public ::testing::Test {
protected:
    void SetUp() override { SUStandInClearFailures(); }
    void TearDown() override {
        SUStandInClearFailures();
        EXPECT_EQ(SUStandInLiveObjectCount(), 0u) << "an API object was not released";
    }

    // Writes the model as models/house.skp and converts it with the recorder.
    bool convert(const nlohmann::json& model, bool removeTextureDir = false) {
        modelPath = writeModel(dir.path() / "models", "house.skp", model);
        return recorder.convertFile(modelPath, removeTextureDir);
    }
    [[nodiscard]] std::filesystem::path textureDir() const { return dir.path() / "models" / "house"; }

    TempDir dir;
    Recorder recorder;
    std::filesystem::path modelPath;
};

} // namespace quorin::test
