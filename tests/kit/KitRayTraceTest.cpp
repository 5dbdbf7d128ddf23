// The ray tracer: what frame tracing of a ray-traced viewpoint puts into the list's picture, and
// how it reports its progress.
#include "support/KitFixture.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kittest {
namespace {

class RayTrace : public KitFixture {
protected:
    // A ray-traced picture looking straight down at the plane z = 0, seeing size x size of it.
    Picture makeRayPicture(int pixels, double size, const RED::Color& clear = RED::Color::BLACK) {
        Picture picture = makePicture(pixels, pixels, clear);
        auto* options = picture.viewpoint->As<RED::IOptions>();
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_PRIMARY, true, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_SHADOWS, 1, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_REFLECTIONS, 4, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_REFRACTIONS, 4, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_ENABLE_GLOSSY_EFFECTS, true, state()), RED_OK);
        EXPECT_EQ(picture.viewpoint->SetViewingMatrix(RED::Matrix::Translation({0.0, 0.0, 10.0}), state()),
                  RED_OK);
        EXPECT_EQ(picture.viewpoint->SetFrustumParallel(size, size, state()), RED_OK);
        EXPECT_EQ(picture.viewpoint->SetNearFar(0.0, 100.0, state()), RED_OK);
        return picture;
    }

    // A picture of 10 x 10 of a diffuse plane lit by a point light 1 above (-3, 0).
    Picture pointLitPlane(int pixels) {
        const Picture picture = makeRayPicture(pixels, 10.0);
        RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
        EXPECT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.8}), state()), RED_OK);
        EXPECT_EQ(picture.viewpoint->AddShape(plane, state()), RED_OK);
        EXPECT_EQ(picture.viewpoint->AddShape(makePointLight({-3.0, 0.0, 1.0}, RED::ATN_QUADRATIC), state()),
                  RED_OK);
        return picture;
    }

    // Traces until the pictures are final; answers the picture's RGBA bytes, bottom row first.
    std::vector<unsigned char> trace(const Picture& picture, double budget = 10000.0, int* calls = nullptr) {
        bool complete = false;
        int count = 0;
        while (!complete && count < 5000) {
            EXPECT_EQ(window().FrameTracing(complete, nullptr, budget), RED_OK);
            ++count;
        }
        EXPECT_TRUE(complete);
        if (calls) {
            *calls = count;
        }
        EXPECT_EQ(picture.image->GetPixels(RED::State()), RED_OK);
        const unsigned char* pixels = picture.image->GetLocalPixels();
        return {pixels, pixels + std::size_t(picture.width) * picture.height * 4};
    }

    RED::IMaterial* makeRealistic(const RED::Color& diffuse, const RED::Color& reflection, double glossiness,
                                  const RED::Color& transmission, float refractionIndex) {
        RED::IMaterial* material = makeMaterial();
        const RED::Matrix& I = RED::Matrix::IDENTITY;
        const int uv = RED::MCL_TEX0;
        EXPECT_EQ(material->SetupRealisticMaterial(
                      true, false, diffuse, nullptr, I, uv, reflection, nullptr, I, uv, RED::Color::BLACK,
                      0.0, false, false, nullptr, I, transmission, nullptr, I, uv, 0.0, nullptr, I, uv,
                      refractionIndex, nullptr, I, uv, RED::Color::WHITE, 1.0, false, false,
                      RED::Color{glossiness}, nullptr, I, uv, 0.0, nullptr, I, uv, nullptr, I, uv, uv, 0.0,
                      0.0, nullptr, I, uv, nullptr, &RED::LayerSet::ALL_LAYERS, &resources(), state()),
                  RED_OK);
        return material;
    }
    // A generic material that emits and diffuses.
    RED::IMaterial* makeGenericMaterial(const RED::Color& emissive, const RED::Color& diffuse) {
        RED::IMaterial* material = makeMaterial();
        const RED::Matrix& I = RED::Matrix::IDENTITY;
        const int uv = RED::MCL_TEX0;
        EXPECT_EQ(material->SetupGenericMaterial(
                      true, false, emissive, nullptr, I, uv, RED::Color::BLACK, nullptr, I, uv, diffuse,
                      nullptr, I, uv, RED::Color::BLACK, nullptr, I, uv, 0.0, RED::Color::BLACK, nullptr, I,
                      uv, 0.0, false, false, nullptr, I, 0.0, false, RED::Color::WHITE, nullptr, I, uv, 0.0,
                      nullptr, I, uv, uv, &RED::LayerSet::ALL_LAYERS, nullptr, &resources(), state()),
                  RED_OK);
        return material;
    }
    RED::IMaterial* makeMirror() {
        return makeRealistic(RED::Color::BLACK, RED::Color::WHITE, 1.0, RED::Color::BLACK, 1.0f);
    }

    RED::ILightShape* makePointLight(const RED::Vector3& position, int attenuation) {
        auto* light = make<RED::ILightShape>(RED::CID_LightShape);
        EXPECT_EQ(light->SetPointLight(attenuation, nullptr, position, RED::Color::WHITE, RED::Color::WHITE,
                                       state()),
                  RED_OK);
        return light;
    }

    // A sphere of 64 x 32 quads with outward normals.
    RED::IMeshShape* makeSphere(const RED::Vector3& centre, double radius) {
        constexpr int segments = 64;
        constexpr int rings = 32;
        constexpr double pi = 3.14159265358979323846;
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<int> triangles;
        for (int j = 0; j <= rings; ++j) {
            for (int i = 0; i <= segments; ++i) {
                const double theta = pi * j / rings;
                const double phi = 2.0 * pi * i / segments;
                const double n[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                     std::cos(theta)};
                positions.insert(positions.end(),
                                 {float(centre._x + radius * n[0]), float(centre._y + radius * n[1]),
                                  float(centre._z + radius * n[2])});
                normals.insert(normals.end(), {float(n[0]), float(n[1]), float(n[2])});
            }
        }
        for (int j = 0; j < rings; ++j) {
            for (int i = 0; i < segments; ++i) {
                const int a = j * (segments + 1) + i;
                const int b = a + segments + 1;
                triangles.insert(triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        }
        auto* mesh = make<RED::IMeshShape>(RED::CID_MeshShape);
        const int count = int(positions.size() / 3);
        EXPECT_EQ(mesh->SetArray(RED::MCL_VERTEX, positions.data(), count, 3, RED::MFT_FLOAT, state()),
                  RED_OK);
        EXPECT_EQ(mesh->SetArray(RED::MCL_NORMAL, normals.data(), count, 3, RED::MFT_FLOAT, state()), RED_OK);
        EXPECT_EQ(mesh->AddTriangles(triangles.data(), int(triangles.size() / 3), state()), RED_OK);
        return mesh;
    }

    // A sky light of a spherical map: float RGB, width x height, bottom row first (row j looks at
    // the zenith angle pi (1 - (j + 0.5) / height)).
    RED::ISkyLightShape* makeSky(const std::vector<float>& rgb, int width, int height) {
        RED::Object* image = nullptr;
        EXPECT_EQ(resources().CreateImage2D(image, state()), RED_OK);
        EXPECT_EQ(image->As<RED::IImage2D>()->SetLocalPixels(rgb.data(), RED::FMT_FLOAT_RGB, width, height,
                                                             state()),
                  RED_OK);
        auto* sky = make<RED::ISkyLightShape>(RED::CID_LightShape);
        EXPECT_EQ(sky->SetSkyTexture(image, true, RED::Vector3::XAXIS, RED::Vector3::ZAXIS, state()), RED_OK);
        return sky;
    }

    RED::ILightShape* makeSun(const RED::Vector3& travelling) {
        auto* sun = make<RED::ILightShape>(RED::CID_LightShape);
        EXPECT_EQ(sun->SetDirectionalLight(travelling, RED::Color::WHITE, RED::Color::WHITE, state()),
                  RED_OK);
        return sun;
    }

    // Traces the picture to completion, deletes its list and answers its grey levels.
    std::vector<double> traceGrey(const Picture& picture) {
        const std::vector<unsigned char> rgba = trace(picture);
        std::vector<double> grey(std::size_t(picture.width) * picture.height);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const Rgba p = pixel(rgba, picture, x, y);
                grey[std::size_t(y) * picture.width + x] = (p.r + p.g + p.b) / 3.0;
            }
        }
        EXPECT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
        return grey;
    }

    // The root-mean-square difference of a picture from a reference, relative to the reference's
    // mean (answered in mean).
    static double relativeError(const std::vector<double>& picture, const std::vector<double>& reference,
                                double& mean) {
        mean = 0.0;
        double squares = 0.0;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            mean += reference[i] / double(reference.size());
            squares += (picture[i] - reference[i]) * (picture[i] - reference[i]) / double(reference.size());
        }
        return mean > 0.0 ? std::sqrt(squares) / mean : 0.0;
    }

    void show(const Picture& picture, std::initializer_list<RED::Object*> shapes) {
        for (RED::Object* shape : shapes) {
            ASSERT_EQ(picture.viewpoint->AddShape(shape, state()), RED_OK);
        }
    }

    // A sky of radiance 1 in every direction.
    RED::ISkyLightShape* makeWhiteSky() {
        RED::Object* image = nullptr;
        EXPECT_EQ(resources().CreateImage2D(image, state()), RED_OK);
        const std::vector<float> white(8 * 4 * 3, 1.0f);
        EXPECT_EQ(image->As<RED::IImage2D>()->SetLocalPixels(white.data(), RED::FMT_FLOAT_RGB, 8, 4, state()),
                  RED_OK);
        auto* sky = make<RED::ISkyLightShape>(RED::CID_LightShape);
        EXPECT_EQ(sky->SetSkyTexture(image, true, RED::Vector3::XAXIS, RED::Vector3::ZAXIS, state()), RED_OK);
        return sky;
    }

    // A physical sky whose sun shines from towardsSun (normalised here), as the program makes one:
    // its picture, without the sun's disc, textureWidth wide, lights the scene.
    RED::ISkyLightShape* makePhysicalSky(RED::Vector3 towardsSun, double turbidity, int textureWidth) {
        auto* sky = make<RED::ISkyLightShape>(RED::CID_LightShape);
        towardsSun.Normalize();
        EXPECT_EQ(sky->SetPhysicalModel(1.0, turbidity, 1.0, 7, RED::Color{0.5}, 0.7, -0.7, towardsSun, 1.0, 1.0,
                                        -towardsSun, 1.0, 1.0, 0.0, 0.7, state()),
                  RED_OK);
        RED::Object* texture = nullptr;
        EXPECT_EQ(sky->CreatePhysicalSkyTexture(texture, false, textureWidth, false, true, false, state()),
                  RED_OK);
        EXPECT_EQ(sky->SetSkyTexture(texture, true, RED::Vector3::XAXIS, RED::Vector3::ZAXIS, state()), RED_OK);
        EXPECT_EQ(sky->SetEmissiveSky(true, state()), RED_OK);
        return sky;
    }

    // The tracer's bounce (global illumination) with the sampling of the program's stills.
    void traceBounces(const Picture& picture) {
        auto* options = picture.viewpoint->As<RED::IOptions>();
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI, 1, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_LIGHTS_SAMPLING_RATE, 12, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_HEMI_SAMPLING_RATE, 25, state()), RED_OK);
    }

    // Puts the picture's scene on a ground (a backdrop 5 km wide, brown) under the physical sky
    // with its sun shining from towardsSun, casting its shadows as the program's does, and exposes
    // the picture as the program exposes its stills.
    void standOnSunlitGround(const Picture& picture, const RED::Vector3& towardsSun) {
        RED::PostProcess& post = picture.viewpoint->GetPostProcessSettings();
        post.OverrideLuminance(4.0, 4.0, 1, 0.0, 15.0);
        post.SetToneMapping(RED::TMO_REINHARD_WHITE);
        post.SetGamma(2.2);
        RED::ITransformShape* ground = makeTransform();
        RED::IMeshShape* plane = makeQuad(-2500.0, -2500.0, 2500.0, 2500.0, 0.0);
        ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.22, 0.13, 0.07}), state()), RED_OK);
        ASSERT_EQ(ground->AddChild(plane, RED_SHP_DAG_UPDATE, state()), RED_OK);
        ASSERT_EQ(ground->SetBackdrop(true), RED_OK);
        RED::ISkyLightShape* sky = makePhysicalSky(towardsSun, 1.8, 128);
        RED::ILightShape* sun = sky->GetSunLight();
        ASSERT_EQ(sun->SetRenderMode(RED::RM_SHADOW_CASTER, 1, state()), RED_OK);
        ASSERT_EQ(sun->SetRenderMode(RED::RM_SHADOW_MAP, 1, state()), RED_OK);
        show(picture, {ground, sky, sun});
    }

    // Gives the picture's list a background cube, shown at half intensity or hidden: red below
    // the horizon, green above (from a spherical source).
    void showBackgroundCube(const Picture& picture, bool visible) {
        std::vector<float> source;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 8; ++column) {
                source.insert(source.end(), {row < 2 ? 1.0f : 0.0f, row < 2 ? 0.0f : 1.0f, 0.0f});
            }
        }
        RED::Object* cube = nullptr;
        ASSERT_EQ(resources().CreateImageCube(cube, state()), RED_OK);
        ASSERT_EQ(cube->As<RED::IImageCube>()->CreateEnvironmentMap(
                      RED::FMT_FLOAT_RGBA, RED::ENV_SPHERICAL, 16, source.data(), 8, 4, RED::FMT_FLOAT_RGB,
                      RED::WM_REPEAT, RED::WM_CLAMP, RED::Color::BLACK, RED::Matrix::IDENTITY,
                      RED::Matrix::IDENTITY, state()),
                  RED_OK);
        ASSERT_EQ(picture.list->SetBackgroundImages(cube, RED::Matrix::IDENTITY, nullptr,
                                                    RED::Matrix::IDENTITY, visible, 0.5, 1.0, state()),
                  RED_OK);
    }

    // Pixel column or row of a plane coordinate in a picture seeing size x size around the origin.
    static int pixelOf(double coordinate, double size, int pixels) {
        return int((coordinate / size + 0.5) * pixels);
    }
};

