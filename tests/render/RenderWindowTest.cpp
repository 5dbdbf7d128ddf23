/*
 * Drives the hidden SDL window and its OpenGL context through creation, context sharing, resizing,
 * destruction and cursor slots, and reads the results back through SDL itself. The fixture's tests
 * need a working video driver, which is started before each test and given back after it. The last
 * test stands outside the fixture because it needs video to fail: it names a driver that does not
 * exist and shuts SDL down at the end.
 */
#include "support/RenderSupport.h"

#include "render/RenderWindow.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

// The video subsystem for the test; the windows are made under a virtual X server.
class RenderWindows : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp skips the test body, so a machine without video gets this
        // message instead of a row of failures that follow from it.
        ASSERT_TRUE(test::warmUpVideo(error)) << error;
        // SDL reads this hint when a renderer is created, so it is set before a test makes its
        // window.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0)
            << "SDL video is not available (no display? run the tests under xvfb-run): " << SDL_GetError();
    }
    // SDL counts the starts of a subsystem, so each successful start needs one matching quit.
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // A small BMP image in memory: a cursor picture every SDL_image build decodes.
    static std::vector<unsigned char> bmpImage() {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 20, 20, 255));
        // A memory stream cannot grow, so the buffer is larger than needed: 8 x 8 pixels of 4
        // bytes are 256 bytes plus the headers.
        std::vector<unsigned char> bytes(4096);
        SDL_RWops* stream = SDL_RWFromMem(bytes.data(), int(bytes.size()));
        // The last argument leaves the stream open, because its position is still needed to learn
        // how many bytes were written.
        SDL_SaveBMP_RW(surface, stream, 0);
        bytes.resize(std::size_t(SDL_RWtell(stream)));
        SDL_RWclose(stream);
        SDL_FreeSurface(surface);
        return bytes;
    }
};

// Handles 0 and 1 are both the window and 2 is the context; an index outside 0 to 2 gives null, as
// does index 0 before creation.
TEST_F(RenderWindows, CreatesAHiddenWindowWithItsContextAndHandles) {
    RenderWindow window;
    EXPECT_EQ(window.nativeHandle(0), nullptr);
    ASSERT_TRUE(window.create());
    auto* sdlWindow = static_cast<SDL_Window*>(window.nativeHandle(0));
    ASSERT_NE(sdlWindow, nullptr);
    EXPECT_EQ(window.nativeHandle(1), sdlWindow);
    EXPECT_NE(window.nativeHandle(2), nullptr);
    EXPECT_EQ(window.nativeHandle(3), nullptr);
    EXPECT_EQ(window.nativeHandle(-1), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "RenderWindow");
    const Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    EXPECT_TRUE(window.makeCurrent());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), window.nativeHandle(2));
}

TEST_F(RenderWindows, ContextSharesObjectsWithTheContextCurrentAtCreation) {
    RenderWindow first;
    ASSERT_TRUE(first.create());
    // Sharing is settled when a context is created, so the first one must be current before the
    // second window is made.
    ASSERT_TRUE(first.makeCurrent());
    using GenTextures = void (*)(int, unsigned int*);
    using BindTexture = void (*)(unsigned int, unsigned int);
    using IsTexture = unsigned char (*)(unsigned int);
    using DeleteTextures = void (*)(int, const unsigned int*);
    // The functions are looked up by name, which spares the test from linking OpenGL. A context
    // has to be current for this.
    const auto genTextures = reinterpret_cast<GenTextures>(SDL_GL_GetProcAddress("glGenTextures"));
    const auto bindTexture = reinterpret_cast<BindTexture>(SDL_GL_GetProcAddress("glBindTexture"));
    const auto isTexture = reinterpret_cast<IsTexture>(SDL_GL_GetProcAddress("glIsTexture"));
    const auto deleteTextures = reinterpret_cast<DeleteTextures>(SDL_GL_GetProcAddress("glDeleteTextures"));
    ASSERT_TRUE(genTextures && bindTexture && isTexture && deleteTextures);
    unsigned int texture = 0;
    genTextures(1, &texture);
    // Generating only reserves a name; it becomes a texture when it is first bound. Without the
    // bind, glIsTexture would deny it even in its own context.
    bindTexture(0x0DE1 /* GL_TEXTURE_2D */, texture);
    ASSERT_TRUE(isTexture(texture));

    RenderWindow second;
    ASSERT_TRUE(second.create());
    ASSERT_TRUE(second.makeCurrent());
    // If both windows had the same context, finding the texture again would prove nothing about
    // sharing.
    EXPECT_NE(second.nativeHandle(2), first.nativeHandle(2));
    EXPECT_TRUE(isTexture(texture)) << "the texture made in the first context is seen in the second";
    deleteTextures(1, &texture);
}

