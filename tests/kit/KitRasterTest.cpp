// The real-time renderer: what a render list draws into its bound image.
#include "support/KitFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kittest {
namespace {

using Raster = KitFixture;

constexpr int toByte(double value) {
    return int(value * 255.0 + 0.5);
}

// A camera above the origin looking down -Z with +Y up, seeing sizeX x sizeY of the plane z = 0.
void lookDown(RED::IViewpoint* viewpoint, double sizeX, double sizeY, const RED::State& state) {
    ASSERT_EQ(viewpoint->SetViewingMatrix(RED::Matrix::Translation({0.0, 0.0, 10.0}), state), RED_OK);
    ASSERT_EQ(viewpoint->SetFrustumParallel(sizeX, sizeY, state), RED_OK);
    ASSERT_EQ(viewpoint->SetNearFar(0.0, 100.0, state), RED_OK);
}

int luminance(const Rgba& p) {
    return (p.r + p.g + p.b) / 3;
}

TEST_F(Raster, ClearColourFillsAnEmptyListExactly) {
    const Picture picture = makePicture(32, 24, RED::Color{0.2, 0.4, 0.6, 1.0});
    const std::vector<unsigned char> rgba = draw(picture);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgba p = pixel(rgba, picture, x, y);
            ASSERT_EQ(p.r, toByte(0.2)) << x << "," << y;
            ASSERT_EQ(p.g, toByte(0.4)) << x << "," << y;
            ASSERT_EQ(p.b, toByte(0.6)) << x << "," << y;
            ASSERT_EQ(p.a, 255) << x << "," << y;
        }
    }
}

TEST_F(Raster, RedUnlitQuadCoversExactlyItsPixels) {
    const Picture picture = makePicture(64, 64, RED::Color::BLACK);
    lookDown(picture.viewpoint, 4.0, 4.0, state());
    RED::IMeshShape* quad = makeQuad(-1.0, -1.0, 1.0, 1.0, 0.0);
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial({1.0, 0.0, 0.0}), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(quad, state()), RED_OK);
    const std::vector<unsigned char> rgba = draw(picture);
    // 4 units over 64 pixels: the quad covers pixels 16 to 47 on both axes.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            const Rgba p = pixel(rgba, picture, x, y);
            ASSERT_EQ(p.r, inside ? 255 : 0) << x << "," << y;
            ASSERT_EQ(p.g, 0) << x << "," << y;
            ASSERT_EQ(p.b, 0) << x << "," << y;
        }
    }
}

// The auxiliary views show layers 4, 8 and 16; hidden instances carry layer 2.
TEST_F(Raster, ShapesOutsideTheViewpointsLayersAreNotDrawn) {
    RED::LayerSet scene;
    scene.AddLayer(sceneLayer);
    RED::LayerSet hidden;
    hidden.AddLayer(hiddenLayer);
    RED::LayerSet aux;
    for (unsigned int layer : {sceneLayer, gizmoLayer, 16u}) {
        aux.AddLayer(layer);
    }
    struct Case {
        const char* what;
        const RED::LayerSet* instance; // layers of the transform above the quad (null: all)
        const RED::LayerSet* leaf;     // layers of the quad itself (null: all)
        bool drawn;
    } cases[] = {{"scene instance", &scene, nullptr, true},
                 {"hidden instance", &hidden, nullptr, false},
                 {"hidden leaf under a scene instance", &scene, &hidden, false},
                 {"no layers given", nullptr, nullptr, true}};
    for (const Case& c : cases) {
        const Picture picture = makePicture(16, 16, RED::Color::BLACK);
        lookDown(picture.viewpoint, 4.0, 4.0, state());
        ASSERT_EQ(picture.viewpoint->ApplyLayerSet(aux, state()), RED_OK);
        RED::ITransformShape* instance = makeTransform();
        RED::IMeshShape* quad = makeQuad(-1.0, -1.0, 1.0, 1.0, 0.0);
        ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial({1.0, 0.0, 0.0}), state()), RED_OK);
        ASSERT_EQ(instance->AddChild(quad, RED_SHP_DAG_UPDATE, state()), RED_OK);
        ASSERT_EQ(instance->ApplyLayerSet(c.instance, state()), RED_OK);
        ASSERT_EQ(quad->ApplyLayerSet(c.leaf, state()), RED_OK);
        ASSERT_EQ(picture.viewpoint->AddShape(instance, state()), RED_OK);
        const std::vector<unsigned char> rgba = draw(picture);
        EXPECT_EQ(pixel(rgba, picture, 8, 8).r, c.drawn ? 255 : 0) << c.what;
        ASSERT_EQ(RED::Factory::DeleteInstance(picture.list, state()), RED_OK);
    }
}

// Parallel sizes are full extents: a 2.5 x 2.5 square in a 10 x 5 view of 100 x 50 pixels covers
// 25 x 25 pixels, one eighth of the picture.
TEST_F(Raster, ParallelViewOfKnownSizeCoversTheExpectedFraction) {
    const Picture picture = makePicture(100, 50, RED::Color::BLACK);
    lookDown(picture.viewpoint, 10.0, 5.0, state());
    RED::IMeshShape* quad = makeQuad(0.0, 0.0, 2.5, 2.5, 0.0);
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial({0.0, 1.0, 0.0}), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(quad, state()), RED_OK);
    const std::vector<unsigned char> rgba = draw(picture);
    int covered = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            covered += pixel(rgba, picture, x, y).g == 255 ? 1 : 0;
        }
    }
    EXPECT_EQ(covered, 625);
    EXPECT_EQ(pixel(rgba, picture, 51, 26).g, 255); // just right of and above the centre
    EXPECT_EQ(pixel(rgba, picture, 48, 26).g, 0);
}

