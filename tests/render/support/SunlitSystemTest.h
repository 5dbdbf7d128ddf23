#pragma once

#include "RenderSupport.h"
#include "SunlitScene.h"
#include "support/TempDir.h"

#include "document/DocumentImpl.h"
#include "engine/EngineImpl.h"
#include "render/RenderEngineImpl.h"
#include "render/ZavoviManager.h"
#include "system/SystemImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorin::test {

// An application System over temporary folders on the virtual X server, its engine started,
// with the sunlit scene built in its document: 240-pixel stills and a 64-pixel panorama.
class SunlitSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(warmUpVideo(error)) << error;
        system = std::make_unique<dawn::SystemImpl>(data.path() / "Org", temporary.path());
        ASSERT_TRUE(system->engine().initialize());
        ASSERT_NO_THROW(scene = std::make_unique<SunlitScene>(*system, files.path(), 240, 64,
                                                              [this] { tickDrawn(*system, 0.0); }, sceneMoment()));
    }
    // The moment and shape of the scene a test builds.
    [[nodiscard]] virtual SunlitMoment sceneMoment() const { return {}; }
    void TearDown() override {
        scene.reset();
        if (system) {
            system->engine().shutdown();
        }
    }

    dawn::DocumentImpl& document() { return system->documentImpl(); }
    dawn::RenderEngineImpl& renderEngine() {
        return dynamic_cast<dawn::EngineImpl&>(system->engine()).renderEngineImpl();
    }
    dawn::ZavoviManager& zavovi() { return renderEngine().zavovi(); }

    TempDir data;
    TempDir temporary;
    TempDir files;
    std::unique_ptr<dawn::SystemImpl> system;
    std::unique_ptr<SunlitScene> scene;
};

} // namespace quorin::test