// The tracer's threads (RED_THREADS) while it lives; the count before afterwards.
class TracerThreads {
public:
    explicit TracerThreads(const char* count) {
        if (const char* before = std::getenv("RED_THREADS")) {
            m_before = before;
        }
        setenv("RED_THREADS", count, 1);
    }
    ~TracerThreads() {
        if (m_before) {
            setenv("RED_THREADS", m_before->c_str(), 1);
        } else {
            unsetenv("RED_THREADS");
        }
    }
    TracerThreads(const TracerThreads&) = delete;
    TracerThreads& operator=(const TracerThreads&) = delete;

private:
    std::optional<std::string> m_before;
};

int grey(const Rgba& p) {
    return (p.r + p.g + p.b) / 3;
}

// Steps traced on the kit's thread (StartFrameTracing) make the picture that steps traced here
// make, byte for byte. A cancel ends a dear step within a row of its tiles, long before a tile
// could have been traced, and the picture it left half traced is dropped: the next steps trace
// it whole again.
TEST_F(RayTrace, StepsOnTheKitsThreadMakeThePictureOfStepsHereAndACancelEndsADearStepWithinARow) {
    const Picture picture = pointLitPlane(40);
    const std::vector<unsigned char> here = trace(picture, 20.0);
    // Steps on the kit's thread until the picture is complete.
    const auto traceOnTheKitsThread = [&] {
        bool complete = false;
        for (int step = 0; step < 5000 && !complete; ++step) {
            double milliseconds = 0.0;
            EXPECT_EQ(window().StartFrameTracing(20.0), RED_OK);
            EXPECT_EQ(window().EndFrameTracing(complete, milliseconds), RED_OK);
        }
        EXPECT_TRUE(complete);
        // The step made the window's context current on the kit's thread.
        makeContextCurrent();
        EXPECT_EQ(picture.image->GetPixels(RED::State()), RED_OK);
        const unsigned char* pixels = picture.image->GetLocalPixels();
        return std::vector<unsigned char>(pixels, pixels + std::size_t(picture.width) * picture.height * 4);
    };
    ASSERT_EQ(window().StopFrameTracing(1), RED_OK);
    EXPECT_EQ(traceOnTheKitsThread(), here);

    // Twenty milliseconds a traced pixel: a row of a tile costs a third of a second, a tile five.
    ASSERT_EQ(window().StopFrameTracing(1), RED_OK);
    ASSERT_EQ(setenv("RED_TEST_TRACED_PIXEL_NANOSECONDS", "20000000", 1), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(window().StartFrameTracing(60000.0), RED_OK);
    window().CancelFrameDrawing();
    bool complete = true;
    double milliseconds = 0.0;
    EXPECT_EQ(window().EndFrameTracing(complete, milliseconds), RED_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the cancel waited for a tile";
    EXPECT_FALSE(complete);
    ASSERT_EQ(unsetenv("RED_TEST_TRACED_PIXEL_NANOSECONDS"), 0);
    EXPECT_EQ(traceOnTheKitsThread(), here) << "the half-traced picture was kept";
}

// The tracer's workers read what the thread tracing the step reads: where every ray misses and
// shows the background cube, a step on the kit's thread traced with several workers ends, and its
// picture is the one traced here. (A worker that waited at the kit's gate for the end of the very
// step it works for would hold that step, and every later call of the kit, for ever.)
TEST_F(RayTrace, WorkersOfAStepOnTheKitsThreadReadTheBackgroundCube) {
    const Picture picture = makeRayPicture(64, 4.0, RED::Color{0.0, 0.0, 1.0});
    showBackgroundCube(picture, true);
    const std::vector<unsigned char> here = trace(picture);
    ASSERT_EQ(pixel(here, picture, 32, 32).r, 128) << "the cube shows";
    for (const char* threads : {"1", "3"}) {
        SCOPED_TRACE(std::string(threads) + " tracing threads");
        const TracerThreads count(threads);
        ASSERT_EQ(window().StopFrameTracing(1), RED_OK);
        ASSERT_EQ(window().StartFrameTracing(60000.0), RED_OK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (window().IsFrameDrawing() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        if (window().IsFrameDrawing()) {
            // A kit stuck in its step cannot be torn down: the program ends here, failed.
            ADD_FAILURE() << "the step on the kit's thread never ends";
            std::fflush(stdout);
            std::_Exit(1);
        }
        bool complete = false;
        double milliseconds = 0.0;
        EXPECT_EQ(window().EndFrameTracing(complete, milliseconds), RED_OK);
        EXPECT_TRUE(complete);
        makeContextCurrent();
        ASSERT_EQ(picture.image->GetPixels(RED::State()), RED_OK);
        const unsigned char* pixels = picture.image->GetLocalPixels();
        EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + here.size()), here);
    }
}

TEST_F(RayTrace, PointLightFallsOffWithDistanceOnADiffusePlane) {
    const Picture picture = pointLitPlane(64);
    const std::vector<unsigned char> rgba = trace(picture);
    const int row = pixelOf(0.0, 10.0, 64);
    const Rgba below = pixel(rgba, picture, pixelOf(-3.0, 10.0, 64), row);
    const Rgba middle = pixel(rgba, picture, pixelOf(0.0, 10.0, 64), row);
    const Rgba far = pixel(rgba, picture, pixelOf(4.0, 10.0, 64), row);
    // Right under the light at distance 1: albedo x 1. Three units away: cos / d^2 = 1 / 31.6.
    EXPECT_NEAR(grey(below), 0.8 * 255, 12);
    EXPECT_NEAR(grey(middle), 0.8 * 255 / std::pow(10.0, 1.5), 4);
    EXPECT_GT(grey(middle), grey(far));
    EXPECT_LT(grey(far), 3);
}

TEST_F(RayTrace, BoxShadowsThePlaneOnlyWhenShadowsAreOn) {
    for (const bool shadows : {true, false}) {
        SCOPED_TRACE(shadows ? "shadows on" : "shadows off");
        const Picture picture = makeRayPicture(64, 10.0);
        ASSERT_EQ(picture.viewpoint->As<RED::IOptions>()->SetOptionValue(RED::OPTIONS_RAY_SHADOWS,
                                                                         shadows ? 1 : 0, state()),
                  RED_OK);
        RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
        RED::IMaterial* white = makeDiffuseMaterial(RED::Color{0.8});
        ASSERT_EQ(plane->SetMaterial(white, state()), RED_OK);
        RED::IMeshShape* box = makeBox({-0.5, -0.5, 0.0}, {0.5, 0.5, 1.0});
        ASSERT_EQ(box->SetMaterial(white, state()), RED_OK);
        auto* sun = make<RED::ILightShape>(RED::CID_LightShape);
        ASSERT_EQ(sun->SetDirectionalLight({1.0, 0.0, -1.0}, RED::Color::WHITE, RED::Color::WHITE, state()),
                  RED_OK);
        for (RED::Object* shape : {static_cast<RED::Object*>(plane), static_cast<RED::Object*>(box),
                                   static_cast<RED::Object*>(sun)}) {
            ASSERT_EQ(picture.viewpoint->AddShape(shape, state()), RED_OK);
        }
        const std::vector<unsigned char> rgba = trace(picture);
        const int row = pixelOf(0.0, 10.0, 64);
        // The light travels towards +X at 45 degrees: the box's shadow lies from x 0.5 to 1.5.
        const Rgba shaded = pixel(rgba, picture, pixelOf(1.0, 10.0, 64), row);
        const Rgba lit = pixel(rgba, picture, pixelOf(-3.0, 10.0, 64), row);
        EXPECT_NEAR(grey(lit), 0.8 * 255 / std::sqrt(2.0), 6);
        if (shadows) {
            EXPECT_LT(grey(shaded), grey(lit) - 100);
        } else {
            EXPECT_NEAR(grey(shaded), grey(lit), 3);
        }
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

// A diffuse plane under a directional light alone receives the light's colour times the sine of its
// elevation; the shadow of a box falls on the side away from the light.
TEST_F(RayTrace, SunlitPlaneMatchesTheCosineLawAndTheShadowFollowsTheSun) {
    constexpr double degree = 3.14159265358979323846 / 180.0;
    struct Case {
        double elevation; // degrees above the horizon
        double towardsX;  // +1: the light comes from -X and travels towards +X
    } cases[] = {{30.0, 1.0}, {50.0, -1.0}, {70.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elevation);
        const Picture picture = makeRayPicture(64, 10.0);
        ASSERT_EQ(picture.list->SetSoftAntiAlias(2, state()), RED_OK);
        RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
        RED::IMaterial* white = makeDiffuseMaterial(RED::Color{0.9});
        ASSERT_EQ(plane->SetMaterial(white, state()), RED_OK);
        RED::IMeshShape* box = makeBox({-0.25, -1.0, 0.0}, {0.25, 1.0, 1.0});
        ASSERT_EQ(box->SetMaterial(white, state()), RED_OK);
        auto* sun = make<RED::ILightShape>(RED::CID_LightShape);
        const double e = c.elevation * degree;
        ASSERT_EQ(sun->SetDirectionalLight({c.towardsX * std::cos(e), 0.0, -std::sin(e)}, RED::Color::WHITE,
                                           RED::Color::WHITE, state()),
                  RED_OK);
        for (RED::Object* shape : {static_cast<RED::Object*>(plane), static_cast<RED::Object*>(box),
                                   static_cast<RED::Object*>(sun)}) {
            ASSERT_EQ(picture.viewpoint->AddShape(shape, state()), RED_OK);
        }
        const std::vector<unsigned char> rgba = trace(picture);
        const int row = pixelOf(0.0, 10.0, 64);
        // The box's shadow starts at its far wall and is 1 / tan(elevation) long.
        const double shadowMiddle = c.towardsX * (0.25 + 0.5 / std::tan(e));
        const Rgba shadow = pixel(rgba, picture, pixelOf(shadowMiddle, 10.0, 64), row);
        const Rgba mirrored = pixel(rgba, picture, pixelOf(-shadowMiddle, 10.0, 64), row);
        EXPECT_NEAR(grey(mirrored), 0.9 * std::sin(e) * 255, 0.03 * 0.9 * std::sin(e) * 255 + 1);
        EXPECT_LT(grey(shadow), 3);
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

TEST_F(RayTrace, MirrorShowsTheObjectInFrontOfIt) {
    const Picture picture = makeRayPicture(32, 4.0, RED::Color{0.0, 0.0, 1.0});
    // The mirror covers the left half; a red unlit sheet hangs behind the camera, facing it.
    RED::IMeshShape* mirror = makeQuad(-2.0, -2.0, 0.0, 2.0, 0.0);
    ASSERT_EQ(mirror->SetMaterial(makeMirror(), state()), RED_OK);
    RED::IMeshShape* sheet = makeQuad(-10.0, -10.0, 10.0, 10.0, 20.0);
    ASSERT_EQ(sheet->SetMaterial(makeUnlitMaterial({1.0, 0.0, 0.0}), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(mirror, state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(sheet, state()), RED_OK);
    const std::vector<unsigned char> rgba = trace(picture);
    const Rgba inMirror = pixel(rgba, picture, 8, 16);
    EXPECT_GT(inMirror.r, 245);
    EXPECT_LT(inMirror.g, 10);
    EXPECT_LT(inMirror.b, 10);
    const Rgba beside = pixel(rgba, picture, 24, 16);
    EXPECT_EQ(beside.r, 0);
    EXPECT_EQ(beside.b, 255);
}

// Camera rays that meet nothing show the list's background cube when it is visible, else the
// clear colour.
TEST_F(RayTrace, MissedRaysShowTheVisibleBackgroundCube) {
    for (const bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible" : "hidden");
        const Picture picture = makeRayPicture(8, 4.0, RED::Color{0.0, 0.0, 1.0});
        showBackgroundCube(picture, visible);
        const std::vector<unsigned char> rgba = trace(picture);
        // The camera looks straight down: the cube's lowest point, at half intensity.
        const Rgba p = pixel(rgba, picture, 4, 4);
        EXPECT_EQ(p.r, visible ? 128 : 0);
        EXPECT_EQ(p.g, 0);
        EXPECT_EQ(p.b, visible ? 0 : 255);
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

TEST_F(RayTrace, ParallelViewOfAUnitQuadCoversItsShareOfPixels) {
    // A 1 x 1 quad in a 4 x 4 view covers a sixteenth of the picture.
    const Picture picture = makeRayPicture(64, 4.0);
    RED::IMeshShape* quad = makeQuad(-0.5, -0.5, 0.5, 0.5, 0.0);
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial(RED::Color::WHITE), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(quad, state()), RED_OK);
    const std::vector<unsigned char> rgba = trace(picture);
    double covered = 0.0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            covered += pixel(rgba, picture, x, y).r / 255.0;
        }
    }
    EXPECT_NEAR(covered / (64.0 * 64.0), 1.0 / 16.0, 0.01);
    EXPECT_EQ(grey(pixel(rgba, picture, 32, 32)), 255);
    EXPECT_EQ(grey(pixel(rgba, picture, 4, 4)), 0);
}

TEST_F(RayTrace, GlassPaneShowsWhatLiesBehindItLessItsFresnelReflections) {
    const Picture picture = makeRayPicture(16, 4.0);
    RED::IMeshShape* pane = makeBox({-3.0, -3.0, 1.0}, {3.0, 3.0, 1.2});
    ASSERT_EQ(pane->SetMaterial(
                  makeRealistic(RED::Color::BLACK, RED::Color::BLACK, 1.0, RED::Color::WHITE, 1.5f), state()),
              RED_OK);
    RED::IMeshShape* floor = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
    ASSERT_EQ(floor->SetMaterial(makeUnlitMaterial({1.0, 0.0, 0.0}), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(pane, state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(floor, state()), RED_OK);
    ASSERT_EQ(picture.list->SetSoftAntiAlias(4, state()), RED_OK);
    const std::vector<unsigned char> rgba = trace(picture);
    // Two faces at normal incidence with an index of 1.5 each reflect 4 %: 0.96^2 passes. Each
    // sample either passes or is reflected away, so the mean over the picture tells.
    double red = 0.0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const Rgba p = pixel(rgba, picture, x, y);
            red += p.r / 256.0;
            ASSERT_EQ(p.g, 0);
        }
    }
    EXPECT_NEAR(red, 0.9216 * 255, 6);
    // Without refraction depth the pane is opaque black.
    ASSERT_EQ(
        picture.viewpoint->As<RED::IOptions>()->SetOptionValue(RED::OPTIONS_RAY_REFRACTIONS, 0, state()),
        RED_OK);
    ASSERT_EQ(window().StopFrameTracing(1), RED_OK);
    EXPECT_LT(pixel(trace(picture), picture, 8, 8).r, 10);
}

TEST_F(RayTrace, TracedAndRasterisedPicturesOfALitSceneMatchInBrightness) {
    const Picture picture = makeRayPicture(64, 10.0);
    picture.viewpoint->GetPostProcessSettings().SetToneMapping(RED::TMO_REINHARD_WHITE);
    picture.viewpoint->GetPostProcessSettings().SetGamma(2.2);
    RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
    ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.7, 0.5, 0.3}), state()), RED_OK);
    RED::IMeshShape* box = makeBox({-1.0, -1.0, 0.0}, {1.0, 1.0, 1.0});
    ASSERT_EQ(box->SetMaterial(makeDiffuseMaterial(RED::Color{0.3, 0.6, 0.9}), state()), RED_OK);
    auto* ambient = make<RED::ILightShape>(RED::CID_LightShape);
    ASSERT_EQ(ambient->SetAmbientLight(RED::Color{0.1}, state()), RED_OK);
    for (RED::Object* shape : {static_cast<RED::Object*>(plane), static_cast<RED::Object*>(box),
                               static_cast<RED::Object*>(ambient),
                               static_cast<RED::Object*>(makePointLight({0.5, 0.5, 4.0}, RED::ATN_LINEAR))}) {
        ASSERT_EQ(picture.viewpoint->AddShape(shape, state()), RED_OK);
    }
    const auto mean = [&](const std::vector<unsigned char>& rgba) {
        double sum = 0.0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const Rgba p = pixel(rgba, picture, x, y);
                sum += 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
            }
        }
        return sum / (picture.width * picture.height);
    };
    const double rasterised = mean(draw(picture)); // drawing never traces
    const double traced = mean(trace(picture));
    EXPECT_GT(traced, 20.0);
    EXPECT_NEAR(traced / rasterised, 1.0, 0.05);
}

// A spot light lights a plane fully within its inner angle, fades smoothly over the fall-off
// angle, and leaves the rest dark.
TEST_F(RayTrace, SpotLightsItsConeAndFadesOverTheFallOff) {
    constexpr double degree = 3.14159265358979323846 / 180.0;
    const double inner = 20.0 * degree;
    const double falloff = 10.0 * degree;
    const Picture picture = makeRayPicture(64, 10.0);
    // A pixel is the mean over its area: within the fall-off, where the light changes fast across
    // a pixel, enough samples make that mean the value at its centre.
    ASSERT_EQ(picture.list->SetSoftAntiAlias(4, state()), RED_OK);
    RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
    ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.8}), state()), RED_OK);
    auto* spot = make<RED::ILightShape>(RED::CID_LightShape);
    ASSERT_EQ(spot->SetSpotLight({0.0, 0.0, 4.0}, -RED::Vector3::ZAXIS, RED::Vector3::YAXIS, inner, falloff,
                                 0.0, state()),
              RED_OK);
    show(picture, {plane, spot});
    const std::vector<unsigned char> rgba = trace(picture);
    const int row = pixelOf(0.0, 10.0, 64);
    for (const double nominal : {10.0, 25.0, 35.0}) {
        SCOPED_TRACE(nominal);
        const int column = pixelOf(4.0 * std::tan(nominal * degree), 10.0, 64);
        const double x = ((column + 0.5) / 64.0 - 0.5) * 10.0;
        const double angle = std::atan(x / 4.0);
        const double t = std::clamp((std::cos(angle) - std::cos(inner + falloff)) /
                                        (std::cos(inner) - std::cos(inner + falloff)),
                                    0.0, 1.0);
        const double expected = 0.8 * std::cos(angle) * t * t * (3.0 - 2.0 * t) * 255.0;
        EXPECT_NEAR(grey(pixel(rgba, picture, column, row)), expected, 4.0);
    }
}