// A point light of intensity 2 at height 2 with the physical fall-off gives a white diffuse plane
// an irradiance of 2 / 2^2 = 0.5 below it, and much less at its far corners.
TEST_F(Raster, LitPlaneIsBrighterUnderAPointLightThanAtItsCorners) {
    const Picture picture = makePicture(64, 64, RED::Color::BLACK);
    lookDown(picture.viewpoint, 10.0, 10.0, state());
    RED::IMeshShape* plane = makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0);
    ASSERT_EQ(plane->SetMaterial(makeDiffuseMaterial(RED::Color::WHITE), state()), RED_OK);
    auto* light = make<RED::ILightShape>(RED::CID_LightShape);
    const float intensity = 2.0f;
    ASSERT_EQ(light->SetPointLight(RED::ATN_PHYSICAL, &intensity, {0.0, 0.0, 2.0}, RED::Color::WHITE,
                                   RED::Color::WHITE, state()),
              RED_OK);
    RED::ITransformShape* root = makeTransform();
    ASSERT_EQ(root->AddChild(plane, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(root->AddChild(light, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
    const std::vector<unsigned char> rgba = draw(picture);
    const Rgba centre = pixel(rgba, picture, 32, 32);
    EXPECT_NEAR(centre.r, toByte(0.5), 3);
    for (const auto& [x, y] : {std::pair{1, 1}, {62, 1}, {1, 62}, {62, 62}}) {
        const Rgba corner = pixel(rgba, picture, x, y);
        EXPECT_LT(luminance(corner) + 60, luminance(centre)) << x << "," << y;
        EXPECT_GT(luminance(corner), 0) << x << "," << y;
    }
}

enum class LightKind { Point, Spot, Sun };

// A 1 x 1 x 1 box on a white plane, lit from (3, 0, 4): its shadow falls towards -X. The pixel at
// (-1, 0) of the plane is in the shadow; the one at (1.5, 2.5) is lit either way.
class Shadows : public KitFixture, public ::testing::WithParamInterface<LightKind> {
protected:
    std::pair<Rgba, Rgba> render(bool shadowMaps) {
        const Picture picture = makePicture(80, 80, RED::Color::BLACK);
        lookDown(picture.viewpoint, 8.0, 8.0, state());
        RED::IMaterial* white = makeDiffuseMaterial(RED::Color::WHITE);
        RED::IMeshShape* plane = makeQuad(-4.0, -4.0, 4.0, 4.0, 0.0);
        RED::IMeshShape* box = makeBox({-0.5, -0.5, 0.0}, {0.5, 0.5, 1.0});
        auto* light = make<RED::ILightShape>(RED::CID_LightShape);
        const RED::Vector3 position{3.0, 0.0, 4.0};
        const float intensity = 25.0f;
        switch (GetParam()) {
        case LightKind::Point:
            EXPECT_EQ(light->SetPointLight(RED::ATN_PHYSICAL, &intensity, position, RED::Color::WHITE,
                                           RED::Color::WHITE, state()),
                      RED_OK);
            break;
        case LightKind::Spot:
            EXPECT_EQ(light->SetPointLight(RED::ATN_PHYSICAL, &intensity, position, RED::Color::WHITE,
                                           RED::Color::WHITE, state()),
                      RED_OK);
            EXPECT_EQ(light->SetSpotLight(position, -position, RED::Vector3::YAXIS, 0.8, 0.2, 0.0, state()),
                      RED_OK);
            break;
        case LightKind::Sun:
            EXPECT_EQ(light->SetDirectionalLight(-position, RED::Color::WHITE, RED::Color::WHITE, state()),
                      RED_OK);
            break;
        }
        EXPECT_EQ(light->SetRenderMode(RED::RM_SHADOW_CASTER, 1, state()), RED_OK);
        EXPECT_EQ(light->SetRenderMode(RED::RM_SHADOW_MAP, shadowMaps ? 1 : 0, state()), RED_OK);
        EXPECT_EQ(light->SetShadowBias(0.1, state()), RED_OK);
        RED::ITransformShape* root = makeTransform();
        for (RED::IShape* shape : {static_cast<RED::IShape*>(plane), static_cast<RED::IShape*>(box),
                                   static_cast<RED::IShape*>(light)}) {
            EXPECT_EQ(root->AddChild(shape, RED_SHP_DAG_UPDATE, state()), RED_OK);
        }
        EXPECT_EQ(root->SetMaterial(white, state()), RED_OK);
        EXPECT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
        const std::vector<unsigned char> rgba = draw(picture);
        // 10 pixels per unit, origin at pixel (40, 40).
        return {pixel(rgba, picture, 30, 40), pixel(rgba, picture, 55, 65)};
    }
};

TEST_P(Shadows, ABoxCastsAShadow) {
    const auto [shadowed, lit] = render(true);
    const auto [unshadowed, litWithout] = render(false);
    EXPECT_GT(luminance(unshadowed), 40);
    EXPECT_LT(luminance(shadowed) * 2, luminance(unshadowed)) << "the shadowed area must be clearly darker";
    EXPECT_NEAR(luminance(lit), luminance(litWithout), 2) << "light outside the shadow is unchanged";
}

std::string lightName(const ::testing::TestParamInfo<LightKind>& info) {
    switch (info.param) {
    case LightKind::Point:
        return "Point";
    case LightKind::Spot:
        return "Spot";
    default:
        return "Sun";
    }
}

INSTANTIATE_TEST_SUITE_P(Lights, Shadows,
                         ::testing::Values(LightKind::Point, LightKind::Spot, LightKind::Sun), lightName);

// The sun over the document's own ground (5 km wide), at 45 degrees above the horizon from the
// south-east: a 1 m box at the origin casts a shadow 1 m long towards the north-west.
class SunShadows : public KitFixture {
protected:
    static constexpr double groundHalfSide = 2500.0;
    const RED::Vector3 towardsSun{0.5, -0.5, std::sqrt(0.5)};
    // Ground points in the box's shadow, and in the sun.
    const std::vector<RED::Vector3> shadowed{{-0.8, 0.3, 0.0}, {-0.6, 0.8, 0.0}, {-0.9, 0.6, 0.0}};
    const std::vector<RED::Vector3> lit{{2.0, -1.0, 0.0}, {-1.5, -1.5, 0.0}, {1.0, 1.5, 0.0}};

    struct Measure {
        double shadow = 0.0;
        double ground = 0.0;
    };

    // Renders the scene seen from eye (looking at the shadow's side of the box) and measures the
    // mean of the shadowed and the lit ground samples.
    Measure render(const RED::Vector3& eye, double halfAngle, const std::string& name,
                   const std::vector<RED::Vector3>& litPoints) {
        const int size = 128;
        const Picture picture = makePicture(size, size, RED::Color{0.55, 0.7, 0.9, 1.0});
        const RED::Vector3 target{-0.4, 0.4, 0.3};
        aim(picture, eye, target, halfAngle);
        RED::ITransformShape* root = makeTransform();
        RED::IMeshShape* ground = makeQuad(-groundHalfSide, -groundHalfSide, groundHalfSide, groundHalfSide, 0.0);
        RED::IMeshShape* box = makeBox({-0.5, -0.5, 0.0}, {0.5, 0.5, 1.0});
        auto* sun = make<RED::ILightShape>(RED::CID_LightShape);
        EXPECT_EQ(sun->SetDirectionalLight(-towardsSun, RED::Color::WHITE, RED::Color::WHITE, state()), RED_OK);
        EXPECT_EQ(sun->SetRenderMode(RED::RM_SHADOW_CASTER, 1, state()), RED_OK);
        EXPECT_EQ(sun->SetRenderMode(RED::RM_SHADOW_MAP, 1, state()), RED_OK);
        auto* sky = make<RED::ILightShape>(RED::CID_LightShape);
        EXPECT_EQ(sky->SetAmbientLight(RED::Color{0.25}, state()), RED_OK);
        for (RED::IShape* shape : {static_cast<RED::IShape*>(ground), static_cast<RED::IShape*>(box),
                                   static_cast<RED::IShape*>(sun), static_cast<RED::IShape*>(sky)}) {
            EXPECT_EQ(root->AddChild(shape, RED_SHP_DAG_UPDATE, state()), RED_OK);
        }
        EXPECT_EQ(root->SetMaterial(makeDiffuseMaterial(RED::Color{0.6}), state()), RED_OK);
        EXPECT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
        const std::vector<unsigned char> rgba = draw(picture);
        savePicture(picture, name);
        const auto mean = [&](const std::vector<RED::Vector3>& points) {
            double sum = 0.0;
            for (const RED::Vector3& p : points) {
                const auto [x, y] = project(picture, eye, target, halfAngle, p);
                EXPECT_TRUE(x >= 0 && y >= 0 && x < size && y < size) << name << ": point off the picture";
                sum += meanLuminance(rgba, picture, x, y, 1);
            }
            return sum / double(points.size());
        };
        return {mean(shadowed), mean(litPoints)};
    }
};

// From 10 m the shadow is as dark as the sun leaves it; from 200 m (a long lens) a 1 m box still
// casts one, as it does from 5 m.
TEST_F(SunShadows, ABoxOnTheDocumentGroundCastsAShadowNearAndFar) {
    const RED::Vector3 away{-1.0, -1.0, 1.0};
    const RED::Vector3 unit = away * (1.0 / away.GetLength());
    struct Case {
        const char* name;
        double distance;
        double halfAngle;
    } cases[] = {{"sun-shadow-10m", 10.0, 0.5}, {"sun-shadow-5m", 5.0, 0.5}, {"sun-shadow-200m", 200.0, 0.02}};
    for (const Case& c : cases) {
        const Measure m = render(RED::Vector3{-0.4, 0.4, 0.3} + unit * c.distance, c.halfAngle, c.name, lit);
        EXPECT_GT(m.ground, 60.0) << c.name;
        EXPECT_LT(m.shadow, 0.7 * m.ground) << c.name << ": shadow " << m.shadow << ", ground " << m.ground;
        RecordProperty(std::string(c.name) + "_shadow_over_ground", std::to_string(m.shadow / m.ground));
    }
}

// Lit ground shows no self-shadowing streaks: lit samples between the camera and the box, seen
// at a grazing angle and from above, are as bright as sunlit ground is.
TEST_F(SunShadows, LitGroundHasNoAcneAtGrazingViews) {
    const std::vector<RED::Vector3> front{{-2.0, -3.0, 0.0}, {-3.0, -2.0, 0.0}, {-4.0, -4.0, 0.0},
                                          {-1.5, -2.5, 0.0}, {2.0, -2.0, 0.0}};
    const Measure grazing = render({-30.0, -30.0, 1.5}, 0.2, "sun-shadow-grazing", front);
    const Measure steep = render({-6.0, -6.0, 10.0}, 0.6, "sun-shadow-steep", front);
    // 0.6 x (0.25 ambient + cos 45 sun): the lit ground's brightness.
    const double expected = 255.0 * 0.6 * (0.25 + std::sqrt(0.5));
    EXPECT_NEAR(grazing.ground, expected, 3.0);
    EXPECT_NEAR(steep.ground, expected, 3.0);
    EXPECT_LT(steep.shadow, 0.7 * steep.ground);
}

// The maps follow the camera on a fixed grid of texels: moving a parallel view by one pixel
// moves the picture by exactly one pixel, shadow edges included (no crawling).
TEST_F(Raster, SunShadowsDoNotCrawlWhenTheViewMoves) {
    std::vector<std::vector<unsigned char>> pictures;
    for (const double shift : {0.0, 0.1}) {
        const Picture picture = makePicture(80, 80, RED::Color::BLACK);
        ASSERT_EQ(picture.viewpoint->SetViewingMatrix(RED::Matrix::Translation({shift, 0.0, 10.0}), state()),
                  RED_OK);
        ASSERT_EQ(picture.viewpoint->SetFrustumParallel(8.0, 8.0, state()), RED_OK);
        RED::ITransformShape* root = makeTransform();
        RED::IMeshShape* plane = makeQuad(-40.0, -40.0, 40.0, 40.0, 0.0);
        RED::IMeshShape* box = makeBox({-0.5, -0.5, 0.0}, {0.5, 0.5, 1.0});
        auto* sun = make<RED::ILightShape>(RED::CID_LightShape);
        ASSERT_EQ(sun->SetDirectionalLight({-0.55, 0.3, -0.6}, RED::Color::WHITE, RED::Color::WHITE, state()),
                  RED_OK);
        ASSERT_EQ(sun->SetRenderMode(RED::RM_SHADOW_CASTER, 1, state()), RED_OK);
        ASSERT_EQ(sun->SetRenderMode(RED::RM_SHADOW_MAP, 1, state()), RED_OK);
        for (RED::IShape* shape : {static_cast<RED::IShape*>(plane), static_cast<RED::IShape*>(box),
                                   static_cast<RED::IShape*>(sun)}) {
            ASSERT_EQ(root->AddChild(shape, RED_SHP_DAG_UPDATE, state()), RED_OK);
        }
        ASSERT_EQ(root->SetMaterial(makeDiffuseMaterial(RED::Color::WHITE), state()), RED_OK);
        ASSERT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
        pictures.push_back(draw(picture));
        ASSERT_EQ(RED::Factory::DeleteInstance(picture.list, state()), RED_OK);
    }
    const Picture size{nullptr, nullptr, nullptr, 80, 80};
    int differing = 0;
    int shadowPixels = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x + 1 < 80; ++x) {
            const int before = pixel(pictures[0], size, x + 1, y).r;
            const int after = pixel(pictures[1], size, x, y).r;
            differing += std::abs(before - after) > 2 ? 1 : 0;
            shadowPixels += before < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(shadowPixels, 50) << "the box casts a shadow";
    EXPECT_EQ(differing, 0);
}

// Frames whose lights need more shadow layers than the fine maps have room for: a sun and a
// point light, spots, a second point light. The lights added to fill the layers are black, so
// that only the layout of the maps can change the picture.
class CrowdedShadowLayers : public KitFixture {
protected:
    enum class Extra { Sun, Point, Spot, FarPoint };

    // A light with a shadow map at `from`: a sun shining from there, or a point or spot light
    // standing there (a spot aims at the origin).
    RED::ILightShape* addLight(RED::ITransformShape* root, LightKind kind, const RED::Vector3& from,
                               const RED::Color& color) {
        auto* light = make<RED::ILightShape>(RED::CID_LightShape);
        const float intensity = 25.0f;
        if (kind == LightKind::Sun) {
            EXPECT_EQ(light->SetDirectionalLight(-from, color, color, state()), RED_OK);
        } else {
            EXPECT_EQ(light->SetPointLight(RED::ATN_PHYSICAL, &intensity, from, color, color, state()), RED_OK);
        }
        if (kind == LightKind::Spot) {
            EXPECT_EQ(light->SetSpotLight(from, -from, RED::Vector3::YAXIS, 0.8, 0.2, 0.0, state()), RED_OK);
        }
        EXPECT_EQ(light->SetRenderMode(RED::RM_SHADOW_CASTER, 1, state()), RED_OK);
        EXPECT_EQ(light->SetRenderMode(RED::RM_SHADOW_MAP, 1, state()), RED_OK);
        EXPECT_EQ(light->SetShadowBias(0.1, state()), RED_OK);
        EXPECT_EQ(root->AddChild(light, RED_SHP_DAG_UPDATE, state()), RED_OK);
        return light;
    }

    // A 1 m box on a 10 m plane lit by `kind` from `from`, with black lights of the extra kinds
    // around, seen by `aimAt` (or from above when null); the picture read back.
    std::vector<unsigned char> render(LightKind kind, const RED::Vector3& from, const std::vector<Extra>& extras,
                                      const std::function<void(const Picture&)>& aimAt, const std::string& name) {
        const Picture picture = makePicture(size, size, RED::Color::BLACK);
        aimAt(picture);
        RED::ITransformShape* root = makeTransform();
        for (RED::IShape* shape : {static_cast<RED::IShape*>(makeQuad(-5.0, -5.0, 5.0, 5.0, 0.0)),
                                   static_cast<RED::IShape*>(makeBox({-0.5, -0.5, 0.0}, {0.5, 0.5, 1.0}))}) {
            EXPECT_EQ(root->AddChild(shape, RED_SHP_DAG_UPDATE, state()), RED_OK);
        }
        auto* ambient = make<RED::ILightShape>(RED::CID_LightShape);
        EXPECT_EQ(ambient->SetAmbientLight(RED::Color{0.2}, state()), RED_OK);
        EXPECT_EQ(root->AddChild(ambient, RED_SHP_DAG_UPDATE, state()), RED_OK);
        addLight(root, kind, from, RED::Color::WHITE);
        for (const Extra extra : extras) {
            switch (extra) {
            case Extra::Sun:
                addLight(root, LightKind::Sun, {0.5, -0.5, 0.7}, RED::Color::BLACK);
                break;
            case Extra::Point:
                addLight(root, LightKind::Point, {-3.0, 1.0, 3.0}, RED::Color::BLACK);
                break;
            case Extra::Spot:
                addLight(root, LightKind::Spot, {1.0, 3.0, 3.0}, RED::Color::BLACK);
                break;
            case Extra::FarPoint:
                addLight(root, LightKind::Point, {2.0, -3.0, 2.0}, RED::Color::BLACK);
                break;
            }
        }
        EXPECT_EQ(root->SetMaterial(makeDiffuseMaterial(RED::Color{0.8}), state()), RED_OK);
        EXPECT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
        std::vector<unsigned char> rgba = draw(picture);
        savePicture(picture, name);
        EXPECT_EQ(RED::Factory::DeleteInstance(picture.list, state()), RED_OK);
        return rgba;
    }

    static int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int largest = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
        }
        return a.size() == b.size() ? largest : 255;
    }

    static constexpr int size = 128;
};

// Seen close up, the edge of the box's shadow from the sun is drawn exactly as it is when the sun
// is the only light, whatever other lights need shadow layers beside its cascades; and the other
// lights' maps, each in a quarter of a layer then, still cast the box's shadow where they do
// alone and leave the lit ground as it is.
TEST_F(CrowdedShadowLayers, TheSunsShadowStaysFineAndTheOtherLightsStillCastTheirs) {
    const RED::Vector3 eye{-2.6, 2.2, 1.6};
    const RED::Vector3 target{-0.9, 0.7, 0.0};
    const auto closeUp = [&](const Picture& picture) { aim(picture, eye, target, 0.35); };
    const RED::Vector3 towardsSun{0.5, -0.5, 0.7};
    const std::vector<unsigned char> alone = render(LightKind::Sun, towardsSun, {}, closeUp, "crowded-sun-alone");
    const struct {
        const char* name;
        std::vector<Extra> extras;
    } suns[] = {
        {"crowded-sun-and-point", {Extra::Point}},
        {"crowded-sun-point-and-spots", {Extra::Point, Extra::Spot, Extra::Spot}},
    };
    for (const auto& c : suns) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> crowded = render(LightKind::Sun, towardsSun, c.extras, closeUp, c.name);
        EXPECT_LE(largestDifference(alone, crowded), 2);
    }

    // The plane from above, 10 pixels a metre: lit from (3, 0, 4) the box's shadow covers the
    // ground at (-1, 0); the ground at (1.5, 2.5) is lit. A black sun takes its four layers.
    const auto fromAbove = [&](const Picture& picture) { lookDown(picture.viewpoint, 12.8, 12.8, state()); };
    const RED::Vector3 light{3.0, 0.0, 4.0};
    const auto at = [](const std::vector<unsigned char>& rgba, double x, double y) {
        const Picture frame{nullptr, nullptr, nullptr, size, size};
        return luminance(pixel(rgba, frame, int(size / 2 + x * 10.0), int(size / 2 + y * 10.0)));
    };
    const struct {
        const char* name;
        LightKind kind;
        std::vector<Extra> extras;
    } others[] = {
        {"crowded-point-beside-a-sun", LightKind::Point, {Extra::Sun}},
        {"crowded-spot-beside-a-sun-and-a-point", LightKind::Spot, {Extra::Sun, Extra::Point}},
        // More than the layers hold even in quarters: every map falls back to 1024 x 1024.
        {"crowded-point-beside-a-sun-a-point-and-a-spot", LightKind::Point,
         {Extra::Sun, Extra::FarPoint, Extra::Spot}},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> single =
            render(c.kind, light, {}, fromAbove, std::string(c.name) + "-alone");
        const std::vector<unsigned char> crowded = render(c.kind, light, c.extras, fromAbove, c.name);
        EXPECT_GT(at(single, 1.5, 2.5), 2 * at(single, -1.0, 0.0)) << "the box's shadow alone";
        EXPECT_NEAR(at(crowded, -1.0, 0.0), at(single, -1.0, 0.0), 4) << "in the box's shadow";
        EXPECT_NEAR(at(crowded, 1.5, 2.5), at(single, 1.5, 2.5), 2) << "on the lit ground";
    }
}

