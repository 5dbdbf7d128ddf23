/*
 * Gives every kit test a window object on one hidden SDL window and OpenGL context, builds small
 * meshes and materials, and reads drawn pixels back. A global test environment makes the SDL side
 * once and keeps a failure as text, which the fixture's set-up reports in each test. Objects made
 * by the helpers are noted in two lists, one for the factory and one for the resource manager;
 * tear-down deletes both and compares the live-object count with the one from set-up. Pictures go
 * through makePicture(), aim() and draw() in that order, and then the pixel helpers.
 */
#include "KitFixture.h"

#include "support/TestHome.h"

#include <SDL2/SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>

namespace kittest {

namespace {
// The test program's one hidden window and OpenGL context.
class GlEnvironment : public ::testing::Environment {
public:
    static GlEnvironment& instance() {
        // The static initialiser runs once however often instance() is called, so the environment
        // is registered a single time. GoogleTest takes ownership and deletes it, which is why it
        // is made with new and not deleted here.
        static GlEnvironment* environment = [] {
            auto* made = new GlEnvironment();
            ::testing::AddGlobalTestEnvironment(made);
            return made;
        }();
        return *environment;
    }

    // A failing step stores its reason in m_error and returns without a GoogleTest failure.
    // m_context then stays null, and that is what KitFixture::SetUp() checks before each test.
    void SetUp() override {
        // Neither the screen saver nor an input method is needed: SDL then leaves D-Bus alone.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // The last argument overwrites a value already in the environment. Both settings come
        // before SDL_Init, since SDL reads them while it starts video.
        setenv("SDL_IM_MODULE", "none", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            m_error = std::string("SDL video is not available (no display? run the tests under xvfb-run): ") +
                      SDL_GetError();
            return;
        }
        // The OpenGL driver stays loaded until the program ends: SDL would unload it with the
        // last OpenGL window or at SDL_Quit, and what the driver keeps to the end would then
        // reach the leak check without the name of its library, which the suppressions need.
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            m_error = std::string("no OpenGL library: ") + SDL_GetError();
            return;
        }
        // The attributes have to be set before the window is created, because SDL chooses the
        // window's pixel format from them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        m_window = SDL_CreateWindow("kit tests", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_window) {
            m_error = std::string("cannot create a hidden OpenGL window: ") + SDL_GetError();
            return;
        }
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            m_error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(m_window, m_context);
        warmUp();
    }

    // The context goes before the window it was made for. The null checks cover a set-up that
    // stopped half way.
    void TearDown() override {
        if (m_context) {
            SDL_GL_DeleteContext(m_context);
        }
        if (m_window) {
            SDL_DestroyWindow(m_window);
        }
        m_context = nullptr;
        m_window = nullptr;
    }

    // The OpenGL driver makes its worker state on the first frame drawn and keeps it until the
    // process ends; one frame drawn here, with leak detection paused on this thread, keeps those
    // allocations out of the tests' leak reports. Everything the kit allocates in the tests is
    // still checked.
    void warmUp() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        RED::WindowRenderInfo info;
        info.hdc = m_window;
        info.hglrc = m_context;
        RED_RC rc = RED_FAIL;
        RED::Object* window = RED::Factory::CreateREDWindow(m_window, 4, 4, info, rc);
        // The result code is not looked at: without a window the warm-up is skipped, and the
        // tests' own set-up checks window creation again.
        if (window) {
            window->As<RED::IWindow>()->FrameDrawing(RED::State());
            RED::Factory::DeleteInstance(window, RED::State());
        }
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    [[nodiscard]] SDL_Window* window() const {
        return m_window;
    }
    [[nodiscard]] SDL_GLContext context() const {
        return m_context;
    }
    [[nodiscard]] const std::string& error() const {
        return m_error;
    }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::string m_error;
};

// Registered before the test main runs the cases.
[[maybe_unused]] const GlEnvironment& registered = GlEnvironment::instance();
} // namespace

void KitFixture::makeContextCurrent() {
    const GlEnvironment& gl = GlEnvironment::instance();
    ASSERT_EQ(SDL_GL_MakeCurrent(gl.window(), gl.context()), 0) << SDL_GetError();
}

