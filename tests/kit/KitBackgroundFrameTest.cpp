// Frames drawn on the kit's own thread: the caller goes on at once, every other call of the kit
// waits for the frame's end, and the picture is the one the scene showed when the frame began. A
// dear frame is drawn in bands of rows: its share drawn grows band by band, a cancel stops it
// between two, and the joined bands are the picture of a whole frame.
#include "support/KitFixture.h"

#include "RED/PostProcess.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace kittest {
namespace {

using FrameClock = std::chrono::steady_clock;

class BackgroundFrame : public KitFixture {
protected:
    // A square picture of the size looking down -Z on 4 x 4 of the plane z = 0, black but for an
    // unlit quad of 2 x 2 in its middle.
    Picture quadPicture(int size, const RED::Color& colour) {
        const Picture picture = makePicture(size, size, RED::Color::BLACK);
        const RED::State s = state();
        EXPECT_EQ(picture.viewpoint->SetViewingMatrix(RED::Matrix::Translation({0.0, 0.0, 10.0}), s), RED_OK);
        EXPECT_EQ(picture.viewpoint->SetFrustumParallel(4.0, 4.0, s), RED_OK);
        EXPECT_EQ(picture.viewpoint->SetNearFar(0.0, 100.0, s), RED_OK);
        m_quad = makeQuad(-1.0, -1.0, 1.0, 1.0, 0.0);
        EXPECT_EQ(m_quad->SetMaterial(makeUnlitMaterial(colour), s), RED_OK);
        EXPECT_EQ(picture.viewpoint->AddShape(m_quad, s), RED_OK);
        return picture;
    }

    // A picture of the size under the sun and its sky, with a box casting its shadow on a ground
    // and a tone-mapped exposure.
    Picture sunlitPicture(int width, int height) {
        const Picture picture = makePicture(width, height, RED::Color::BLACK);
        const RED::State s = state();
        aim(picture, {-6.0, -5.0, 4.0}, {0.0, 0.0, 0.5}, 0.6);
        RED::IMeshShape* ground = makeQuad(-20.0, -20.0, 20.0, 20.0, 0.0);
        RED::IMeshShape* box = makeBox({-1.0, -0.5, 0.0}, {1.0, 0.5, 1.5});
        RED::Vector3 towardsSun{0.4, 0.6, 0.7};
        towardsSun.Normalize();
        auto* sun = make<RED::ILightShape>(RED::CID_LightShape);
        EXPECT_EQ(sun->SetDirectionalLight(-towardsSun, RED::Color{3.0}, RED::Color{3.0}, s), RED_OK);
        EXPECT_EQ(sun->SetRenderMode(RED::RM_SHADOW_CASTER, 1, s), RED_OK);
        EXPECT_EQ(sun->SetRenderMode(RED::RM_SHADOW_MAP, 1, s), RED_OK);
        auto* sky = make<RED::ILightShape>(RED::CID_LightShape);
        EXPECT_EQ(sky->As<RED::ISkyLightShape>()->SetPhysicalModel(1.0, 1.8, 1.0, 7, RED::Color{0.5}, 0.7, -0.7,
                                                                  towardsSun, 1.0, 1.0, -towardsSun, 1.0, 1.0,
                                                                  0.0, 0.7, s),
                  RED_OK);
        RED::ITransformShape* root = makeTransform();
        for (RED::IShape* shape : {static_cast<RED::IShape*>(ground), static_cast<RED::IShape*>(box),
                                   static_cast<RED::IShape*>(sun), static_cast<RED::IShape*>(sky)}) {
            EXPECT_EQ(root->AddChild(shape, RED_SHP_DAG_UPDATE, s), RED_OK);
        }
        EXPECT_EQ(root->SetMaterial(makeDiffuseMaterial(RED::Color{0.7, 0.6, 0.5}), s), RED_OK);
        EXPECT_EQ(picture.viewpoint->AddShape(root, s), RED_OK);
        RED::PostProcess& post = picture.viewpoint->GetPostProcessSettings();
        post.SetToneMapping(RED::TMO_REINHARD_WHITE);
        post.SetExposure(1.5);
        post.SetGamma(2.2);
        return picture;
    }