// Image-based light: a sky light's environment is reflected by specular surfaces (blurred by
// their roughness, stronger at grazing angles) and lights diffuse ones from every side.
class ImageBasedLight : public KitFixture {
protected:
    static constexpr int size = 96;
    const RED::Vector3 eye{0.0, -5.0, 0.0};
    static constexpr double halfAngle = 0.3;

    // A sky of blue above the horizon and brown ground below, as a spherical float map.
    RED::ILightShape* makeSky() {
        constexpr int width = 64, height = 32;
        std::vector<float> texels;
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                const bool above = j >= height / 2;
                texels.insert(texels.end(), above ? std::initializer_list<float>{0.2f, 0.4f, 0.9f}
                                                  : std::initializer_list<float>{0.45f, 0.25f, 0.08f});
            }
        }
        RED::IImage2D* image = makeImage();
        EXPECT_EQ(image->SetLocalPixels(texels.data(), RED::FMT_FLOAT_RGB, width, height, state()), RED_OK);
        auto* sky = make<RED::ILightShape>(RED::CID_LightShape);
        EXPECT_EQ(sky->As<RED::ISkyLightShape>()->SetSkyTexture(image, true, RED::Vector3::XAXIS,
                                                                 RED::Vector3::ZAXIS, state()),
                  RED_OK);
        return sky;
    }

    // A unit sphere at the origin of the material, seen from the south, under the light.
    std::vector<unsigned char> renderSphere(RED::IMaterial* material, RED::ILightShape* light,
                                            const std::string& name) {
        const Picture picture = makePicture(size, size, RED::Color::BLACK);
        aim(picture, eye, RED::Vector3::ZERO, halfAngle);
        RED::ITransformShape* root = makeTransform();
        RED::IMeshShape* sphere = makeSphere(RED::Vector3::ZERO, 1.0, 48);
        EXPECT_EQ(sphere->SetMaterial(material, state()), RED_OK);
        EXPECT_EQ(root->AddChild(sphere, RED_SHP_DAG_UPDATE, state()), RED_OK);
        EXPECT_EQ(root->AddChild(light, RED_SHP_DAG_UPDATE, state()), RED_OK);
        EXPECT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
        std::vector<unsigned char> rgba = draw(picture);
        savePicture(picture, name);
        EXPECT_EQ(RED::Factory::DeleteInstance(picture.list, state()), RED_OK);
        return rgba;
    }

    // Pixel rows of the sphere: its centre and its radius in pixels.
    [[nodiscard]] static int radiusPixels() { return int(size / 2 * (1.0 / 5.0) / std::tan(halfAngle)); }
};