void KitFixture::SetUp() {
    const GlEnvironment& gl = GlEnvironment::instance();
    // Stops the test with the stored SDL message when the environment has no context to offer.
    ASSERT_TRUE(gl.context()) << gl.error();
    makeContextCurrent();
    m_resources = RED::Factory::CreateInstance(RED::CID_ResourceManager)->As<RED::IResourceManager>();
    ASSERT_NE(m_resources, nullptr);
    // The count is taken after the resource manager is fetched and before the window is made. The
    // manager therefore belongs to the baseline, while the window has to be gone again at
    // tear-down.
    m_liveBefore = RED::Factory::GetLiveObjectsCount();
    RED::WindowRenderInfo info;
    info.hdc = gl.window();
    info.hglrc = gl.context();
    // Starts as a failure, so a call that never writes the code cannot pass the check below.
    RED_RC rc = RED_FAIL;
    RED::Object* window = RED::Factory::CreateREDWindow(gl.window(), 1, 1, info, rc);
    ASSERT_EQ(rc, RED_OK);
    ASSERT_NE(window, nullptr);
    m_window = window->As<RED::IWindow>();
    // The window is the first entry, and tear-down walks the list backwards, so it is deleted
    // after everything the test made with make().
    m_owned.push_back(window);
}

void KitFixture::TearDown() {
    for (RED::Object* object : m_resourcesOwned) {
        // Only makeImage() and makeMaterial() fill this list, so whatever is not an image is a
        // material. Each kind has its own delete call on the resource manager.
        if (object->As<RED::IImage>()) {
            m_resources->DeleteImage(object, state());
        } else {
            m_resources->DeleteMaterial(object, state());
        }
    }
    // Deleting something a test already deleted answers an error and touches nothing.
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
        RED::Factory::DeleteInstance(*it, state());
    }
    // m_resources is null when set-up stopped early, and then no baseline count was taken. Both
    // lists are empty in that case, so the loops above never reach state(), which needs the
    // manager.
    if (m_resources) {
        EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), m_liveBefore) << "kit objects outlived the test";
    }
}

RED::IMaterial* KitFixture::makeMaterial() {
    RED::Object* material = nullptr;
    EXPECT_EQ(m_resources->CreateMaterial(material, state()), RED_OK);
    // Kept in the resource list rather than m_owned, because it is deleted through the resource
    // manager and not through the factory.
    m_resourcesOwned.push_back(material);
    return material->As<RED::IMaterial>();
}

RED::IImage2D* KitFixture::makeImage() {
    RED::Object* image = nullptr;
    EXPECT_EQ(m_resources->CreateImage2D(image, state()), RED_OK);
    m_resourcesOwned.push_back(image);
    return image->As<RED::IImage2D>();
}

RED::ITransformShape* KitFixture::makeTransform(const RED::Matrix& matrix) {
    auto* transform = make<RED::ITransformShape>(RED::CID_TransformShape);
    EXPECT_EQ(transform->SetMatrix(&matrix, state()), RED_OK);
    return transform;
}