// Under the physical sky and its sun, as the program lights its final pictures, the traced and the
// rasterised pictures of a scene agree in mean brightness (the tracer's sky is shadowed, the
// rasteriser's an even ambient light).
TEST_F(RayTrace, TracedAndRasterisedPicturesUnderTheSkyAndSunMatchInBrightness) {
    const Picture picture = makeRayPicture(48, 10.0);
    RED::PostProcess& post = picture.viewpoint->GetPostProcessSettings();
    post.OverrideLuminance(4.0, 4.0, 1, 0.0, 15.0);
    post.SetToneMapping(RED::TMO_REINHARD_WHITE);
    post.SetGamma(2.2);
    RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
    ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.6, 0.55, 0.5}), state()), RED_OK);
    RED::IMeshShape* box = makeBox({-1.0, -1.0, 0.0}, {1.0, 1.0, 1.5});
    ASSERT_EQ(
        box->SetMaterial(
            makeRealistic(RED::Color{0.3, 0.5, 0.7}, RED::Color{0.1}, 0.6, RED::Color::BLACK, 1.0f), state()),
        RED_OK);
    RED::ISkyLightShape* sky = makePhysicalSky({0.4, -0.5, 0.75}, 3.0, 128);
    show(picture, {plane, box, sky, sky->GetSunLight()});
    const auto mean = [&](const std::vector<unsigned char>& rgba) {
        double sum = 0.0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const Rgba p = pixel(rgba, picture, x, y);
                sum += 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
            }
        }
        return sum / (picture.width * picture.height);
    };
    const double rasterised = mean(draw(picture));
    const double traced = mean(trace(picture));
    EXPECT_GT(traced, 20.0);
    EXPECT_NEAR(traced / rasterised, 1.0, 0.1);
}

// A wall standing on the scene's ground (a backdrop) under the sky and the sun: it is lit by the
// sky above the horizon and by the ground below it, which the tracer finds by its bounce. The
// rasteriser takes that ground, lit by the sky and the sun, for the lower half of what the wall
// sees, not the sky model's own stand-in below the horizon; both pictures agree within a tenth in
// each channel, the sun before the wall, grazing along it or behind it.
TEST_F(RayTrace, AWallOnTheScenesGroundIsLitAlikeRasterisedAndTraced) {
    const struct {
        const char* name;
        RED::Vector3 towardsSun;
    } suns[] = {{"sun before the wall", {0.4, -0.5, 0.75}},
                {"sun grazing along the wall", {0.6, 0.0, 0.8}},
                {"sun behind the wall", {0.0, 0.8, 0.8}}};
    for (const auto& each : suns) {
        SCOPED_TRACE(each.name);
        // From 6 m in front: the wall and the ground before it.
        const Picture picture = makeRayPicture(48, 2.0);
        ASSERT_EQ(picture.viewpoint->SetViewingMatrix(lookFrom({0.0, -6.0, 1.5}, {0.0, 0.0, 1.5}), state()),
                  RED_OK);
        ASSERT_EQ(picture.viewpoint->SetFrustumPerspective(0.4, 1.0, state()), RED_OK);
        // The light the ground sends to the wall is the tracer's bounce.
        traceBounces(picture);
        // A wall 6 m wide and 3 m high facing the camera; the middle quarter of the picture is
        // about 1.3 m of it either way around its middle.
        RED::IMeshShape* wall = makeMesh({-3, 0, 0, 3, 0, 0, 3, 0, 3, -3, 0, 3},
                                         {0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0}, {0, 1, 2, 0, 2, 3});
        ASSERT_EQ(wall->SetMaterial(makeDiffuseMaterial(RED::Color{0.7}), state()), RED_OK);
        show(picture, {wall});
        // The sun casts its shadows in both pictures, as the program's does.
        standOnSunlitGround(picture, each.towardsSun);
        const auto mean = [&](const std::vector<unsigned char>& rgba) {
            std::array<double, 3> sum{};
            double pixels = 0.0;
            for (int y = picture.height * 3 / 8; y < picture.height * 5 / 8; ++y) {
                for (int x = picture.width * 3 / 8; x < picture.width * 5 / 8; ++x) {
                    const Rgba p = pixel(rgba, picture, x, y);
                    sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
                    pixels += 1.0;
                }
            }
            return std::array<double, 3>{sum[0] / pixels, sum[1] / pixels, sum[2] / pixels};
        };
        const std::array<double, 3> rasterised = mean(draw(picture));
        const std::array<double, 3> traced = mean(trace(picture));
        std::cout << each.name << ": rasterised " << rasterised[0] << ' ' << rasterised[1] << ' ' << rasterised[2]
                  << ", traced " << traced[0] << ' ' << traced[1] << ' ' << traced[2] << '\n';
        for (std::size_t channel = 0; channel < 3; ++channel) {
            EXPECT_GT(traced[channel], 20.0) << "channel " << channel << " is lit";
            EXPECT_NEAR(rasterised[channel], traced[channel], 0.1 * traced[channel]) << "channel " << channel;
        }
    }
}