TEST_F(RenderWindows, ResizeChangesOnlyADifferentSize) {
    RenderWindow window;
    ASSERT_TRUE(window.create());
    auto* sdlWindow = static_cast<SDL_Window*>(window.nativeHandle(0));
    // A new window already measures 160 x 120, so the very first request for that size must report
    // no change.
    EXPECT_FALSE(window.resize({160, 120}));
    EXPECT_TRUE(window.resize({320, 200}));
    EXPECT_FALSE(window.resize({320, 200}));
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(window.size(), (RenderWindow::Size{320, 200}));
}

TEST_F(RenderWindows, DestroyIsSafeBeforeCreationAndTwiceAndAllowsANewCreation) {
    RenderWindow never;
    never.destroy();
    never.destroy();
    EXPECT_FALSE(never.makeCurrent());

    RenderWindow window;
    ASSERT_TRUE(window.create());
    window.destroy();
    window.destroy();
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(window.nativeHandle(index), nullptr);
    }
    EXPECT_FALSE(window.makeCurrent());
    // Has no result to check: the call only has to return when there is no window.
    window.swapBuffers();
    ASSERT_TRUE(window.create());
    EXPECT_NE(window.nativeHandle(2), nullptr);
}

// Slots run from 0 to 6. A refused image must leave its slot as it was, so slot 2 is filled first
// and then offered bytes that are no image; the other refusals are a slot past the end, a negative
// one and a null pointer with a length.
TEST_F(RenderWindows, UndecodableCursorImageLeavesTheSlotsCursor) {
    RenderWindow window;
    ASSERT_TRUE(window.create());
    const std::vector<unsigned char> image = bmpImage();
    ASSERT_TRUE(window.setCursorImage(2, image.data(), image.size(), {3, 4}));
    window.applyCursor(2);
    SDL_Cursor* const applied = SDL_GetCursor();
    // Applying the slot must have replaced the default cursor, otherwise the comparisons below
    // would hold without any cursor having been made.
    ASSERT_NE(applied, SDL_GetDefaultCursor());

    const unsigned char garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(window.setCursorImage(2, garbage, sizeof garbage, {0, 0}));
    EXPECT_FALSE(window.setCursorImage(7, image.data(), image.size(), {0, 0})) << "there are 7 slots";
    EXPECT_FALSE(window.setCursorImage(-1, image.data(), image.size(), {0, 0}));
    EXPECT_FALSE(window.setCursorImage(1, nullptr, 10, {0, 0}));
    // Going back to the default cursor first makes the next apply do real work; without it the old
    // cursor would still be set and the check would pass by itself.
    SDL_SetCursor(SDL_GetDefaultCursor());
    window.applyCursor(2);
    EXPECT_EQ(SDL_GetCursor(), applied) << "the slot kept its cursor";
    window.applyCursor(5); // an empty slot changes nothing
    EXPECT_EQ(SDL_GetCursor(), applied);
}

// Without a usable video driver nothing is made, and no handle is left to be used.
TEST(RenderWindowFailure, FailedCreationIsReportedAndLeavesNoHandle) {
    // SDL reads this variable when video starts, so it only takes effect while the video subsystem
    // is down. The last argument overwrites a value that is already set.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    RenderWindow window;
    EXPECT_FALSE(window.create());
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(window.nativeHandle(index), nullptr);
    }
    EXPECT_FALSE(window.makeCurrent());
    // The variable belongs to the whole process, so it is removed again to let a later video start
    // choose a driver.
    unsetenv("SDL_VIDEODRIVER");
    SDL_Quit();
}

} // namespace
} // namespace quorin::dawn