RED::IMeshShape* KitFixture::makeBox(const RED::Vector3& low, const RED::Vector3& high) {
    // Four corners per face so that each face has its own normal.
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<int> triangles;
    // Appends one face as four new vertices and two triangles. The base index is the number of
    // vertices so far: the fourth face starts at 12 and adds the triangles 12, 13, 14 and 12, 14,
    // 15. Six faces make 24 vertices and 12 triangles.
    const auto face = [&](const std::array<RED::Vector3, 4>& corners, const RED::Vector3& normal) {
        const int base = int(positions.size() / 3);
        for (const RED::Vector3& c : corners) {
            positions.insert(positions.end(), {float(c._x), float(c._y), float(c._z)});
            normals.insert(normals.end(), {float(normal._x), float(normal._y), float(normal._z)});
        }
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    const double x0 = low._x, y0 = low._y, z0 = low._z, x1 = high._x, y1 = high._y, z1 = high._z;
    // The corners of each face run counter-clockwise seen from outside, so the winding agrees with
    // the normal given. This holds only while low is below high on every axis; swapping one pair
    // turns the winding against the normals.
    face({{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}}, {0, 0, 1});
    face({{{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}}, {0, 0, -1});
    face({{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}}, {1, 0, 0});
    face({{{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}}, {-1, 0, 0});
    face({{{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}}, {0, 1, 0});
    face({{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}}, {0, -1, 0});
    return makeMesh(positions, normals, triangles);
}

RED::IMeshShape* KitFixture::makeMesh(const std::vector<float>& positions, const std::vector<float>& normals,
                                      const std::vector<int>& triangles) {
    auto* mesh = make<RED::IMeshShape>(RED::CID_MeshShape);
    // Three floats make a vertex, and the same count is used to read the normals, so both vectors
    // must have the same length. Triangles are counted in the same way, and left-over indices that
    // do not fill a triangle are ignored.
    const int count = int(positions.size() / 3);
    EXPECT_EQ(mesh->SetArray(RED::MCL_VERTEX, positions.data(), count, 3, RED::MFT_FLOAT, state()), RED_OK);
    EXPECT_EQ(mesh->SetArray(RED::MCL_NORMAL, normals.data(), count, 3, RED::MFT_FLOAT, state()), RED_OK);
    EXPECT_EQ(mesh->AddTriangles(triangles.data(), int(triangles.size() / 3), state()), RED_OK);
    return mesh;
}

// Needs x0 < x1 and y0 < y1 for the counter-clockwise winding that goes with the +Z normals. The
// UVs run from (0, 0) at (x0, y0) to (1, 1) at (x1, y1).
RED::IMeshShape* KitFixture::makeQuad(double x0, double y0, double x1, double y1, double height) {
    const float z = float(height);
    const float positions[] = {float(x0), float(y0), z, float(x1), float(y0), z,
                               float(x1), float(y1), z, float(x0), float(y1), z};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    auto* mesh = make<RED::IMeshShape>(RED::CID_MeshShape);
    EXPECT_EQ(mesh->SetArray(RED::MCL_VERTEX, positions, 4, 3, RED::MFT_FLOAT, state()), RED_OK);
    EXPECT_EQ(mesh->SetArray(RED::MCL_NORMAL, normals, 4, 3, RED::MFT_FLOAT, state()), RED_OK);
    EXPECT_EQ(mesh->SetArray(RED::MCL_TEX0, uvs, 4, 2, RED::MFT_FLOAT, state()), RED_OK);
    EXPECT_EQ(mesh->AddTriangles(triangles, 2, state()), RED_OK);
    return mesh;
}

RED::IMaterial* KitFixture::makeUnlitMaterial(const RED::Color& color) {
    RED::IMaterial* material = makeMaterial();
    // Short names keep the long call readable. Its arguments are told apart by position alone and
    // many share a type, so one put in the wrong place can still compile and give a different
    // material.
    const RED::Matrix& I = RED::Matrix::IDENTITY;
    const int uv = RED::MCL_TEX0;
    EXPECT_EQ(material->SetupGenericMaterial(
                  true, false, color, nullptr, I, uv, RED::Color::BLACK, nullptr, I, uv, RED::Color::BLACK,
                  nullptr, I, uv, RED::Color::BLACK, nullptr, I, uv, 0.0, RED::Color::BLACK, nullptr, I, uv,
                  0.0, false, false, nullptr, I, 0.0, false, RED::Color::WHITE, nullptr, I, uv, 0.0, nullptr,
                  I, uv, uv, &RED::LayerSet::ALL_LAYERS, nullptr, m_resources, state()),
              RED_OK);
    return material;
}

RED::IMaterial* KitFixture::makeDiffuseMaterial(const RED::Color& color) {
    // Black reflection and black transmission with an index of 1 leave the diffuse colour as the
    // only one that is not neutral.
    return makeRealisticMaterial(color, RED::Color::BLACK, 0.0, RED::Color::BLACK, 1.0f);
}

RED::IMaterial* KitFixture::makeRealisticMaterial(const RED::Color& diffuse, const RED::Color& reflection,
                                                  double glossiness, const RED::Color& transmission, float index) {
    RED::IMaterial* material = makeMaterial();
    const RED::Matrix& I = RED::Matrix::IDENTITY;
    const int uv = RED::MCL_TEX0;
    // The single glossiness is spread over the three channels of a colour, so 0.5 is passed as
    // {0.5, 0.5, 0.5}.
    EXPECT_EQ(material->SetupRealisticMaterial(
                  true, false, diffuse, nullptr, I, uv, reflection, nullptr, I, uv, RED::Color::BLACK, 0.0, true,
                  false, nullptr, I, transmission, nullptr, I, uv, 0.0, nullptr, I, uv, index, nullptr, I, uv,
                  RED::Color::WHITE, 1.0, false, false, RED::Color{glossiness, glossiness, glossiness}, nullptr,
                  I, uv, 0.0, nullptr, I, uv, nullptr, I, uv, uv, 0.0, 0.0, nullptr, I, uv, nullptr,
                  &RED::LayerSet::ALL_LAYERS, m_resources, state()),
              RED_OK);
    return material;
}

// Builds a grid of bands + 1 rows from pole to pole and 2 x bands + 1 columns around the axis.
// With 4 bands that is 5 x 9 = 45 vertices and 64 triangles. Use at least 2 bands: with 1 both
// rows lie on the poles, and with 0 the angles are 0 / 0.
RED::IMeshShape* KitFixture::makeSphere(const RED::Vector3& centre, double radius, int bands) {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<int> triangles;
    const double pi = 3.14159265358979323846;
    for (int j = 0; j <= bands; ++j) {
        const double theta = pi * j / bands;
        // The last column repeats the first at a full turn, so the quads at the seam need no
        // wrap-around of their indices.
        for (int i = 0; i <= 2 * bands; ++i) {
            const double phi = pi * i / bands;
            const RED::Vector3 n{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            // The unit direction from the centre serves as the normal, and scaled by the radius it
            // gives the position.
            const RED::Vector3 p = centre + n * radius;
            positions.insert(positions.end(), {float(p._x), float(p._y), float(p._z)});
            normals.insert(normals.end(), {float(n._x), float(n._y), float(n._z)});
        }
    }
    const int row = 2 * bands + 1;
    for (int j = 0; j < bands; ++j) {
        for (int i = 0; i < 2 * bands; ++i) {
            const int a = j * row + i;
            // Splits one grid cell into two triangles wound to face outward. With 4 bands a row
            // has 9 vertices, so j = 1, i = 2 gives a = 11 and the triangles 11, 20, 21 and 11,
            // 21, 12. In the rows at the poles one of the two has no area, because its corners
            // meet there.
            triangles.insert(triangles.end(), {a, a + row, a + row + 1, a, a + row + 1, a + 1});
        }
    }
    return makeMesh(positions, normals, triangles);
}

KitFixture::Picture KitFixture::makePicture(int width, int height, const RED::Color& clear) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    // The window makes the list, and it goes into neither deletion list. It has to disappear with
    // the window for the live-object check to hold.
    RED::Object* list = nullptr;
    EXPECT_EQ(m_window->CreateVRL(list, width, height, RED::FMT_RGBA, true, state()), RED_OK);
    picture.list = list->As<RED::IViewpointRenderList>();
    // Clearing on every draw keeps the pixels of an earlier frame out of the next one.
    EXPECT_EQ(picture.list->SetMustClear(true, state()), RED_OK);
    EXPECT_EQ(picture.list->SetClearColor(clear, state()), RED_OK);
    picture.viewpoint = make<RED::IViewpoint>(RED::CID_Viewpoint);
    EXPECT_EQ(picture.list->InsertViewpoint(picture.viewpoint, state()), RED_OK);
    picture.image = makeImage();
    // Ties the image to the list's output, so that draw() can read through the image what the list
    // has drawn.
    EXPECT_EQ(picture.image->SetRenderImage(picture.list, width, height, 0, 0, RED::TGT_TEX_2D, state()),
              RED_OK);
    return picture;
}

std::vector<unsigned char> KitFixture::draw(const Picture& picture) {
    // The frame must be drawn before GetPixels() fetches it into local memory, which
    // GetLocalPixels() then points at.
    EXPECT_EQ(m_window->FrameDrawing(state()), RED_OK);
    EXPECT_EQ(picture.image->GetPixels(RED::State()), RED_OK);
    // The copy below takes four bytes per pixel at the picture's own size, so format, width and
    // height are checked against that. A picture of 64 x 48 gives 12288 bytes.
    EXPECT_EQ(picture.image->GetLocalFormat(), RED::FMT_RGBA);
    EXPECT_EQ(picture.image->GetLocalWidth(), picture.width);
    EXPECT_EQ(picture.image->GetLocalHeight(), picture.height);
    const unsigned char* pixels = picture.image->GetLocalPixels();
    return {pixels, pixels + std::size_t(picture.width) * picture.height * 4};
}

Rgba KitFixture::pixel(const std::vector<unsigned char>& rgba, const Picture& picture, int x, int y) {
    // Rows follow each other without padding: in a picture 10 wide, x = 3, y = 2 starts at byte (2
    // x 10 + 3) x 4 = 92. The coordinates are not checked, so they must lie inside the picture;
    // the {-1, -1} of project() must not be passed on.
    const unsigned char* p = &rgba[(std::size_t(y) * picture.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

RED::Matrix KitFixture::lookFrom(const RED::Vector3& eye, const RED::Vector3& target) {
    // The camera looks along its own -Z, so its third axis points from the target back to the eye.
    // The two points must differ, or there is no direction to normalise.
    RED::Vector3 back = eye - target;
    back.Normalize();
    // Within about 2.6 degrees of the vertical, +Z is nearly parallel to the view and the cross
    // product would shrink towards zero, so +Y takes its place.
    RED::Vector3 up = std::abs(back._z) > 0.999 ? RED::Vector3::YAXIS : RED::Vector3::ZAXIS;
    RED::Vector3 right = up.Cross(back);
    right.Normalize();
    // Recomputed from the other two axes so that all three are perpendicular. For an eye at (0,
    // -5, 0) looking at the origin, back is (0, -1, 0), right is (1, 0, 0) and up is (0, 0, 1).
    up = back.Cross(right);
    RED::Matrix m;
    // The columns are the camera's axes and position in world space, so the matrix takes camera
    // space to world space, and project() has to invert it.
    m.SetColumn(0, RED::Vector4(right, 0.0));
    m.SetColumn(1, RED::Vector4(up, 0.0));
    m.SetColumn(2, RED::Vector4(back, 0.0));
    m.SetColumn(3, RED::Vector4(eye, 1.0));
    return m;
}

void KitFixture::aim(const Picture& picture, const RED::Vector3& eye, const RED::Vector3& target,
                     double halfAngle) {
    EXPECT_EQ(picture.viewpoint->SetViewingMatrix(lookFrom(eye, target), state()), RED_OK);
    EXPECT_EQ(picture.viewpoint->SetFrustumPerspective(halfAngle, double(picture.height) / picture.width, state()),
              RED_OK);
}

std::array<int, 2> KitFixture::project(const Picture& picture, const RED::Vector3& eye, const RED::Vector3& target,
                                       double halfAngle, const RED::Vector3& point) {
    const RED::Vector3 q = lookFrom(eye, target).Inverse().TransformPoint(point);
    // Points in front have a negative z. Zero is refused as well, since the division below would
    // fail in the plane of the eye.
    if (q._z >= 0.0) {
        return {-1, -1};
    }
    const double tanX = std::tan(halfAngle);
    // Derives the vertical extent from the same height / width ratio that aim() passes to the
    // frustum; the two must stay in step or the computed pixels drift from the drawn ones.
    const double tanY = tanX * picture.height / picture.width;
    // Maps -1..1 across the view to 0..width. With a half angle of 45 degrees and a width of 200,
    // a point at x = 1, z = -2 gives 0.5, then 0.75, then pixel 150.
    const double x = (q._x / -q._z / tanX * 0.5 + 0.5) * picture.width;
    const double y = (q._y / -q._z / tanY * 0.5 + 0.5) * picture.height;
    // Rounding down keeps -0.3 outside as -1, where a plain cast would give 0. Points in front but
    // out of view return coordinates beyond the picture, not {-1, -1}.
    return {int(std::floor(x)), int(std::floor(y))};
}

double KitFixture::meanLuminance(const std::vector<unsigned char>& rgba, const Picture& picture, int x, int y,
                                 int radius) {
    double sum = 0.0;
    int count = 0;
    for (int j = y - radius; j <= y + radius; ++j) {
        for (int i = x - radius; i <= x + radius; ++i) {
            // Pixels off the picture are left out of both sum and count, so they do not darken the
            // mean: radius 1 around (0, 0) averages 4 pixels, not 9.
            if (i >= 0 && j >= 0 && i < picture.width && j < picture.height) {
                const Rgba p = pixel(rgba, picture, i, j);
                sum += (p.r + p.g + p.b) / 3.0;
                ++count;
            }
        }
    }
    // A square wholly outside the picture gives 0, the same answer as a black one.
    return count > 0 ? sum / count : 0.0;
}

double KitFixture::meanLuminance(const std::vector<unsigned char>& rgba, const Picture& picture) {
    // The square reaches past every edge and the clipping trims it. For 64 x 48 the radius is 33
    // around (32, 24), which covers x from -1 to 65.
    return meanLuminance(rgba, picture, picture.width / 2, picture.height / 2,
                         std::max(picture.width, picture.height) / 2 + 1);
}

void KitFixture::savePicture(const Picture& picture, const std::string& name) {
    const std::filesystem::path file = quorin::test::testOutputDir("kit") / (name + ".png");
    EXPECT_EQ(RED::ImageTools::Save(picture.image, true, RED::String(file.string().c_str()), true, false, 1.0f),
              RED_OK)
        << file;
}

} // namespace kittest