// A house on the ground with the sun behind it: its wall in the shade is lit by the sky and by the
// ground before it, part of which lies in the house's shadow. Where that shadow's edge lies
// under the wall, the light the wall has from below changes over a stretch of the wall as wide as
// the ground it sees, as the ray tracer's bounce shows it: along each row of the wall no pixel
// differs from its neighbour by more than a few levels (the shadow's outline copied onto the wall
// was a step of a dozen).
TEST_F(RayTrace, AWallInTheShadeIsLitSmoothlyByTheGroundAroundTheHousesShadow) {
    constexpr int size = 96;
    const RED::Vector3 eye{6.0, 0.0, 1.0};
    const RED::Vector3 target{1.0, 0.0, 1.0};
    constexpr double halfAngle = 0.2;
    const Picture picture = makePicture(size, size, RED::Color::BLACK);
    aim(picture, eye, target, halfAngle);
    RED::IMeshShape* house = makeBox({-1.0, -1.0, 0.0}, {1.0, 1.0, 2.0});
    ASSERT_EQ(house->SetMaterial(makeDiffuseMaterial(RED::Color{0.7}), state()), RED_OK);
    show(picture, {house});
    // The sun south-west of the house, high: the +X wall is in the shade and the house's shadow
    // falls north-east, its edge crossing the ground before that wall.
    standOnSunlitGround(picture, {-0.5, -0.6, 0.62});
    const std::vector<unsigned char> rgba = draw(picture);
    savePicture(picture, "wall-in-the-shade");
    const auto grey = [&](int x, int y) {
        const Rgba p = pixel(rgba, picture, x, y);
        return (p.r + p.g + p.b) / 3.0;
    };
    double largestStep = 0.0;
    double darkest = 255.0;
    double brightest = 0.0;
    for (double height = 0.2; height <= 1.8; height += 0.05) {
        const std::array<int, 2> from = project(picture, eye, target, halfAngle, {1.0, -0.9, height});
        const std::array<int, 2> to = project(picture, eye, target, halfAngle, {1.0, 0.9, height});
        ASSERT_GE(std::min(from[0], to[0]), 0);
        ASSERT_LT(std::max(from[0], to[0]), size);
        for (int x = std::min(from[0], to[0]); x < std::max(from[0], to[0]); ++x) {
            largestStep = std::max(largestStep, std::abs(grey(x + 1, from[1]) - grey(x, from[1])));
            darkest = std::min(darkest, grey(x, from[1]));
            brightest = std::max(brightest, grey(x, from[1]));
        }
    }
    std::cout << "wall in the shade: " << darkest << " to " << brightest << ", largest step " << largestStep
              << '\n';
    EXPECT_GT(darkest, 20.0) << "the wall is lit by the sky and the ground";
    EXPECT_LE(largestStep, 3.0);
}

// A closed box standing on the sunlit ground: nothing of the sky, the sun or the ground reaches
// inside, so its ceiling and walls are as dark as the ray tracer finds them, not lit by the ground
// outside. (Along the box's inner edges the sky's maps see the faces edge-on and let a line of the
// sky's light in; nearly all the rest of the picture is black.)
TEST_F(RayTrace, InsideAClosedBoxOnTheSunlitGroundCeilingAndWallsAreDark) {
    constexpr int size = 32;
    const RED::Vector3 eye{-1.5, -1.5, 1.0};
    const RED::Vector3 target{1.0, 1.0, 2.5};
    const Picture picture = makePicture(size, size, RED::Color::BLACK);
    aim(picture, eye, target, 0.6);
    RED::IMeshShape* box = makeBox({-2.0, -2.0, 0.0}, {2.0, 2.0, 3.0});
    ASSERT_EQ(box->SetMaterial(makeDiffuseMaterial(RED::Color{0.7}), state()), RED_OK);
    show(picture, {box});
    standOnSunlitGround(picture, {0.4, -0.5, 0.75});
    const std::vector<unsigned char> rgba = draw(picture);
    savePicture(picture, "inside-a-closed-box");
    const std::array<int, 2> ceiling = project(picture, eye, target, 0.6, {0.8, 0.8, 3.0});
    const std::array<int, 2> wall = project(picture, eye, target, 0.6, {2.0, 0.0, 1.5});
    struct Region {
        const char* name;
        std::array<int, 2> at;
    };
    for (const Region& region : {Region{"ceiling", ceiling}, Region{"wall", wall}}) {
        SCOPED_TRACE(region.name);
        ASSERT_GE(std::min(region.at[0], region.at[1]), 2);
        ASSERT_LT(std::max(region.at[0], region.at[1]), size - 2);
        const Rgba p = pixel(rgba, picture, region.at[0], region.at[1]);
        std::cout << region.name << ": " << p.r << ' ' << p.g << ' ' << p.b << '\n';
        EXPECT_LE(meanLuminance(rgba, picture, region.at[0], region.at[1], 2), 3.0);
    }
    int lit = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            lit += meanLuminance(rgba, picture, x, y, 0) > 3.0 ? 1 : 0;
        }
    }
    EXPECT_LE(lit, size * size / 5) << "pixels lit inside";
}

// One mesh placed by several transforms is traced at each place, scaled by its matrix; a placement
// outside the viewpoint's layers is not traced.
TEST_F(RayTrace, SharedMeshIsTracedAtEveryPlacementOnTheViewpointsLayers) {
    const Picture picture = makeRayPicture(40, 10.0);
    RED::LayerSet scene;
    scene.AddLayer(sceneLayer);
    RED::LayerSet hidden;
    hidden.AddLayer(hiddenLayer);
    ASSERT_EQ(picture.viewpoint->ApplyLayerSet(scene, state()), RED_OK);
    RED::IMeshShape* quad = makeQuad(-0.5, -0.5, 0.5, 0.5, 0.0);
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial(RED::Color::WHITE), state()), RED_OK);
    struct Placement {
        RED::Vector3 offset;
        double scale;
        const RED::LayerSet* layers;
    } placements[] = {
        {{-3.0, 0.0, 0.0}, 1.0, &scene}, {{2.0, 0.0, 0.0}, 2.0, &scene}, {{0.0, 3.0, 0.0}, 1.0, &hidden}};
    RED::ITransformShape* root = makeTransform();
    for (const Placement& placement : placements) {
        RED::ITransformShape* place =
            makeTransform(RED::Matrix::Translation(placement.offset) *
                          RED::Matrix::Scaling({placement.scale, placement.scale, 1.0}));
        ASSERT_EQ(place->ApplyLayerSet(placement.layers, state()), RED_OK);
        ASSERT_EQ(place->AddChild(quad, RED_SHP_DAG_NO_UPDATE, state()), RED_OK);
        ASSERT_EQ(root->AddChild(place, RED_SHP_DAG_NO_UPDATE, state()), RED_OK);
    }
    ASSERT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
    const std::vector<unsigned char> rgba = trace(picture);
    // 4 pixels a unit: the small quad covers 16 pixels, the scaled one 64, the hidden one none.
    int lit = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            lit += pixel(rgba, picture, x, y).r > 127 ? 1 : 0;
        }
    }
    EXPECT_EQ(lit, 16 + 64);
    EXPECT_EQ(pixel(rgba, picture, pixelOf(-3.0, 10.0, 40), pixelOf(0.0, 10.0, 40)).r, 255);
    EXPECT_EQ(pixel(rgba, picture, pixelOf(2.8, 10.0, 40), pixelOf(0.8, 10.0, 40)).r, 255);
    EXPECT_EQ(pixel(rgba, picture, pixelOf(0.0, 10.0, 40), pixelOf(3.0, 10.0, 40)).r, 0);
    const RED::ViewpointStatistics& statistics =
        window().GetFrameStatistics().renderLists.back().viewpoints.front();
    EXPECT_EQ(statistics.drawnLeaves, 2);
    EXPECT_EQ(statistics.drawnTriangles, 4);
}

// The samples of neighbouring pixels come from differently scrambled sequences: beside a box that
// hides part of a uniform sky, the errors of a picture of two samples per pixel (against a long
// reference) are unrelated from one pixel to the next, where one sequence shared by every pixel
// would repeat the same directions, hence the same error, across the whole region.
TEST_F(RayTrace, NeighbouringPixelsDrawUnrelatedSamples) {
    const auto render = [&](int softAntiAlias) {
        const Picture picture = makeRayPicture(40, 10.0);
        EXPECT_EQ(picture.list->SetSoftAntiAlias(softAntiAlias, state()), RED_OK);
        RED::IMeshShape* plane = makeQuad(-100.0, -100.0, 100.0, 100.0, 0.0);
        EXPECT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.5}), state()), RED_OK);
        RED::IMeshShape* box = makeBox({-1.0, -1.0, 0.0}, {1.0, 1.0, 3.0});
        EXPECT_EQ(box->SetMaterial(makeDiffuseMaterial(RED::Color{0.5}), state()), RED_OK);
        show(picture, {plane, box, makeSky(std::vector<float>(8 * 4 * 3, 1.0f), 8, 4)});
        return traceGrey(picture);
    };
    const std::vector<double> picture = render(1);
    const std::vector<double> reference = render(16);
    double squares = 0.0;
    double products = 0.0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x + 1 < 40; ++x) {
            const std::size_t i = std::size_t(y) * 40 + x;
            const double error = picture[i] - reference[i];
            squares += error * error;
            products += error * (picture[i + 1] - reference[i + 1]);
        }
    }
    ASSERT_GT(squares, 40.0 * 40.0 * 1.0); // the picture is noisy beside the box
    EXPECT_LT(std::abs(products / squares), 0.25);
}

// A diffuse plane under a uniform sky of radiance 1 sends back its albedo; a box standing on it
// hides part of the sky from the plane next to it.
TEST_F(RayTrace, UniformSkyLightsAPlaneByItsAlbedoAndABoxOccludesIt) {
    const Picture picture = makeRayPicture(40, 10.0);
    ASSERT_EQ(picture.list->SetSoftAntiAlias(4, state()), RED_OK);
    RED::ISkyLightShape* sky = makeWhiteSky();
    RED::IMeshShape* plane = makeQuad(-100.0, -100.0, 100.0, 100.0, 0.0);
    ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.5}), state()), RED_OK);
    RED::IMeshShape* box = makeBox({-1.0, -1.0, 0.0}, {1.0, 1.0, 3.0});
    ASSERT_EQ(box->SetMaterial(makeDiffuseMaterial(RED::Color{0.5}), state()), RED_OK);
    for (RED::Object* shape :
         {static_cast<RED::Object*>(plane), static_cast<RED::Object*>(box), static_cast<RED::Object*>(sky)}) {
        ASSERT_EQ(picture.viewpoint->AddShape(shape, state()), RED_OK);
    }
    const std::vector<unsigned char> rgba = trace(picture);
    const auto patch = [&](double x, double y) {
        double sum = 0.0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                sum += pixel(rgba, picture, pixelOf(x, 10.0, 40) + dx, pixelOf(y, 10.0, 40) + dy).g;
            }
        }
        return sum / 9.0;
    };
    const double open = patch(-4.0, -4.0);
    const double besideTheBox = patch(1.3, 0.0);
    EXPECT_NEAR(open, 0.5 * 255, 8);
    EXPECT_LT(besideTheBox, open - 25);
    // The top of the box sees the whole sky too.
    EXPECT_NEAR(pixel(rgba, picture, pixelOf(0.0, 10.0, 40), pixelOf(0.0, 10.0, 40)).g, 0.5 * 255, 3);
}