    // Reads the picture as the frame drawn on the kit's thread left it.
    std::vector<unsigned char> readBack(const Picture& picture) {
        makeContextCurrent();
        EXPECT_EQ(picture.image->GetPixels(RED::State()), RED_OK);
        const unsigned char* pixels = picture.image->GetLocalPixels();
        return {pixels, pixels + std::size_t(picture.width) * picture.height * 4};
    }

    // Waits for the end of the frame drawn on the kit's thread, or until `count` shares were seen,
    // noting each share drawn seen on the way that lies strictly between none and all.
    std::set<double> sharesSeen(std::size_t count = std::numeric_limits<std::size_t>::max()) {
        std::set<double> shares;
        while (shares.size() < count && window().IsFrameDrawing()) {
            const double share = window().GetFrameDrawingShare();
            if (share > 0.0 && share < 1.0) {
                shares.insert(share);
            }
            std::this_thread::yield();
        }
        return shares;
    }

    RED::IMeshShape* m_quad = nullptr;
};

// Makes each pixel of a frame cost more (the kit's test hook) while it lives.
class DearPixels {
public:
    explicit DearPixels(const char* nanoseconds) { setenv("RED_TEST_PIXEL_NANOSECONDS", nanoseconds, 1); }
    ~DearPixels() { unsetenv("RED_TEST_PIXEL_NANOSECONDS"); }
    DearPixels(const DearPixels&) = delete;
    DearPixels& operator=(const DearPixels&) = delete;
};

TEST_F(BackgroundFrame, TheCallerGoesOnWhileOtherCallsWaitForTheFrameAndItsPictureIsTheScenesAtItsStart) {
    const Picture picture = quadPicture(64, {1.0, 0.0, 0.0});
    const std::vector<unsigned char> red = draw(picture);
    ASSERT_EQ(pixel(red, picture, 32, 32).r, 255);

    // The quad turns green, then a frame of 64 x 64 pixels at 150 us each (0.6 s) begins.
    ASSERT_EQ(m_quad->SetMaterial(makeUnlitMaterial({0.0, 1.0, 0.0}), state()), RED_OK);
    constexpr auto kFrameCost = std::chrono::microseconds(150 * 64 * 64);
    double milliseconds = -1.0;
    {
        const DearPixels dear("150000");
        const FrameClock::time_point start = FrameClock::now();
        ASSERT_EQ(window().StartFrameDrawing(state()), RED_OK);
        const FrameClock::duration startTook = FrameClock::now() - start;
        EXPECT_TRUE(window().IsFrameDrawing()) << "the frame ended before the call came back";
        EXPECT_LT(startTook, kFrameCost / 4) << "the call waited for the frame";

        // Any other call waits for the frame's end: nothing changes the scene under it.
        int lists = 0;
        ASSERT_EQ(window().GetVRLsCount(lists), RED_OK);
        EXPECT_GE(FrameClock::now() - start, kFrameCost) << "a call went through while the frame was drawn";
        EXPECT_FALSE(window().IsFrameDrawing());
        ASSERT_EQ(window().EndFrameDrawing(milliseconds), RED_OK);
    }
    const double frameMilliseconds = std::chrono::duration<double, std::milli>(kFrameCost).count();
    EXPECT_GE(milliseconds, frameMilliseconds);
    // The outcome is told once.
    double again = -1.0;
    EXPECT_EQ(window().EndFrameDrawing(again), RED_WORKFLOW_ERROR);
    EXPECT_EQ(again, 0.0);

    makeContextCurrent();
    ASSERT_EQ(picture.image->GetPixels(RED::State()), RED_OK);
    const unsigned char* pixels = picture.image->GetLocalPixels();
    const std::vector<unsigned char> drawn(pixels, pixels + std::size_t(64) * 64 * 4);
    const Rgba centre = pixel(drawn, picture, 32, 32);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(pixel(drawn, picture, 2, 2).g, 0) << "the background is left clear";
}

// A frame whose pixels cost long is drawn in bands of rows: the bands joined are the picture a
// whole frame draws (the sky's light, the sun's shadows, the tone mapping done once over the
// whole), whatever rows the last band is left with. The first frame measures the cost.
TEST_F(BackgroundFrame, ABandedFrameDrawsThePictureOfAWholeFrame) {
    struct Case {
        int width;
        int height;
    };
    for (const Case& c : {Case{96, 64}, Case{90, 67}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Picture picture = sunlitPicture(c.width, c.height);
        const std::vector<unsigned char> whole = draw(picture);
        savePicture(picture, "banded-frame-whole-" + std::to_string(c.height));
        // A hundred microseconds a pixel: a frame costs 0.6 s, a band a tenth of a second.
        const DearPixels dear("100000");
        std::size_t bandsSeen = 0;
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_EQ(window().StartFrameDrawing(state()), RED_OK);
            bandsSeen = sharesSeen().size();
            double milliseconds = 0.0;
            ASSERT_EQ(window().EndFrameDrawing(milliseconds), RED_OK);
        }
        EXPECT_GE(bandsSeen, 3U) << "the measured frame was drawn in one piece";
        const std::vector<unsigned char> banded = readBack(picture);
        int worst = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            worst = std::max(worst, std::abs(int(whole[i]) - int(banded[i])));
        }
        EXPECT_LE(worst, 1) << "the bands differ from the whole frame";
        const Rgba middle = pixel(banded, picture, c.width / 2, c.height / 2);
        EXPECT_GT(middle.r + middle.g + middle.b, 60) << "the scene is lit";
    }
}

