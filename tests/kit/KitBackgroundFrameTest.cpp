// Frames drawn on the kit's own thread: the caller goes on at once, every other call of the kit
// waits for the frame's end, and the picture is the one the scene showed when the frame began.
#include "support/KitFixture.h"

#include <chrono>
#include <cstdlib>
#include <vector>

namespace kittest {
namespace {

using BackgroundFrame = KitFixture;
using FrameClock = std::chrono::steady_clock;

// A camera above the origin looking down -Z, seeing 4 x 4 of the plane z = 0.
void lookDownOnFour(RED::IViewpoint* viewpoint, const RED::State& state) {
    ASSERT_EQ(viewpoint->SetViewingMatrix(RED::Matrix::Translation({0.0, 0.0, 10.0}), state), RED_OK);
    ASSERT_EQ(viewpoint->SetFrustumParallel(4.0, 4.0, state), RED_OK);
    ASSERT_EQ(viewpoint->SetNearFar(0.0, 100.0, state), RED_OK);
}

// Makes each pixel of a frame cost more (the kit's test hook) while it lives.
class DearPixels {
public:
    explicit DearPixels(const char* nanoseconds) { setenv("RED_TEST_PIXEL_NANOSECONDS", nanoseconds, 1); }
    ~DearPixels() { unsetenv("RED_TEST_PIXEL_NANOSECONDS"); }
    DearPixels(const DearPixels&) = delete;
    DearPixels& operator=(const DearPixels&) = delete;
};

TEST_F(BackgroundFrame, TheCallerGoesOnWhileOtherCallsWaitForTheFrameAndItsPictureIsTheScenesAtItsStart) {
    const Picture picture = makePicture(64, 64, RED::Color::BLACK);
    lookDownOnFour(picture.viewpoint, state());
    RED::IMeshShape* quad = makeQuad(-1.0, -1.0, 1.0, 1.0, 0.0);
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial({1.0, 0.0, 0.0}), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(quad, state()), RED_OK);
    const std::vector<unsigned char> red = draw(picture);
    ASSERT_EQ(pixel(red, picture, 32, 32).r, 255);

    // The quad turns green, then a frame of 64 x 64 pixels at 150 us each (0.6 s) begins.
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial({0.0, 1.0, 0.0}), state()), RED_OK);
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

// A window deleted while its frame is drawn on the kit's thread waits for the frame: nothing of
// it is freed under the frame.
TEST_F(BackgroundFrame, DeletingTheWindowWaitsForTheFrameDrawnOnTheKitsThread) {
    const Picture picture = makePicture(32, 32, RED::Color::BLACK);
    lookDownOnFour(picture.viewpoint, state());
    RED::IMeshShape* quad = makeQuad(-1.0, -1.0, 1.0, 1.0, 0.0);
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial({0.0, 0.0, 1.0}), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(quad, state()), RED_OK);
    const DearPixels dear("200000");
    const FrameClock::time_point start = FrameClock::now();
    ASSERT_EQ(window().StartFrameDrawing(state()), RED_OK);
    ASSERT_EQ(RED::Factory::DeleteInstance(&window(), state()), RED_OK);
    EXPECT_GE(FrameClock::now() - start, std::chrono::microseconds(200 * 32 * 32));
    makeContextCurrent();
}

} // namespace
} // namespace kittest