// A site lying in the plane of a backdrop (the scene's ground) is what every ray meets there: the
// backdrop is met only by rays that meet nothing else. Without the flag the two coplanar surfaces
// fight and the ground's colour shows through the site's.
TEST_F(RayTrace, ASiteInTheBackdropsPlaneIsWhatTheRaysMeetThere) {
    const Picture picture = makeRayPicture(40, 10.0);
    RED::ISkyLightShape* sky = makeWhiteSky();
    RED::ITransformShape* ground = makeTransform();
    RED::IMeshShape* plane = makeQuad(-2500.0, -2500.0, 2500.0, 2500.0, 0.0);
    ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.6, 0.3, 0.1}), state()), RED_OK);
    ASSERT_EQ(ground->AddChild(plane, RED_SHP_DAG_UPDATE, state()), RED_OK);
    // The site covers the left half of the view.
    RED::IMeshShape* site = makeQuad(-40.0, -40.0, 0.0, 40.0, 0.0);
    ASSERT_EQ(site->SetMaterial(makeDiffuseMaterial(RED::Color{0.1, 0.6, 0.1}), state()), RED_OK);
    for (RED::Object* shape :
         {static_cast<RED::Object*>(ground), static_cast<RED::Object*>(site), static_cast<RED::Object*>(sky)}) {
        ASSERT_EQ(picture.viewpoint->AddShape(shape, state()), RED_OK);
    }
    EXPECT_FALSE(ground->IsBackdrop());
    ASSERT_EQ(ground->SetBackdrop(true), RED_OK);
    EXPECT_EQ(ground->SetBackdrop(true), RED_NOTHING_CHANGED);
    EXPECT_TRUE(ground->IsBackdrop());

    const std::vector<unsigned char> rgba = trace(picture);
    int siteWrong = 0;
    int groundWrong = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgba p = pixel(rgba, picture, x, y);
            if (x < pixelOf(-0.5, 10.0, 40)) {
                siteWrong += p.g > p.r + 40 ? 0 : 1;
            } else if (x > pixelOf(0.5, 10.0, 40)) {
                groundWrong += p.r > p.g + 20 ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(siteWrong, 0) << "pixels of the site that are not its green";
    EXPECT_EQ(groundWrong, 0) << "pixels of the ground beyond the site that are not its brown";
}

TEST_F(RayTrace, PerspectiveViewSeesAQuadUnderItsAngle) {
    // 45 degrees each side at 10 units: the view is 20 units wide; a 2 x 2 quad covers 1 %.
    const Picture picture = makeRayPicture(100, 1.0);
    ASSERT_EQ(picture.viewpoint->SetFrustumPerspective(45.0 * 3.14159265358979323846 / 180.0, 0.0, state()),
              RED_OK);
    ASSERT_EQ(picture.viewpoint->SetNearFar(0.1, 100.0, state()), RED_OK);
    RED::IMeshShape* quad = makeQuad(-1.0, -1.0, 1.0, 1.0, 0.0);
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial(RED::Color::WHITE), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(quad, state()), RED_OK);
    const std::vector<unsigned char> rgba = trace(picture);
    double covered = 0.0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            covered += pixel(rgba, picture, x, y).r / 255.0;
        }
    }
    EXPECT_NEAR(covered, 100.0, 4.0);
    EXPECT_EQ(pixel(rgba, picture, 50, 50).r, 255);
    EXPECT_EQ(pixel(rgba, picture, 44, 50).r, 0);
    EXPECT_EQ(pixel(rgba, picture, 50, 56).r, 0);
}

// A ceiling that no light reaches directly is lit by the floor below it only with global
// illumination: by its albedo times the floor's radiance, which takes in the ceiling's own light
// again when the cache passes of the options allow more bounces.
TEST_F(RayTrace, GlobalIlluminationLightsWhatOnlyOtherSurfacesSeeWithTheBouncesOfTheOptions) {
    struct Case {
        bool gi;
        int passes; // 0: unset
        double ceiling;
    } cases[] = {
        {false, 0, 0.0},
        {true, 0, 0.5 * 0.8},                     // two bounces: ceiling, floor lit by the sun
        {true, 4, 0.5 * 0.8 * (1.0 + 0.5 * 0.8)}, // four: and once more around
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "GI " << c.gi << ", passes " << c.passes);
        const Picture picture = makeRayPicture(24, 4.0);
        auto* options = picture.viewpoint->As<RED::IOptions>();
        ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI, c.gi, state()), RED_OK);
        ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_PASSES_COUNT, c.passes, state()), RED_OK);
        ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_SHADOWS, 0, state()), RED_OK);
        ASSERT_EQ(picture.list->SetSoftAntiAlias(6, state()), RED_OK);
        ASSERT_EQ(picture.viewpoint->SetViewingMatrix(lookFrom({0.0, 0.0, 1.0}, {0.0, 0.0, 5.0}), state()),
                  RED_OK);
        RED::IMeshShape* floor = makeQuad(-200.0, -200.0, 200.0, 200.0, 0.0);
        ASSERT_EQ(floor->SetMaterial(makeDiffuseMaterial(RED::Color{0.8}), state()), RED_OK);
        RED::IMeshShape* ceiling = makeQuad(-200.0, -200.0, 200.0, 200.0, 2.0);
        ASSERT_EQ(ceiling->SetMaterial(makeDiffuseMaterial(RED::Color{0.5}), state()), RED_OK);
        auto* sun = make<RED::ILightShape>(RED::CID_LightShape);
        ASSERT_EQ(sun->SetDirectionalLight({0.0, 0.0, -1.0}, RED::Color::WHITE, RED::Color::WHITE, state()),
                  RED_OK);
        for (RED::Object* shape : {static_cast<RED::Object*>(floor), static_cast<RED::Object*>(ceiling),
                                   static_cast<RED::Object*>(sun)}) {
            ASSERT_EQ(picture.viewpoint->AddShape(shape, state()), RED_OK);
        }
        const std::vector<unsigned char> rgba = trace(picture);
        double mean = 0.0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                mean += grey(pixel(rgba, picture, x, y)) / (24.0 * 24.0);
            }
        }
        EXPECT_NEAR(mean, c.ceiling * 255, c.gi ? 0.03 * c.ceiling * 255 + 1 : 0.5);
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

// A white furnace: a sphere inside an environment of radiance 1 everywhere sends back all it
// receives times its albedo, so a white diffuse sphere vanishes into the background; a white
// microfacet reflector sends back no more than it receives. Exposure 0.5 keeps 1 below the 8-bit
// ceiling.
TEST_F(RayTrace, WhiteFurnaceSendsBackTheAlbedoOfASphereInAnEvenEnvironment) {
    struct Case {
        const char* name;
        RED::Color diffuse;
        RED::Color reflection;
        double glossiness;
        double low, high; // bounds of the mean radiance over the sphere
    } cases[] = {
        {"white diffuse", RED::Color{1.0}, RED::Color::BLACK, 0.0, 0.98, 1.02},
        {"grey diffuse", RED::Color{0.5}, RED::Color::BLACK, 0.0, 0.49, 0.51},
        {"white glossy", RED::Color::BLACK, RED::Color::WHITE, 0.5, 0.9, 1.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = makeRayPicture(48, 2.4);
        picture.viewpoint->GetPostProcessSettings().SetExposure(0.5);
        auto* options = picture.viewpoint->As<RED::IOptions>();
        ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI, true, state()), RED_OK);
        ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_PASSES_COUNT, 8, state()), RED_OK);
        ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_LIGHTS_SAMPLING_RATE, 4, state()), RED_OK);
        ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GLOSSY_SAMPLING_RATE, 4, state()), RED_OK);
        ASSERT_EQ(picture.list->SetSoftAntiAlias(4, state()), RED_OK);
        RED::IMeshShape* sphere = makeSphere({0.0, 0.0, 0.0}, 1.0);
        ASSERT_EQ(sphere->SetMaterial(
                      makeRealistic(c.diffuse, c.reflection, c.glossiness, RED::Color::BLACK, 1.0f), state()),
                  RED_OK);
        show(picture, {sphere, makeSky(std::vector<float>(8 * 4 * 3, 1.0f), 8, 4)});
        const std::vector<unsigned char> rgba = trace(picture);
        double sum = 0.0;
        int count = 0;
        int outliers = 0;
        const double expected = (c.low + c.high) / 2.0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                const double px = (x + 0.5) / 48.0 * 2.4 - 1.2;
                const double py = (y + 0.5) / 48.0 * 2.4 - 1.2;
                if (px * px + py * py > 0.9 * 0.9) {
                    continue;
                }
                const double value = grey(pixel(rgba, picture, x, y)) / 127.5;
                sum += value;
                ++count;
                outliers += std::abs(value - expected) > 0.1 * expected + 0.02 ? 1 : 0;
            }
        }
        EXPECT_GT(sum / count, c.low);
        EXPECT_LT(sum / count, c.high);
        EXPECT_LE(outliers, count / 50);
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

// A reflector under an even sky of radiance 1, seen at an angle, shows its Fresnel reflectance:
// Schlick's curve from its colour for a bare conductor; for a coat over a diffuse base the
// dielectric curve of its index rising from its colour, and the base lit by what the coat lets by.
TEST_F(RayTrace, ReflectionFollowsFresnelFromItsColourAtNormalIncidence) {
    constexpr double pi = 3.14159265358979323846;
    constexpr double f0 = 0.2;
    const auto schlick = [](double c) { return f0 + (1.0 - f0) * std::pow(1.0 - c, 5.0); };
    const auto dielectric = [](double c, double n) {
        const double cosT = std::sqrt(1.0 - (1.0 - c * c) / (n * n));
        const double rp = (n * c - cosT) / (n * c + cosT);
        const double rs = (c - n * cosT) / (c + n * cosT);
        return 0.5 * (rp * rp + rs * rs);
    };
    const auto coat = [&](double c) {
        const double head = dielectric(1.0, 1.5);
        return f0 + (1.0 - f0) * (dielectric(c, 1.5) - head) / (1.0 - head);
    };
    for (const double degrees : {0.0, 60.0, 85.0}) {
        const double c = std::cos(degrees * pi / 180.0);
        struct Case {
            const char* name;
            double base;
            double expected;
        } cases[] = {
            {"conductor", 0.0, schlick(c)},
            {"coat", 0.5, coat(c) + 0.5 * (1.0 - coat(c))},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << " at " << degrees << " degrees");
            const Picture picture = makeRayPicture(8, 0.5);
            ASSERT_EQ(picture.list->SetSoftAntiAlias(2, state()), RED_OK);
            const double s = std::sin(degrees * pi / 180.0);
            ASSERT_EQ(picture.viewpoint->SetViewingMatrix(lookFrom({10.0 * s + 1e-6, 0.0, 10.0 * c}, {0.0, 0.0, 0.0}),
                                                          state()),
                      RED_OK);
            RED::IMeshShape* plane = makeQuad(-200.0, -200.0, 200.0, 200.0, 0.0);
            ASSERT_EQ(plane->SetMaterial(makeRealistic(RED::Color{k.base}, RED::Color{f0}, 1.0, RED::Color::BLACK,
                                                       1.5f),
                                         state()),
                      RED_OK);
            show(picture, {plane, makeSky(std::vector<float>(8 * 4 * 3, 1.0f), 8, 4)});
            const std::vector<unsigned char> rgba = trace(picture);
            double mean = 0.0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    mean += grey(pixel(rgba, picture, x, y)) / 255.0 / 64.0;
                }
            }
            EXPECT_NEAR(mean, k.expected, 0.008);
            ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
        }
    }
}