// A mirror sphere shows the sky above its middle and the ground below: the horizon runs across it.
TEST_F(ImageBasedLight, AMirrorSphereShowsTheSkyAndTheHorizon) {
    RED::IMaterial* mirror = makeRealisticMaterial(RED::Color::BLACK, RED::Color::WHITE, 1.0, RED::Color::BLACK, 1.0f);
    const std::vector<unsigned char> rgba = renderSphere(mirror, makeSky(), "ibl-mirror-sphere");
    const Picture size96{nullptr, nullptr, nullptr, size, size};
    const int c = size / 2, r = radiusPixels();
    const Rgba upper = pixel(rgba, size96, c, c + r / 2);
    const Rgba lower = pixel(rgba, size96, c, c - r / 2);
    EXPECT_GT(meanLuminance(rgba, size96, c, c, r / 2), 40.0) << "the mirror is not black";
    EXPECT_GT(upper.b, upper.r + 60) << "sky above the horizon";
    EXPECT_GT(lower.r, lower.b + 40) << "ground below it";
    EXPECT_NEAR(upper.b, toByte(0.9), 12);
}

// The rougher the surface, the blurrier the horizon it reflects.
TEST_F(ImageBasedLight, ReflectionsBlurWithRoughness) {
    const Picture size96{nullptr, nullptr, nullptr, size, size};
    const int c = size / 2;
    std::vector<int> steps;
    for (const double glossiness : {1.0, 0.3}) {
        RED::IMaterial* metal =
            makeRealisticMaterial(RED::Color::BLACK, RED::Color::WHITE, glossiness, RED::Color::BLACK, 1.0f);
        const std::vector<unsigned char> rgba =
            renderSphere(metal, makeSky(), "ibl-gloss-" + std::to_string(int(glossiness * 10)));
        // The blue channel's rise over three rows across the horizon.
        steps.push_back(pixel(rgba, size96, c, c + 1).b - pixel(rgba, size96, c, c - 1).b);
    }
    EXPECT_GT(steps[0], 80) << "a sharp horizon in the mirror";
    EXPECT_LT(steps[1], steps[0] / 2) << "a soft one on the rough metal";
    EXPECT_GT(steps[1], 0);
}

