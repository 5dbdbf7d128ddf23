// Frames drawn on the kit's own thread: the caller goes on at once, every other call of the kit
// waits for the frame's end, and the picture is the one the scene showed when the frame began.
#include "support/KitFixture.h"

#include <chrono>
#include <cstdlib>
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