// A furnace closed on every side: walls of albedo a that each emit E. With a cap of n diffuse
// bounces a path meets n + 1 walls, and the last one is lit by the walls as by every other light,
// so the radiance is E (1 + a + ... + a^(n + 1)), the geometric series, reaching E / (1 - a) as
// the cap grows. The paths that Russian roulette ends early must be made up for by the ones it
// keeps.
TEST_F(RayTrace, ClosedFurnaceReachesTheGeometricSeriesOfItsBounceCap) {
    constexpr double albedo = 0.8;
    constexpr double emitted = 0.1;
    struct Case {
        int cap;
        double expected;
    } cases[] = {
        {4, emitted * (1.0 - std::pow(albedo, 6)) / (1.0 - albedo)},
        {64, emitted / (1.0 - albedo)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap);
        const Picture picture = makeRayPicture(16, 1.0);
        auto* options = picture.viewpoint->As<RED::IOptions>();
        ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI, true, state()), RED_OK);
        ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_PASSES_COUNT, c.cap, state()), RED_OK);
        ASSERT_EQ(picture.list->SetSoftAntiAlias(4, state()), RED_OK);
        ASSERT_EQ(picture.viewpoint->SetFrustumPerspective(0.6, 1.0, state()), RED_OK);
        ASSERT_EQ(picture.viewpoint->SetViewingMatrix(lookFrom({0.5, 0.2, 0.3}, {2.0, 1.0, 1.5}), state()),
                  RED_OK);
        RED::IMeshShape* box = makeBox({-2.0, -2.0, -2.0}, {2.0, 2.0, 2.0});
        ASSERT_EQ(box->SetMaterial(makeGenericMaterial(RED::Color{emitted}, RED::Color{albedo}), state()),
                  RED_OK);
        show(picture, {box});
        const std::vector<unsigned char> rgba = trace(picture);
        double mean = 0.0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                mean += grey(pixel(rgba, picture, x, y)) / 255.0 / (16.0 * 16.0);
            }
        }
        EXPECT_NEAR(mean, c.expected, 0.02 * c.expected);
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

// A rough reflector under a dark sky with one small bright patch: its reflection rays alone find
// the patch in few samples; the sky's own samples, weighed against them, find it in every one
// (at two samples per pixel a relative error of about 0.09 to a long reference, against 1.1).
TEST_F(RayTrace, RoughReflectorFindsABrightSkyPatchWithLittleNoiseAtFewSamples) {
    constexpr int w = 64;
    constexpr int h = 32;
    std::vector<float> map(std::size_t(w) * h * 3, 0.01f);
    for (int row = 24; row <= 25; ++row) {
        for (int column = 10; column <= 11; ++column) {
            for (int c = 0; c < 3; ++c) {
                map[(std::size_t(row) * w + column) * 3 + c] = 150.0f;
            }
        }
    }
    const auto render = [&](int softAntiAlias) {
        const Picture picture = makeRayPicture(16, 10.0);
        EXPECT_EQ(picture.list->SetSoftAntiAlias(softAntiAlias, state()), RED_OK);
        auto* options = picture.viewpoint->As<RED::IOptions>();
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GLOSSY_SAMPLING_RATE, 8, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_LIGHTS_SAMPLING_RATE, 8, state()), RED_OK);
        RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
        EXPECT_EQ(plane->SetMaterial(makeRealistic(RED::Color::BLACK, RED::Color{0.5}, 0.25, RED::Color::BLACK,
                                                   1.0f),
                                     state()),
                  RED_OK);
        show(picture, {plane, makeSky(map, w, h)});
        return traceGrey(picture);
    };
    double mean = 0.0;
    const double error = relativeError(render(1), render(16), mean);
    ASSERT_GT(mean, 10.0);
    ASSERT_LT(mean, 200.0);
    EXPECT_LT(error, 0.3);
}

// A small emissive panel under the ceiling of a closed room lights the floor through global
// illumination. Drawing points on the panel as a light (weighed against the bounces that meet it)
// makes a picture of two samples per pixel close to a long reference (a relative error of about
// 0.13); found only by the bounces, the panel's light left an error of about 1.2.
TEST_F(RayTrace, EmissivePanelLightsARoomWithLittleNoiseAtFewSamples) {
    const auto render = [&](int softAntiAlias) {
        const Picture picture = makeRayPicture(16, 1.0);
        auto* options = picture.viewpoint->As<RED::IOptions>();
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI, true, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_PASSES_COUNT, 2, state()), RED_OK);
        EXPECT_EQ(picture.list->SetSoftAntiAlias(softAntiAlias, state()), RED_OK);
        EXPECT_EQ(picture.viewpoint->SetFrustumPerspective(0.5, 1.0, state()), RED_OK);
        EXPECT_EQ(picture.viewpoint->SetViewingMatrix(lookFrom({0.0, -1.0, 1.5}, {0.3, 0.5, 0.0}), state()),
                  RED_OK);
        RED::IMeshShape* room = makeBox({-2.0, -2.0, 0.0}, {2.0, 2.0, 2.5});
        EXPECT_EQ(room->SetMaterial(makeDiffuseMaterial(RED::Color{0.5}), state()), RED_OK);
        RED::IMeshShape* panel = makeQuad(-0.3, -0.3, 0.3, 0.3, 2.4);
        EXPECT_EQ(panel->SetMaterial(makeUnlitMaterial(RED::Color{50.0}), state()), RED_OK);
        show(picture, {room, panel});
        return traceGrey(picture);
    };
    double mean = 0.0;
    const double error = relativeError(render(1), render(16), mean);
    ASSERT_GT(mean, 20.0);
    ASSERT_LT(mean, 200.0);
    EXPECT_LT(error, 0.3);
}

// Seen through a glass ball, what lies well behind it appears upside down (the ball is a lens
// whose focus lies between it and the floor): the red left half of the floor shows on the right of
// the ball and the green right half on its left.
TEST_F(RayTrace, GlassSphereShowsWhatLiesBehindItUpsideDown) {
    const Picture picture = makeRayPicture(40, 4.0);
    ASSERT_EQ(picture.list->SetSoftAntiAlias(2, state()), RED_OK);
    RED::IMeshShape* sphere = makeSphere({0.0, 0.0, 0.0}, 1.0);
    ASSERT_EQ(sphere->SetMaterial(
                  makeRealistic(RED::Color::BLACK, RED::Color::BLACK, 1.0, RED::Color::WHITE, 1.5f), state()),
              RED_OK);
    RED::IMeshShape* left = makeQuad(-20.0, -20.0, 0.0, 20.0, -3.0);
    ASSERT_EQ(left->SetMaterial(makeUnlitMaterial({1.0, 0.0, 0.0}), state()), RED_OK);
    RED::IMeshShape* right = makeQuad(0.0, -20.0, 20.0, 20.0, -3.0);
    ASSERT_EQ(right->SetMaterial(makeUnlitMaterial({0.0, 1.0, 0.0}), state()), RED_OK);
    show(picture, {sphere, left, right});
    const std::vector<unsigned char> rgba = trace(picture);
    const int row = pixelOf(0.0, 4.0, 40);
    const Rgba insideRight = pixel(rgba, picture, pixelOf(0.45, 4.0, 40), row);
    const Rgba insideLeft = pixel(rgba, picture, pixelOf(-0.45, 4.0, 40), row);
    EXPECT_GT(insideRight.r, 150);
    EXPECT_LT(insideRight.g, 40);
    EXPECT_GT(insideLeft.g, 150);
    EXPECT_LT(insideLeft.r, 40);
    const Rgba outsideRight = pixel(rgba, picture, pixelOf(1.6, 4.0, 40), row);
    const Rgba outsideLeft = pixel(rgba, picture, pixelOf(-1.6, 4.0, 40), row);
    EXPECT_EQ(outsideRight.g, 255);
    EXPECT_EQ(outsideRight.r, 0);
    EXPECT_EQ(outsideLeft.r, 255);
    EXPECT_EQ(outsideLeft.g, 0);
}

// An emissive ceiling shows its own colour and, with global illumination, lights a diffuse floor
// by the floor's albedo times its radiance.
TEST_F(RayTrace, EmissiveSurfaceShowsItsColourAndLightsTheFloorThroughGlobalIllumination) {
    for (const bool lookUp : {true, false}) {
        SCOPED_TRACE(lookUp ? "looking up" : "looking down");
        const Picture picture = makeRayPicture(16, 4.0);
        ASSERT_EQ(picture.viewpoint->As<RED::IOptions>()->SetOptionValue(RED::OPTIONS_RAY_GI, true, state()),
                  RED_OK);
        ASSERT_EQ(picture.viewpoint->SetViewingMatrix(
                      lookFrom({0.0, 0.0, 1.0}, {0.0, 0.0, lookUp ? 5.0 : -5.0}), state()),
                  RED_OK);
        RED::IMeshShape* ceiling = makeQuad(-500.0, -500.0, 500.0, 500.0, 2.0);
        ASSERT_EQ(ceiling->SetMaterial(makeUnlitMaterial({0.2, 0.6, 0.9}), state()), RED_OK);
        RED::IMeshShape* floor = makeQuad(-500.0, -500.0, 500.0, 500.0, 0.0);
        ASSERT_EQ(floor->SetMaterial(makeDiffuseMaterial(RED::Color{0.5}), state()), RED_OK);
        show(picture, {ceiling, floor});
        const Rgba p = pixel(trace(picture), picture, 8, 8);
        const double scale = lookUp ? 255.0 : 0.5 * 255.0;
        EXPECT_NEAR(p.r, 0.2 * scale, 2);
        EXPECT_NEAR(p.g, 0.6 * scale, 2);
        EXPECT_NEAR(p.b, 0.9 * scale, 2);
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

// A small bright patch of an environment map lights a diffuse plane as its radiance times the
// cosine-weighted solid angle of the patch says; the patch is found by sampling the map by its
// brightness (drawing by the cosine alone would meet it in a few samples of a hundred).
TEST_F(RayTrace, BrightPatchOfTheEnvironmentLightsAPlaneAsItsSolidAngleSays) {
    constexpr double pi = 3.14159265358979323846;
    constexpr int w = 64;
    constexpr int h = 32;
    std::vector<float> map(std::size_t(w) * h * 3, 0.0f);
    constexpr float patch = 150.0f;
    double irradiance = 0.0; // of a plane facing +Z, divided by pi
    for (int row = 24; row <= 25; ++row) {
        for (int column = 10; column <= 11; ++column) {
            for (int c = 0; c < 3; ++c) {
                map[(std::size_t(row) * w + column) * 3 + c] = patch;
            }
            // The integral of cos over the pixel: azimuth span times [sin^2 / 2] over its zenith span.
            const double top = pi * (1.0 - double(row + 1) / h);
            const double bottom = pi * (1.0 - double(row) / h);
            irradiance += patch * (2.0 * pi / w) *
                          (std::pow(std::sin(bottom), 2) - std::pow(std::sin(top), 2)) / 2.0 / pi;
        }
    }
    const double albedo = 0.5;
    const Picture picture = makeRayPicture(16, 10.0);
    ASSERT_EQ(picture.list->SetSoftAntiAlias(4, state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->As<RED::IOptions>()->SetOptionValue(RED::OPTIONS_RAY_LIGHTS_SAMPLING_RATE, 8,
                                                                     state()),
              RED_OK);
    RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
    ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{albedo}), state()), RED_OK);
    show(picture, {plane, makeSky(map, w, h)});
    const std::vector<unsigned char> rgba = trace(picture);
    const double expected = albedo * irradiance * 255.0;
    ASSERT_GT(expected, 60.0);
    ASSERT_LT(expected, 200.0);
    double sum = 0.0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int value = grey(pixel(rgba, picture, x, y));
            EXPECT_NEAR(value, expected, 0.15 * expected) << x << ", " << y;
            sum += value;
        }
    }
    EXPECT_NEAR(sum / 256.0, expected, 0.03 * expected);
}