// A varnish-like dielectric (reflectance 0.04 facing it) under an even white environment
// reflects little in the middle and much more towards its rim; diffuse surfaces take the
// environment's irradiance: a white one facing a blue sky turns blue.
TEST_F(ImageBasedLight, FresnelRaisesReflectionTowardsGrazingAngles) {
    auto* white = make<RED::ILightShape>(RED::CID_LightShape);
    ASSERT_EQ(white->SetAmbientLight(RED::Color::WHITE, state()), RED_OK);
    RED::IMaterial* varnish =
        makeRealisticMaterial(RED::Color::BLACK, RED::Color{0.04}, 1.0, RED::Color::BLACK, 1.0f);
    const std::vector<unsigned char> rgba = renderSphere(varnish, white, "ibl-fresnel");
    const Picture size96{nullptr, nullptr, nullptr, size, size};
    const int c = size / 2, r = radiusPixels();
    const double middle = meanLuminance(rgba, size96, c, c, 1);
    // The brightest of the outermost pixels of the middle row.
    double rim = 0.0;
    for (int x = c - r - 2; x <= c - r + 3; ++x) {
        rim = std::max(rim, meanLuminance(rgba, size96, x, c, 0));
    }
    EXPECT_NEAR(middle, toByte(0.04), 3);
    EXPECT_GT(rim, 5.0 * middle) << "rim " << rim << ", middle " << middle;

    const std::vector<unsigned char> diffuse =
        renderSphere(makeDiffuseMaterial(RED::Color::WHITE), makeSky(), "ibl-diffuse-sphere");
    const Rgba top = pixel(diffuse, size96, c, c + int(r * 0.8));
    const Rgba bottom = pixel(diffuse, size96, c, c - int(r * 0.8));
    EXPECT_GT(top.b, top.r + 40) << "lit by the blue sky above";
    EXPECT_GT(bottom.r, bottom.b) << "lit by the brown ground below";
}

