// The render operators driven by a render engine whose captures deliver known images: the steps
// each takes, the progress it shows, and the cross a panorama assembles from its six faces.

#include "support/ManagerScene.h"
#include "support/RenderSupport.h"
#include "support/ScriptedSteps.h"

#include "render/RenderOperator.h"

#include "document/ArchetypeLevel.h"
#include "document/CreateDestroy.h"
#include "document/Render.h"

#include "RED/RED.h"

#include <gtest/gtest.h>

namespace quorin::dawn {
namespace {

// The unit of a panorama's progress. Each of the six faces accounts for two of these units, so
// progress stands at 12/13 after the sixth, and the last thirteenth is left for the step that
// assembles the cross.
constexpr double stepSize = 1.0 / 13.0;

class RenderOperators : public ::testing::Test {
protected:
    void SetUp() override {
        shot = addRender(scene.document, ArchetypeLevel::Public);
        ASSERT_NE(shot, entt::null);
        ASSERT_TRUE(setRenderType(scene.document, shot, RenderType::Panorama));
        // The height is also the edge N of a panorama face, so the engine has to deliver images of
        // this size. A test that changes it sets the engine's width and height to match.
        ASSERT_TRUE(setRenderHeight(scene.document, shot, 4));
    }

    test::ManagerScene scene;
    test::ScriptedSteps engine;
    entt::entity shot = entt::null;
};

TEST_F(RenderOperators, AnArtImageIsDeliveredByTheFirstStep) {
    RenderArtImageOperator op(engine, shot);
    EXPECT_DOUBLE_EQ(op.progress(), 0.0);
    const zavovi::ImagePtr image = op.step();
    ASSERT_TRUE(image);
    EXPECT_DOUBLE_EQ(op.progress(), 1.0);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"setupArtImage"}));
    EXPECT_EQ(engine.shots.front(), shot);
}

// Three polls come back empty with progress held at 0.05, and the fourth delivers the image. The
// single recorded call shows that polling again does not set the view up again.
TEST_F(RenderOperators, ARayImageWaitsForTheKitWithItsViewSetUpOnce) {
    engine.rayPollsBeforeImage = 3;
    RenderRayImageOperator op(engine, shot);
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_FALSE(op.step()) << poll;
        EXPECT_DOUBLE_EQ(op.progress(), 0.05);
    }
    EXPECT_TRUE(op.step());
    EXPECT_DOUBLE_EQ(op.progress(), 1.0);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"setupRayImage"}));
}