// Sunlight passes a clear pane whole (as thin glass), a tinted pane by its colour, a cut-out by
// what its opacity leaves, and no light passes an opaque board. The pane hangs outside the view;
// its shadow falls on the left half of the plane.
TEST_F(RayTrace, SunlightPassesGlassAndCutOutsByWhatTheyLetThrough) {
    const RED::Matrix& I = RED::Matrix::IDENTITY;
    const int uv = RED::MCL_TEX0;
    const auto cutOut = [&](double opacity) {
        RED::IMaterial* material = makeMaterial();
        EXPECT_EQ(material->SetupGenericMaterial(
                      true, false, RED::Color::BLACK, nullptr, I, uv, RED::Color::BLACK, nullptr, I, uv,
                      RED::Color{0.8}, nullptr, I, uv, RED::Color::BLACK, nullptr, I, uv, 0.0,
                      RED::Color::BLACK, nullptr, I, uv, 0.0, false, false, nullptr, I, 0.0, false,
                      RED::Color{opacity}, nullptr, I, uv, 0.0, nullptr, I, uv, uv,
                      &RED::LayerSet::ALL_LAYERS, nullptr, &resources(), state()),
                  RED_OK);
        return material;
    };
    struct Case {
        const char* name;
        RED::IMaterial* pane;
        RED::Color passing;
    } cases[] = {
        {"opaque board", makeDiffuseMaterial(RED::Color{0.8}), RED::Color::BLACK},
        {"clear glass", makeRealistic(RED::Color::BLACK, RED::Color::BLACK, 1.0, RED::Color::WHITE, 1.5f),
         RED::Color::WHITE},
        {"tinted glass",
         makeRealistic(RED::Color::BLACK, RED::Color::BLACK, 1.0, RED::Color{1.0, 0.5, 0.25}, 1.5f),
         RED::Color{1.0, 0.5, 0.25}},
        {"cut-out", cutOut(0.3), RED::Color{0.7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = makeRayPicture(32, 3.0);
        RED::IMeshShape* plane = makeQuad(-10.0, -10.0, 10.0, 10.0, 0.0);
        ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.8}), state()), RED_OK);
        RED::IMeshShape* pane = makeQuad(-6.0, -10.0, -3.0, 10.0, 3.0);
        ASSERT_EQ(pane->SetMaterial(c.pane, state()), RED_OK);
        show(picture, {plane, pane, makeSun({1.0, 0.0, -1.0})});
        const std::vector<unsigned char> rgba = trace(picture);
        const Rgba lit = pixel(rgba, picture, pixelOf(1.0, 3.0, 32), 16);
        const Rgba shaded = pixel(rgba, picture, pixelOf(-1.0, 3.0, 32), 16);
        EXPECT_NEAR(lit.r, 0.8 / std::sqrt(2.0) * 255, 3);
        EXPECT_NEAR(shaded.r, lit.r * c.passing.R, 3);
        EXPECT_NEAR(shaded.g, lit.g * c.passing.G, 3);
        EXPECT_NEAR(shaded.b, lit.b * c.passing.B, 3);
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

// Camera rays pass a cut-out by the share its opacity leaves: what lies behind shows through.
TEST_F(RayTrace, CutOutShowsWhatLiesBehindByTheShareItsOpacityLeaves) {
    const Picture picture = makeRayPicture(16, 2.0);
    ASSERT_EQ(picture.list->SetSoftAntiAlias(8, state()), RED_OK);
    const RED::Matrix& I = RED::Matrix::IDENTITY;
    const int uv = RED::MCL_TEX0;
    RED::IMaterial* sheet = makeMaterial();
    ASSERT_EQ(sheet->SetupGenericMaterial(true, false, RED::Color{1.0, 0.0, 0.0}, nullptr, I, uv,
                                          RED::Color::BLACK, nullptr, I, uv, RED::Color::BLACK, nullptr, I,
                                          uv, RED::Color::BLACK, nullptr, I, uv, 0.0, RED::Color::BLACK,
                                          nullptr, I, uv, 0.0, false, false, nullptr, I, 0.0, false,
                                          RED::Color{0.25}, nullptr, I, uv, 0.0, nullptr, I, uv, uv,
                                          &RED::LayerSet::ALL_LAYERS, nullptr, &resources(), state()),
              RED_OK);
    RED::IMeshShape* front = makeQuad(-5.0, -5.0, 5.0, 5.0, 1.0);
    ASSERT_EQ(front->SetMaterial(sheet, state()), RED_OK);
    RED::IMeshShape* back = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
    ASSERT_EQ(back->SetMaterial(makeUnlitMaterial({0.0, 1.0, 0.0}), state()), RED_OK);
    show(picture, {front, back});
    const std::vector<unsigned char> rgba = trace(picture);
    double red = 0.0;
    double green = 0.0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            red += pixel(rgba, picture, x, y).r / (256.0 * 255.0);
            green += pixel(rgba, picture, x, y).g / (256.0 * 255.0);
        }
    }
    EXPECT_NEAR(red, 0.25, 0.02);
    EXPECT_NEAR(green, 0.75, 0.02);
}

// A bump texture rising along u tilts the plane's normal towards -u: under a low sun from +u the
// plane darkens; falling along u, it brightens; by the slope per texel as the real-time renderer
// reads it.
TEST_F(RayTrace, BumpTextureTiltsTheNormalByItsSlope) {
    constexpr double pi = 3.14159265358979323846;
    constexpr int texels = 16;
    struct Case {
        const char* name;
        int slope; // of the height along u: +1, -1, or 0 for no bump texture
    } cases[] = {{"flat", 0}, {"rising", 1}, {"falling", -1}};
    const double elevation = 30.0 * pi / 180.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = makeRayPicture(16, 2.0);
        RED::IImage2D* bumps = nullptr;
        if (c.slope != 0) {
            std::vector<unsigned char> ramp;
            for (int i = 0; i < texels; ++i) {
                const int value = c.slope > 0 ? i * 17 : 255 - i * 17;
                ramp.insert(ramp.end(), {(unsigned char)value, (unsigned char)value, (unsigned char)value});
            }
            bumps = makeImage();
            ASSERT_EQ(bumps->SetLocalPixels(ramp.data(), RED::FMT_RGB, texels, 1, state()), RED_OK);
        }
        RED::IMaterial* material = makeMaterial();
        const RED::Matrix& I = RED::Matrix::IDENTITY;
        const int uv = RED::MCL_TEX0;
        ASSERT_EQ(material->SetupRealisticMaterial(
                      true, false, RED::Color{0.8}, nullptr, I, uv, RED::Color::BLACK, nullptr, I, uv,
                      RED::Color::BLACK, 0.0, false, false, nullptr, I, RED::Color::BLACK, nullptr, I, uv,
                      0.0, nullptr, I, uv, 1.0f, nullptr, I, uv, RED::Color::WHITE, 1.0, false, false,
                      RED::Color::BLACK, nullptr, I, uv, 0.0, nullptr, I, uv, bumps, I, uv, uv, 0.0, 0.0,
                      nullptr, I, uv, nullptr, &RED::LayerSet::ALL_LAYERS, &resources(), state()),
                  RED_OK);
        RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
        ASSERT_EQ(plane->SetMaterial(material, state()), RED_OK);
        show(picture, {plane, makeSun({-std::cos(elevation), 0.0, -std::sin(elevation)})});
        const Rgba p = pixel(trace(picture), picture, 8, 8);
        // Height steps of 1/15 per texel tilt the normal by atan(2 / 15).
        const double tilt = c.slope * std::atan(2.0 / 15.0);
        EXPECT_NEAR(p.r, 0.8 * std::sin(elevation - tilt) * 255, 3);
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

// The sampling rate of the lights spends that many sky samples on each camera sample's surface:
// the frame statistics count one camera ray and that many shadow rays per sample.
TEST_F(RayTrace, LightsSamplingRateSetsTheSkySamplesOfEachSurfaceSeen) {
    for (const int rate : {1, 5}) {
        SCOPED_TRACE(rate);
        const Picture picture = makeRayPicture(32, 4.0);
        ASSERT_EQ(picture.list->SetSoftAntiAlias(2, state()), RED_OK);
        ASSERT_EQ(picture.viewpoint->As<RED::IOptions>()->SetOptionValue(
                      RED::OPTIONS_RAY_LIGHTS_SAMPLING_RATE, rate, state()),
                  RED_OK);
        RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
        ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.5}), state()), RED_OK);
        show(picture, {plane, makeSky(std::vector<float>(8 * 4 * 3, 1.0f), 8, 4)});
        const std::vector<unsigned char> rgba = trace(picture);
        EXPECT_NEAR(grey(pixel(rgba, picture, 16, 16)), 0.5 * 255, 1);
        const RED::ViewpointStatistics& statistics =
            window().GetFrameStatistics().renderLists.back().viewpoints.front();
        EXPECT_EQ(statistics.tracedRays, 32LL * 32 * 4 * (1 + rate));
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

// A mesh whose vertices change between two pictures is traced where it now is, also when its
// scene was kept from the last call; a mesh taken out of the view is gone from the next picture.
TEST_F(RayTrace, EditedAndRemovedMeshesAreTracedAsTheyNowAre) {
    const Picture picture = makeRayPicture(16, 4.0);
    RED::IMeshShape* quad = makeQuad(-2.0, -2.0, 0.0, 2.0, 0.0);
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial(RED::Color::WHITE), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(quad, state()), RED_OK);
    std::vector<unsigned char> rgba = trace(picture);
    EXPECT_EQ(pixel(rgba, picture, 4, 8).r, 255);
    EXPECT_EQ(pixel(rgba, picture, 12, 8).r, 0);

    const float moved[] = {0, -2, 0, 2, -2, 0, 2, 2, 0, 0, 2, 0};
    ASSERT_EQ(quad->SetArray(RED::MCL_VERTEX, moved, 4, 3, RED::MFT_FLOAT, state()), RED_OK);
    ASSERT_EQ(window().StopFrameTracing(1), RED_OK);
    rgba = trace(picture);
    EXPECT_EQ(pixel(rgba, picture, 4, 8).r, 0);
    EXPECT_EQ(pixel(rgba, picture, 12, 8).r, 255);

    ASSERT_EQ(picture.viewpoint->RemoveShape(quad, state()), RED_OK);
    ASSERT_EQ(window().StopFrameTracing(1), RED_OK);
    rgba = trace(picture);
    EXPECT_EQ(pixel(rgba, picture, 12, 8).r, 0);
}

// Under a glass roof the sky lights a diffuse floor once: its samples' shadow rays pass the glass,
// and the indirect paths that leave through the glass do not count the sky again.
TEST_F(RayTrace, SkySeenThroughGlassIsCountedOnceWithGlobalIllumination) {
    const Picture picture = makeRayPicture(16, 4.0);
    auto* options = picture.viewpoint->As<RED::IOptions>();
    ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI, true, state()), RED_OK);
    ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_LIGHTS_SAMPLING_RATE, 4, state()), RED_OK);
    ASSERT_EQ(picture.list->SetSoftAntiAlias(4, state()), RED_OK);
    RED::IMeshShape* floor = makeQuad(-500.0, -500.0, 500.0, 500.0, 0.0);
    ASSERT_EQ(floor->SetMaterial(makeDiffuseMaterial(RED::Color{0.5}), state()), RED_OK);
    RED::IMeshShape* roof = makeBox({-500.0, -500.0, 2.0}, {500.0, 500.0, 2.1});
    ASSERT_EQ(roof->SetMaterial(
                  makeRealistic(RED::Color::BLACK, RED::Color::BLACK, 1.0, RED::Color::WHITE, 1.0f), state()),
              RED_OK);
    show(picture, {floor, roof, makeSky(std::vector<float>(8 * 4 * 3, 1.0f), 8, 4)});
    const std::vector<unsigned char> rgba = trace(picture);
    double mean = 0.0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            mean += grey(pixel(rgba, picture, x, y)) / (256.0 * 255.0);
        }
    }
    // A little more than the albedo: what the glass reflects of the floor comes back to it.
    EXPECT_GT(mean, 0.49);
    EXPECT_LT(mean, 0.55);
}