// Glass in front of a red wall: the red comes through, and more of the white environment is
// reflected when the pane is seen at a grazing angle than head-on.
TEST_F(Raster, GlassLetsColourThroughAndReflectsMoreAtGrazingAngles) {
    std::vector<double> reflected;
    for (const double angle : {0.0, 1.25}) {
        const Picture picture = makePicture(64, 64, RED::Color::BLACK);
        const RED::Vector3 eye{5.0 * std::sin(angle), -5.0 * std::cos(angle), 0.5};
        aim(picture, eye, {0.0, 0.0, 0.5}, 0.25);
        RED::ITransformShape* root = makeTransform();
        // The wall at y = 2, facing the camera; the pane at y = 0, both upright.
        RED::ITransformShape* wallPlace =
            makeTransform(RED::Matrix::Translation({0.0, 2.0, 0.0}) * RED::Matrix::Rotation(RED::Vector3::XAXIS, 1.5707963));
        RED::IMeshShape* wall = makeQuad(-20.0, -20.0, 20.0, 20.0, 0.0);
        ASSERT_EQ(wall->SetMaterial(makeDiffuseMaterial({0.8, 0.1, 0.1}), state()), RED_OK);
        ASSERT_EQ(wallPlace->AddChild(wall, RED_SHP_DAG_UPDATE, state()), RED_OK);
        RED::ITransformShape* panePlace = makeTransform(RED::Matrix::Rotation(RED::Vector3::XAXIS, 1.5707963));
        RED::IMeshShape* pane = makeQuad(-3.0, -3.0, 3.0, 3.0, 0.0);
        ASSERT_EQ(pane->SetMaterial(makeRealisticMaterial(RED::Color::BLACK, RED::Color::BLACK, 1.0, RED::Color::WHITE,
                                                          1.5f),
                                    state()),
                  RED_OK);
        ASSERT_EQ(panePlace->AddChild(pane, RED_SHP_DAG_UPDATE, state()), RED_OK);
        auto* white = make<RED::ILightShape>(RED::CID_LightShape);
        ASSERT_EQ(white->SetAmbientLight(RED::Color::WHITE, state()), RED_OK);
        for (RED::IShape* shape : {static_cast<RED::IShape*>(wallPlace), static_cast<RED::IShape*>(panePlace),
                                   static_cast<RED::IShape*>(white)}) {
            ASSERT_EQ(root->AddChild(shape, RED_SHP_DAG_UPDATE, state()), RED_OK);
        }
        ASSERT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
        const std::vector<unsigned char> rgba = draw(picture);
        savePicture(picture, "glass-" + std::to_string(int(angle * 100)));
        const Rgba through = pixel(rgba, picture, 32, 32);
        EXPECT_GT(through.r, 2 * through.b) << "the wall's red comes through at " << angle;
        EXPECT_GT(through.r, toByte(0.8 * 0.6)) << angle;
        // The wall's blue is 0.1: what the pane adds to it is the reflected white.
        reflected.push_back(through.b / 255.0 - 0.1 * (1.0 - (through.b / 255.0 - 0.1)));
        ASSERT_EQ(RED::Factory::DeleteInstance(picture.list, state()), RED_OK);
    }
    EXPECT_NEAR(reflected[0], 0.04, 0.02) << "head-on, glass reflects about 4%";
    EXPECT_GT(reflected[1], reflected[0] + 0.08) << "at a grazing angle it reflects much more";
}

// Without anti-aliasing every pixel is the quad's or the background's; four samples blend the
// edges of a slanted triangle.
TEST_F(Raster, MultisamplingBlendsEdges) {
    for (const int samples : {0, 4}) {
        const Picture picture = makePicture(32, 32, RED::Color::BLACK);
        ASSERT_EQ(picture.list->SetHardAntiAlias(samples, state()), RED_OK);
        lookDown(picture.viewpoint, 4.0, 4.0, state());
        RED::IMeshShape* quad = makeQuad(-1.5, -1.5, 1.5, 1.5, 0.0);
        const RED::Matrix turn = RED::Matrix::Rotation(RED::Vector3::ZAXIS, 0.3);
        RED::ITransformShape* turned = makeTransform(turn);
        ASSERT_EQ(turned->AddChild(quad, RED_SHP_DAG_UPDATE, state()), RED_OK);
        ASSERT_EQ(turned->SetMaterial(makeUnlitMaterial(RED::Color::WHITE), state()), RED_OK);
        ASSERT_EQ(picture.viewpoint->AddShape(turned, state()), RED_OK);
        const std::vector<unsigned char> rgba = draw(picture);
        int partial = 0;
        int full = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const int value = pixel(rgba, picture, x, y).r;
                partial += value > 0 && value < 255 ? 1 : 0;
                full += value == 255 ? 1 : 0;
            }
        }
        EXPECT_GT(full, 200) << samples;
        if (samples == 0) {
            EXPECT_EQ(partial, 0);
        } else {
            EXPECT_GT(partial, 20);
        }
        ASSERT_EQ(RED::Factory::DeleteInstance(picture.list, state()), RED_OK);
    }
}