TEST_F(RenderOperators, AnArtPanoramaTakesOneStepPerFaceAndAssemblesTheCross) {
    RenderArtPanoramaOperator op(engine, scene.document, shot);
    for (std::uint32_t face = 0; face < 6; ++face) {
        // Even the step that captures the sixth face returns nothing, because assembling takes a
        // seventh call. Progress after the third face, for example, is 6/13.
        EXPECT_FALSE(op.step()) << face;
        EXPECT_NEAR(op.progress(), 2.0 * stepSize * (face + 1), 1e-12) << face;
    }
    const zavovi::ImagePtr panorama = op.step();
    ASSERT_TRUE(panorama);
    EXPECT_DOUBLE_EQ(op.progress(), 1.0);
    EXPECT_EQ(engine.faces, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(engine.calls.front(), "setupArtPanoramaFace");

    const int n = 4;
    ASSERT_EQ(panorama->GetLocalWidth(), 4 * n);
    ASSERT_EQ(panorama->GetLocalHeight(), 3 * n);
    ASSERT_EQ(panorama->GetLocalFormat(), RED::FMT_RGB);
    struct Cell {
        int band;
        int column;
        int face; // -1: black
    };
    // The middle band holds faces 3, 0, 1 and 2 in that order. Faces 5 and 4 share face 0's
    // column, in the first and last band, and the other six cells stay black. Band 0 is the first
    // N rows in memory.
    const Cell cells[] = {
        {0, 0, -1}, {0, 1, 5}, {0, 2, -1}, {0, 3, -1}, {1, 0, 3}, {1, 1, 0},
        {1, 2, 1},  {1, 3, 2}, {2, 0, -1}, {2, 1, 4},  {2, 2, -1}, {2, 3, -1},
    };
    const unsigned char* pixels = panorama->GetLocalPixels();
    for (const Cell& cell : cells) {
        const unsigned char expected = cell.face < 0 ? 0 : test::ScriptedSteps::level(cell.face);
        // Every pixel of the cell, all three channels.
        for (int row = cell.band * n; row < (cell.band + 1) * n; ++row) {
            for (int column = cell.column * n; column < (cell.column + 1) * n; ++column) {
                for (int channel = 0; channel < 3; ++channel) {
                    // Rows are packed without padding, 4 * n pixels of three bytes each. Face 0
                    // starts at row 4, column 4, which is byte (4 * 16 + 4) * 3 = 204.
                    ASSERT_EQ(pixels[(row * 4 * n + column) * 3 + channel], expected)
                        << "band " << cell.band << " column " << cell.column;
                }
            }
        }
    }
}

TEST_F(RenderOperators, ARayPanoramaSetsEachFaceUpOnceAndWaitsForItsFrame) {
    engine.rayPollsBeforeImage = 2;
    RenderRayPanoramaOperator op(engine, scene.document, shot);
    int steps = 0;
    zavovi::ImagePtr panorama;
    // The cap ends the loop if no panorama ever arrives, since a step that fails also returns an
    // empty image.
    while (!panorama && steps < 100) {
        panorama = op.step();
        ++steps;
    }
    ASSERT_TRUE(panorama);
    // Each face takes two empty polls and one that delivers its frame, and one more step
    // assembles: 19 in all.
    EXPECT_EQ(steps, 6 * 3 + 1);
    EXPECT_EQ(engine.calls, std::vector<std::string>(6, "setupRayPanoramaFace"));
    EXPECT_EQ(engine.faces, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(RenderOperators, ALargePanoramaPutsTheCameraViewInTheMiddle) {
    ASSERT_TRUE(setRenderHeight(scene.document, shot, 512));
    engine.width = 512;
    engine.height = 512;
    RenderArtPanoramaOperator op(engine, scene.document, shot);
    zavovi::ImagePtr panorama;
    // Seven steps are exactly enough: six faces and the assembly.
    for (int step = 0; step < 7 && !panorama; ++step) {
        panorama = op.step();
    }
    ASSERT_TRUE(panorama);
    ASSERT_EQ(panorama->GetLocalWidth(), 2048);
    ASSERT_EQ(panorama->GetLocalHeight(), 1536);
    const unsigned char* pixels = panorama->GetLocalPixels();
    EXPECT_EQ(pixels[0], 0);
    // Row 600 and column 600 both fall in 512 to 1023, so this pixel lies in band 1, column 1,
    // which is face 0. Pixel 0 above lies in a black corner cell.
    EXPECT_EQ(pixels[(600 * 2048 + 600) * 3], test::ScriptedSteps::level(0));
}

TEST_F(RenderOperators, AFaceOfTheWrongSizeOrFormatIsRefused) {
    struct Case {
        const char* what;
        int oddSetup;
        int oddWidth;
        RED::FORMAT format;
    };
    // The shot's faces are 4 wide, so widths 3 and 9 are both refused, whether at the last face or
    // the first. The third case keeps the size right and changes only the format.
    const Case cases[] = {
        {"narrow last face", 5, 3, RED::FMT_RGB},
        {"wide first face", 0, 9, RED::FMT_RGB},
        {"four bytes a pixel", -1, 0, RED::FMT_RGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedSteps steps;
        steps.oddSetup = c.oddSetup;
        steps.oddWidth = c.oddWidth;
        steps.format = c.format;
        RenderArtPanoramaOperator op(steps, scene.document, shot);
        test::LogCapture log;
        // Ten steps are more than the seven a good panorama needs, so the operator is also stepped
        // after its failure. It must stay empty and log the refusal only once.
        for (int step = 0; step < 10; ++step) {
            EXPECT_FALSE(op.step()) << step;
        }
        EXPECT_TRUE(op.failed());
        EXPECT_LT(op.progress(), 1.0);
        EXPECT_EQ(log.count("panorama face of size N x N RGB"), 1) << log.text();
    }
}

TEST_F(RenderOperators, ThePanoramaOfAShotWithoutSizeIsRefused) {
    std::array<zavovi::ImagePtr, RenderPanoramaOperator::faceCount> faces;
    for (auto& face : faces) {
        // These faces agree with the requested size of 0, so the refusal has to come from the size
        // itself and not from a mismatched face.
        face = test::solidImage(0, 0, RED::FMT_RGB, 1);
    }
    test::LogCapture log;
    EXPECT_FALSE(assemblePanorama(faces, 0));
    EXPECT_EQ(log.count("panorama face size"), 1) << log.text();
}

} // namespace
} // namespace quorin::dawn