// A frame of seconds: its share drawn moves within it, and a cancel ends it at the end of its band,
// the picture left as it was before.
TEST_F(BackgroundFrame, ACancelEndsADearFrameBetweenTwoBandsAndLeavesThePictureAsItWas) {
    const Picture picture = quadPicture(128, {1.0, 0.0, 0.0});
    ASSERT_EQ(pixel(draw(picture), picture, 64, 64).r, 255);
    ASSERT_EQ(m_quad->SetMaterial(makeUnlitMaterial({0.0, 1.0, 0.0}), state()), RED_OK);
    // Four hundred microseconds a pixel: 6.6 s for the frame.
    constexpr auto kFrameCost = std::chrono::microseconds(400 * 128 * 128);
    const DearPixels dear("400000");
    const FrameClock::time_point start = FrameClock::now();
    ASSERT_EQ(window().StartFrameDrawing(state()), RED_OK);
    ASSERT_EQ(sharesSeen(3).size(), 3U) << "the share drawn stood still";
    EXPECT_LT(FrameClock::now() - start, kFrameCost / 4) << "the share moves within the frame";

    const FrameClock::time_point asked = FrameClock::now();
    window().CancelFrameDrawing();
    static_cast<void>(sharesSeen());
    EXPECT_LT(FrameClock::now() - asked, std::chrono::milliseconds(500)) << "the cancel waited for the frame";
    double milliseconds = 0.0;
    ASSERT_EQ(window().EndFrameDrawing(milliseconds), RED_OK);
    const Rgba centre = pixel(readBack(picture), picture, 64, 64);
    EXPECT_EQ(centre.r, 255) << "the cancelled frame left its picture unfinished";
    EXPECT_EQ(centre.g, 0);
}

// A window deleted while its frame is drawn on the kit's thread waits for the frame: nothing of
// it is freed under the frame.
TEST_F(BackgroundFrame, DeletingTheWindowWaitsForTheFrameDrawnOnTheKitsThread) {
    quadPicture(32, {0.0, 0.0, 1.0});
    const DearPixels dear("200000");
    const FrameClock::time_point start = FrameClock::now();
    ASSERT_EQ(window().StartFrameDrawing(state()), RED_OK);
    ASSERT_EQ(RED::Factory::DeleteInstance(&window(), state()), RED_OK);
    EXPECT_GE(FrameClock::now() - start, std::chrono::microseconds(200 * 32 * 32));
    makeContextCurrent();
}

} // namespace
} // namespace kittest