// Exposure, Reinhard's operator with a white point of 15 and gamma 2.2, as the kit documents
// them (PostProcess::Apply), for an unlit colour of 0.5.
TEST_F(Raster, PostProcessingAppliesExposureToneMappingAndGamma) {
    const Picture picture = makePicture(8, 8, RED::Color::BLACK);
    lookDown(picture.viewpoint, 4.0, 4.0, state());
    RED::IMeshShape* quad = makeQuad(-3.0, -3.0, 3.0, 3.0, 0.0);
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial({0.5, 0.25, 0.05}), state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(quad, state()), RED_OK);
    RED::PostProcess& post = picture.viewpoint->GetPostProcessSettings();
    post.OverrideLuminance(4.0f, 4.0f, 1, 0.0f, 15.0f);
    post.SetToneMapping(RED::TMO_REINHARD_WHITE);
    post.SetExposure(2.0);
    post.SetGamma(2.2);
    float expected[3] = {0.5f, 0.25f, 0.05f};
    post.Apply(expected);
    EXPECT_LT(expected[0], 0.9f); // the operator compresses 1.0 well below white
    const Rgba p = pixel(draw(picture), picture, 4, 4);
    EXPECT_NEAR(p.r, toByte(expected[0]), 1);
    EXPECT_NEAR(p.g, toByte(expected[1]), 1);
    EXPECT_NEAR(p.b, toByte(expected[2]), 1);
}