// Clear glass shows a sharp edge behind it; glass of a transmission glossiness between 0 and 1
// blurs it, mixing the two sides near the edge.
TEST_F(RayTrace, TransmissionGlossinessBlursWhatLiesBehindTheGlass) {
    for (const double blur : {0.0, 0.4}) {
        SCOPED_TRACE(blur);
        const Picture picture = makeRayPicture(40, 4.0);
        ASSERT_EQ(picture.list->SetSoftAntiAlias(4, state()), RED_OK);
        ASSERT_EQ(picture.viewpoint->As<RED::IOptions>()->SetOptionValue(
                      RED::OPTIONS_RAY_GLOSSY_SAMPLING_RATE, 4, state()),
                  RED_OK);
        RED::IMaterial* glass = makeMaterial();
        const RED::Matrix& I = RED::Matrix::IDENTITY;
        const int uv = RED::MCL_TEX0;
        ASSERT_EQ(glass->SetupRealisticMaterial(
                      true, false, RED::Color::BLACK, nullptr, I, uv, RED::Color::BLACK, nullptr, I, uv,
                      RED::Color::BLACK, 0.0, false, false, nullptr, I, RED::Color::WHITE, nullptr, I, uv,
                      blur, nullptr, I, uv, 1.5f, nullptr, I, uv, RED::Color::WHITE, 1.0, false, false,
                      RED::Color{1.0}, nullptr, I, uv, 0.0, nullptr, I, uv, nullptr, I, uv, uv, 0.0, 0.0,
                      nullptr, I, uv, nullptr, &RED::LayerSet::ALL_LAYERS, &resources(), state()),
                  RED_OK);
        RED::IMeshShape* pane = makeBox({-5.0, -5.0, 1.0}, {5.0, 5.0, 1.2});
        ASSERT_EQ(pane->SetMaterial(glass, state()), RED_OK);
        RED::IMeshShape* left = makeQuad(-5.0, -5.0, 0.0, 5.0, 0.0);
        ASSERT_EQ(left->SetMaterial(makeUnlitMaterial({1.0, 0.0, 0.0}), state()), RED_OK);
        RED::IMeshShape* right = makeQuad(0.0, -5.0, 5.0, 5.0, 0.0);
        ASSERT_EQ(right->SetMaterial(makeUnlitMaterial({0.0, 1.0, 0.0}), state()), RED_OK);
        show(picture, {pane, left, right});
        const std::vector<unsigned char> rgba = trace(picture);
        const Rgba nearTheEdge = pixel(rgba, picture, pixelOf(-0.05, 4.0, 40), 20);
        EXPECT_GT(nearTheEdge.r, 100);
        if (blur == 0.0) {
            EXPECT_EQ(nearTheEdge.g, 0);
        } else {
            EXPECT_GT(nearTheEdge.g, 20);
        }
        ASSERT_EQ(window().DeleteVRL(picture.list, state()), RED_OK);
    }
}

struct Recorded {
    std::vector<std::pair<int, float>> steps;
};

void record(const RED::FrameStatistics& statistics, void* data) {
    auto* recorded = static_cast<Recorded*>(data);
    for (const RED::VRLStatistics& list : statistics.renderLists) {
        for (const RED::ViewpointStatistics& viewpoint : list.viewpoints) {
            if (viewpoint.GetRenderingStep() != 0) {
                recorded->steps.emplace_back(viewpoint.GetRenderingStep(), viewpoint.GetRenderingProgress());
            }
        }
    }
}

TEST_F(RayTrace, ProgressRisesThroughBothStepsToCompletionAndTheResultIsDeterministic) {
    const Picture picture = makeRayPicture(48, 10.0);
    ASSERT_EQ(picture.list->SetSoftAntiAlias(3, state()), RED_OK);
    RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
    ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color{0.8}), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(plane, state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(makeBox({-0.5, -0.5, 0.0}, {0.5, 0.5, 1.0}), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(makePointLight({-2.0, 1.0, 3.0}, RED::ATN_LINEAR), state()),
              RED_OK);

    Recorded recorded;
    ASSERT_EQ(window().SetFrameStatisticsCallback(&record, &recorded), RED_OK);
    // A zero budget still advances by one tile per call: 9 samples x 9 tiles.
    int calls = 0;
    const std::vector<unsigned char> slow = trace(picture, 0.0, &calls);
    EXPECT_EQ(calls, 81);
    ASSERT_EQ(recorded.steps.size(), std::size_t(calls));
    EXPECT_EQ(recorded.steps.front().first, 1);
    EXPECT_EQ(recorded.steps.back(), std::make_pair(4, 1.0f));
    for (std::size_t i = 1; i < recorded.steps.size(); ++i) {
        const auto& [step, progress] = recorded.steps[i];
        ASSERT_TRUE(step == 1 || step == 4);
        ASSERT_GE(progress, 0.0f);
        ASSERT_LE(progress, 1.0f);
        ASSERT_TRUE(recorded.steps[i - 1] < recorded.steps[i]) << "call " << i;
    }
    // A finished picture stays finished.
    bool complete = false;
    ASSERT_EQ(window().FrameTracing(complete, nullptr, 0.0), RED_OK);
    EXPECT_TRUE(complete);

    // Cancelling drops the picture: it is traced again, in one call with a large budget, to the
    // same bytes.
    ASSERT_EQ(window().StopFrameTracing(1), RED_OK);
    recorded.steps.clear();
    const std::vector<unsigned char> fast = trace(picture, 1e6, &calls);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fast, slow);
    ASSERT_EQ(window().SetFrameStatisticsCallback(nullptr, nullptr), RED_OK);
}

TEST_F(RayTrace, StoppingKeepsThePictureAndCancellingRestartsIt) {
    const Picture picture = makeRayPicture(32, 10.0);
    ASSERT_EQ(picture.list->SetSoftAntiAlias(2, state()), RED_OK);
    RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
    ASSERT_EQ(picture.viewpoint->AddShape(plane, state()), RED_OK);
    RED::FrameStatistics statistics;
    bool complete = false;
    ASSERT_EQ(window().FrameTracing(complete, &statistics, 0.0), RED_OK);
    ASSERT_FALSE(complete);
    ASSERT_EQ(window().StopFrameTracing(1), RED_OK);
    ASSERT_EQ(window().FrameTracing(complete, &statistics, 0.0), RED_OK);
    EXPECT_FALSE(complete);
    const RED::ViewpointStatistics& restarted = statistics.renderLists.back().viewpoints.front();
    EXPECT_EQ(restarted.GetRenderingStep(), 1);
    EXPECT_FLOAT_EQ(restarted.GetRenderingProgress(),
                    1.0f / 8.0f); // one tile of the first half: 2 x 2 tiles x 4 samples / 2
    ASSERT_EQ(window().StopFrameTracing(0), RED_OK);
    ASSERT_EQ(window().FrameTracing(complete, &statistics, 0.0), RED_OK);
    EXPECT_TRUE(complete);
    EXPECT_EQ(window().StopFrameTracing(2), RED_BAD_PARAM);
}

// A plain diffuse ground seen from straight above under the sky and its sun, traced with the
// options of the program's stills: its light changes smoothly from the point under the camera
// outwards. Each ring of pixels one pixel wide around that point is averaged (the tracer's grain
// falls away), and the rings' means are compared with a smooth fit of them: a faint pattern of
// rings stands out of that fit. A site lying on the program's ground (its scene's backdrop, in
// the same plane) looks exactly as the site alone: where the tracer met either surface, the
// ground's brown came through as a brighter, olive grass and rings twice as strong.
TEST_F(RayTrace, PlainGroundSeenFromAboveShowsNoRingsAroundThePointBelowTheCamera) {
    struct Ground {
        const char* name;
        double half; // half of its side, in metres
        bool tilted; // normals leaning away from its centre, as the program's infinite ground's
        bool site;   // an 80 m green site lying on it at the same height
    };
    const Ground grounds[] = {{"a site on the program's ground", 2500.0, true, true},
                              {"the program's 5 km ground", 2500.0, true, false},
                              {"an 80 m site", 40.0, false, false}};
    std::vector<double> means;
    for (const Ground& ground : grounds) {
        SCOPED_TRACE(ground.name);
        constexpr int kSize = 160;
        const Picture picture = makePicture(kSize, kSize, RED::Color::BLACK);
        auto* options = picture.viewpoint->As<RED::IOptions>();
        for (const auto& [option, value] : {std::pair{RED::OPTIONS_RAY_PRIMARY, 1}, {RED::OPTIONS_RAY_SHADOWS, 17},
                                            {RED::OPTIONS_RAY_REFLECTIONS, 6},
                                            {RED::OPTIONS_RAY_ENABLE_GLOSSY_EFFECTS, 1}}) {
            ASSERT_EQ(options->SetOptionValue(option, value, state()), RED_OK);
        }
        traceBounces(picture);
        ASSERT_EQ(picture.list->SetSoftAntiAlias(2, state()), RED_OK);
        // 12 m above the ground, seeing about 14 m of it.
        ASSERT_EQ(picture.viewpoint->SetViewingMatrix(RED::Matrix::Translation({0.3, -0.2, 12.0}), state()),
                  RED_OK);
        ASSERT_EQ(picture.viewpoint->SetFrustumPerspective(0.52, 1.0, state()), RED_OK);
        RED::IMeshShape* plane = nullptr;
        {
            const float h = float(ground.half);
            const std::vector<float> positions = {-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0};
            std::vector<float> normals;
            for (int corner = 0; corner < 4; ++corner) {
                double n[3] = {0.0, 0.0, 1.0};
                if (ground.tilted) {
                    const double length = std::sqrt(2.0) * ground.half;
                    n[0] += 0.15 * positions[std::size_t(corner) * 3] / length;
                    n[1] += 0.15 * positions[std::size_t(corner) * 3 + 1] / length;
                }
                const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                normals.insert(normals.end(), {float(n[0] / length), float(n[1] / length), float(n[2] / length)});
            }
            plane = makeMesh(positions, normals, {0, 1, 2, 0, 2, 3});
        }
        ASSERT_EQ(plane->SetMaterial(makeRealistic(RED::Color{0.07, 0.2, 0.05}, RED::Color::BLACK, 0.0,
                                                   RED::Color::BLACK, 1.0f),
                                     state()),
                  RED_OK);
        RED::ISkyLightShape* sky = makePhysicalSky({0.5, -0.6, 0.62}, 1.8, 256);
        // The program's ground is its scene's backdrop.
        RED::ITransformShape* node = makeTransform();
        ASSERT_EQ(node->AddChild(plane, RED_SHP_DAG_UPDATE, state()), RED_OK);
        if (ground.tilted) {
            ASSERT_EQ(node->SetBackdrop(true), RED_OK);
        }
        show(picture, {node, sky, sky->GetSunLight()});
        if (ground.site) {
            RED::IMeshShape* site = makeQuad(-40.0, -40.0, 40.0, 40.0, 0.0);
            ASSERT_EQ(site->SetMaterial(makeRealistic(RED::Color{0.07, 0.2, 0.05}, RED::Color::BLACK, 0.0,
                                                      RED::Color::BLACK, 1.0f),
                                        state()),
                      RED_OK);
            ASSERT_EQ(plane->SetMaterial(makeRealistic(RED::Color{0.22, 0.13, 0.07}, RED::Color::BLACK, 0.0,
                                                       RED::Color::BLACK, 1.0f),
                                         state()),
                      RED_OK);
            show(picture, {site});
        }
        const std::vector<double> grey = traceGrey(picture);
        // The point under the camera, and the mean of each ring of pixels around it.
        const double cx = 0.5 * kSize;
        const double cy = 0.5 * kSize;
        constexpr int kRings = kSize / 2 - 4;
        std::vector<double> sum(kRings, 0.0);
        std::vector<int> count(kRings, 0);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const int ring = int(std::hypot(x + 0.5 - cx, y + 0.5 - cy));
                if (ring < kRings) {
                    sum[std::size_t(ring)] += grey[std::size_t(y) * kSize + x];
                    ++count[std::size_t(ring)];
                }
            }
        }
        // From the fourth ring out (the inner ones hold few pixels), each ring's mean against the
        // mean of the seven rings around it.
        double largest = 0.0;
        double overall = 0.0;
        for (int ring = 6; ring + 3 < kRings; ++ring) {
            double around = 0.0;
            for (int k = ring - 3; k <= ring + 3; ++k) {
                around += sum[std::size_t(k)] / count[std::size_t(k)];
            }
            const double mean = sum[std::size_t(ring)] / count[std::size_t(ring)];
            largest = std::max(largest, std::abs(mean - around / 7.0));
            overall += mean / (kRings - 9);
        }
        std::cout << ground.name << ": ground " << overall << ", rings stray by up to " << largest << '\n';
        EXPECT_GT(overall, 20.0) << "the ground is lit";
        EXPECT_LT(largest, 0.25) << "the rings around the point below the camera";
        means.push_back(overall);
    }
    ASSERT_EQ(means.size(), 3U);
    EXPECT_NEAR(means[0], means[2], 0.2) << "the site on the program's ground against the site alone";
}

} // namespace
} // namespace kittest