TEST_F(Raster, TransparentSurfacesBlendOverWhatIsBehind) {
    const Picture picture = makePicture(8, 8, RED::Color{0.0, 0.0, 1.0});
    lookDown(picture.viewpoint, 4.0, 4.0, state());
    RED::IMeshShape* quad = makeQuad(-3.0, -3.0, 3.0, 3.0, 0.0);
    RED::IMaterial* material = makeUnlitMaterial({1.0, 0.0, 0.0});
    auto* controller = resources().GetMaterialController(material)->As<RED::IMaterialController>();
    auto* opacity = controller->GetProperty("Opacity color")->As<RED::IMaterialControllerProperty>();
    ASSERT_EQ(opacity->SetColor(RED::Color{0.5}, state()), RED_OK);
    ASSERT_EQ(quad->SetMaterial(material, state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(quad, state()), RED_OK);
    const Rgba p = pixel(draw(picture), picture, 4, 4);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_NEAR(p.b, 128, 2);
    EXPECT_EQ(p.a, 255);
}

// A realistic material shows its diffuse texture under a white ambient light; the texture
// matrix shifts the coordinates (repeat wrapping brings the other half in).
TEST_F(Raster, DiffuseTexturesFollowTheirTextureMatrix) {
    const unsigned char texels[] = {255, 0, 0, 0, 255, 0}; // left red, right green
    RED::IImage2D* texture = makeImage();
    ASSERT_EQ(texture->SetPixels(texels, RED::FMT_RGB, RED::TGT_TEX_2D, 2, 1, state()), RED_OK);
    ASSERT_EQ(texture->SetFilterModes(RED::FM_NEAREST, RED::FM_NEAREST, state()), RED_OK);
    for (const double shift : {0.0, 0.5}) {
        const Picture picture = makePicture(16, 16, RED::Color::BLACK);
        lookDown(picture.viewpoint, 2.0, 2.0, state());
        RED::IMeshShape* quad = makeQuad(-1.0, -1.0, 1.0, 1.0, 0.0);
        RED::IMaterial* material = makeMaterial();
        const RED::Matrix& I = RED::Matrix::IDENTITY;
        const int uv = RED::MCL_TEX0;
        const RED::Matrix matrix = RED::Matrix::Translation({shift, 0.0, 0.0});
        ASSERT_EQ(material->SetupRealisticMaterial(
                      true, false, RED::Color::WHITE, texture, matrix, uv, RED::Color::BLACK, nullptr, I, uv,
                      RED::Color::BLACK, 0.0, false, false, nullptr, I, RED::Color::BLACK, nullptr, I, uv,
                      0.0, nullptr, I, uv, 1.0f, nullptr, I, uv, RED::Color::WHITE, 1.0, false, false,
                      RED::Color{0.0}, nullptr, I, uv, 0.0, nullptr, I, uv, nullptr, I, uv, uv, 0.0, 0.0,
                      nullptr, I, uv, nullptr, &RED::LayerSet::ALL_LAYERS, &resources(), state()),
                  RED_OK);
        auto* ambient = make<RED::ILightShape>(RED::CID_LightShape);
        ASSERT_EQ(ambient->SetAmbientLight(RED::Color::WHITE, state()), RED_OK);
        RED::ITransformShape* root = makeTransform();
        ASSERT_EQ(root->AddChild(quad, RED_SHP_DAG_UPDATE, state()), RED_OK);
        ASSERT_EQ(root->AddChild(ambient, RED_SHP_DAG_UPDATE, state()), RED_OK);
        ASSERT_EQ(quad->SetMaterial(material, state()), RED_OK);
        ASSERT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
        const std::vector<unsigned char> rgba = draw(picture);
        const Rgba left = pixel(rgba, picture, 3, 8);
        const Rgba right = pixel(rgba, picture, 12, 8);
        const bool shifted = shift != 0.0;
        EXPECT_EQ(left.r, shifted ? 0 : 255) << shift;
        EXPECT_EQ(left.g, shifted ? 255 : 0) << shift;
        EXPECT_EQ(right.r, shifted ? 255 : 0) << shift;
        EXPECT_EQ(right.g, shifted ? 0 : 255) << shift;
        ASSERT_EQ(RED::Factory::DeleteInstance(picture.list, state()), RED_OK);
    }
}

// Surfaces with and without texture maps are drawn by different builds of the surface shader in
// one frame; each is given the frame's lights, shadows and sky. Two grey halves of a ground, the
// left one through a white texture, under the sun and its sky with a box casting its shadow
// across both: mirrored pixels match, in the light and in the shadow.
TEST_F(Raster, SurfacesWithAndWithoutTextureMapsAreLitAlikeInOneFrame) {
    const unsigned char white[] = {255, 255, 255};
    RED::IImage2D* texture = makeImage();
    ASSERT_EQ(texture->SetPixels(white, RED::FMT_RGB, RED::TGT_TEX_2D, 1, 1, state()), RED_OK);
    const auto greyMaterial = [&](RED::IImage2D* map) {
        RED::IMaterial* material = makeMaterial();
        const RED::Matrix& I = RED::Matrix::IDENTITY;
        const int uv = RED::MCL_TEX0;
        EXPECT_EQ(material->SetupRealisticMaterial(
                      false, false, RED::Color{0.4}, map, I, uv, RED::Color::BLACK, nullptr, I, uv,
                      RED::Color::BLACK, 0.0, false, false, nullptr, I, RED::Color::BLACK, nullptr, I, uv, 0.0,
                      nullptr, I, uv, 1.0f, nullptr, I, uv, RED::Color::WHITE, 1.0, false, false,
                      RED::Color{0.0}, nullptr, I, uv, 0.0, nullptr, I, uv, nullptr, I, uv, uv, 0.0, 0.0,
                      nullptr, I, uv, nullptr, &RED::LayerSet::ALL_LAYERS, &resources(), state()),
                  RED_OK);
        return material;
    };
    const Picture picture = makePicture(80, 80, RED::Color::BLACK);
    lookDown(picture.viewpoint, 8.0, 8.0, state());
    RED::IMeshShape* textured = makeQuad(-4.0, -4.0, 0.0, 4.0, 0.0);
    RED::IMeshShape* plain = makeQuad(0.0, -4.0, 4.0, 4.0, 0.0);
    ASSERT_EQ(textured->SetMaterial(greyMaterial(texture), state()), RED_OK);
    ASSERT_EQ(plain->SetMaterial(greyMaterial(nullptr), state()), RED_OK);
    RED::IMeshShape* box = makeBox({-1.0, -0.5, 0.0}, {1.0, 0.5, 1.0});
    ASSERT_EQ(box->SetMaterial(greyMaterial(nullptr), state()), RED_OK);
    // The sun stands in the plane x = 0: the box's shadow falls towards -Y, the same on both halves.
    RED::Vector3 towardsSun{0.0, 3.0, 4.0};
    towardsSun.Normalize();
    auto* sun = make<RED::ILightShape>(RED::CID_LightShape);
    ASSERT_EQ(sun->SetDirectionalLight(-towardsSun, RED::Color::WHITE, RED::Color::WHITE, state()), RED_OK);
    ASSERT_EQ(sun->SetRenderMode(RED::RM_SHADOW_CASTER, 1, state()), RED_OK);
    ASSERT_EQ(sun->SetRenderMode(RED::RM_SHADOW_MAP, 1, state()), RED_OK);
    auto* sky = make<RED::ILightShape>(RED::CID_LightShape);
    ASSERT_EQ(sky->As<RED::ISkyLightShape>()->SetPhysicalModel(1.0, 1.8, 1.0, 7, RED::Color{0.5}, 0.7, -0.7,
                                                              towardsSun, 1.0, 1.0, -towardsSun, 1.0, 1.0, 0.0,
                                                              0.7, state()),
              RED_OK);
    RED::ITransformShape* root = makeTransform();
    for (RED::IShape* shape : {static_cast<RED::IShape*>(textured), static_cast<RED::IShape*>(plain),
                               static_cast<RED::IShape*>(box), static_cast<RED::IShape*>(sun),
                               static_cast<RED::IShape*>(sky)}) {
        ASSERT_EQ(root->AddChild(shape, RED_SHP_DAG_UPDATE, state()), RED_OK);
    }
    ASSERT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
    const std::vector<unsigned char> rgba = draw(picture);
    // 10 pixels per unit, origin between pixels 39 and 40: pixel x mirrors to 79 - x.
    const Rgba lit = pixel(rgba, picture, 20, 60);
    const Rgba shadowed = pixel(rgba, picture, 35, 31);
    const Rgba litPlain = pixel(rgba, picture, 59, 60);
    const Rgba shadowedPlain = pixel(rgba, picture, 44, 31);
    EXPECT_GT(luminance(litPlain), 40);
    EXPECT_LT(luminance(litPlain), 240) << "short of white, where a brighter half would show";
    EXPECT_LT(luminance(shadowedPlain) + 20, luminance(litPlain)) << "the sun's shadow on the plain half";
    EXPECT_LT(luminance(shadowed) + 20, luminance(lit)) << "the sun's shadow on the textured half";
    for (const auto& [withMap, without] : {std::pair{lit, litPlain}, {shadowed, shadowedPlain}}) {
        EXPECT_NEAR(withMap.r, without.r, 3);
        EXPECT_NEAR(withMap.g, without.g, 3);
        EXPECT_NEAR(withMap.b, without.b, 3);
    }
}

// The wireframe refresh changes a generic material's colours in place: the next frame shows them.
TEST_F(Raster, ControllerChangesShowInTheNextFrame) {
    const Picture picture = makePicture(8, 8, RED::Color::BLACK);
    lookDown(picture.viewpoint, 4.0, 4.0, state());
    auto* line = make<RED::ILineShape>(RED::CID_LineShape);
    const float points[] = {-2.0f, 0.25f, 0.0f, 2.0f, 0.25f, 0.0f};
    const int segment[] = {0, 1};
    ASSERT_EQ(line->SetArray(RED::MCL_VERTEX, points, 2, 3, RED::MFT_FLOAT, state()), RED_OK);
    ASSERT_EQ(line->AddSegments(segment, 1, state()), RED_OK);
    RED::IMaterial* material = makeUnlitMaterial(RED::Color::BLACK);
    auto* controller = resources().GetMaterialController(material)->As<RED::IMaterialController>();
    auto* diffuse = controller->GetProperty("Diffuse color")->As<RED::IMaterialControllerProperty>();
    ASSERT_EQ(diffuse->SetColor({0.0, 1.0, 0.0}, state()), RED_OK);
    ASSERT_EQ(line->SetMaterial(material, state()), RED_OK);
    ASSERT_EQ(picture.viewpoint->AddShape(line, state()), RED_OK);
    EXPECT_EQ(pixel(draw(picture), picture, 3, 4).g, 255);
    ASSERT_EQ(diffuse->SetColor({0.0, 0.0, 1.0}, state()), RED_OK);
    const Rgba after = pixel(draw(picture), picture, 3, 4);
    EXPECT_EQ(after.g, 0);
    EXPECT_EQ(after.b, 255);
}

} // namespace
} // namespace kittest
