// The real-time world: its life on a kit window and what it draws into its render list.
#include "support/ArtFixture.h"
#include "support/CpuTime.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

namespace kittest {
namespace {

class World : public ArtFixture {
protected:
    // A 2 x 2 x 2 box at the origin drawn with a grey kit material, as a geometry on the earth.
    Placed placeBox() {
        RED::ITransformShape* definition = makeTransform();
        RED::IMeshShape* box = makeBox({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0});
        EXPECT_EQ(box->SetMaterial(makeDiffuseMaterial(RED::Color(0.5)), state()), RED_OK);
        EXPECT_EQ(definition->AddChild(box, RED_SHP_DAG_UPDATE, state()), RED_OK);
        return place(definition, RED::Matrix::IDENTITY);
    }

    // The camera 10 above the origin looking down, a narrow view.
    void lookDown() {
        ASSERT_EQ(observer().SetViewMatrix(RED::Matrix::Translation({0.0, 0.0, 10.0})), RED_OK);
        ASSERT_EQ(observer().SetFOV(0.3), RED_OK);
    }

    // Makes slot 0 of the geometry an emissive material of the colour.
    static void makeEmissive(ART::IGeometry& geometry, const RED::Color& color) {
        RED::Object* material = nullptr;
        RED::Object* source = nullptr;
        ASSERT_EQ(geometry.GetMaterial(material, source, 0), RED_OK);
        auto* slot = material->As<ART::IMaterial>();
        ASSERT_EQ(slot->SetKind(ART::MK_EMISSIVE), RED_OK);
        ASSERT_EQ(slot->SetColor(color), RED_OK);
        ASSERT_EQ(slot->SetValue(ART::MC_EMISSIVE_INTENSITY, 1.0), RED_OK);
        bool needPlanetRefresh = true;
        ASSERT_EQ(geometry.RefreshMaterial(needPlanetRefresh, 0), RED_OK);
        EXPECT_FALSE(needPlanetRefresh);
    }
};

TEST_F(World, StartsUpdatesShutsDownAndRestartsWithoutLeakingKitObjects) {
    const std::size_t before = RED::Factory::GetLiveObjectsCount();
    RED::Object* list = nullptr;
    EXPECT_EQ(window().GetVRL(list, 1), RED_NOT_FOUND);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(world().Start(&window()), RED_OK);
        EXPECT_TRUE(world().IsStarted());
        EXPECT_TRUE(world().IsLandscapeUpdateDone());
        EXPECT_EQ(window().GetVRL(list, 1), RED_OK);
        EXPECT_NE(list, nullptr);
        EXPECT_NE(observer().GetViewpoint(), nullptr);
        EXPECT_EQ(world().Update(false), RED_OK);
        EXPECT_EQ(world().Update(true), RED_OK);
        EXPECT_EQ(world().Shutdown(), RED_OK);
        EXPECT_FALSE(world().IsStarted());
        EXPECT_EQ(window().GetVRL(list, 1), RED_NOT_FOUND);
        EXPECT_EQ(observer().GetViewpoint(), nullptr);
        EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), before) << "round " << round;
    }
}

TEST_F(World, CallsOutOfOrderAnswerErrorsAndChangeNothing) {
    int width = -1, height = -1;
    EXPECT_EQ(world().Update(false), RED_WORKFLOW_ERROR);
    EXPECT_EQ(world().GetWindowSize(width, height), RED_WORKFLOW_ERROR);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(world().ResizeWindow(10, 10), RED_WORKFLOW_ERROR);
    EXPECT_EQ(world().Shutdown(), RED_NOTHING_CHANGED);
    EXPECT_EQ(world().Start(nullptr), RED_INVALID_OBJECT);
    EXPECT_EQ(world().Start(makeTransform()), RED_INVALID_OBJECT);
    EXPECT_FALSE(world().IsStarted());
    EXPECT_EQ(world().SetRenderListNumber(2), RED_BAD_PARAM);
    EXPECT_EQ(world().GetPlanet(ART::PLANET_ID(1)), nullptr);
    ASSERT_EQ(world().Start(&window()), RED_OK);
    EXPECT_EQ(world().Start(&window()), RED_WORKFLOW_ERROR);
    EXPECT_EQ(RED::Factory::DeleteInstance(&world(), state()), RED_INVALID_OBJECT) << "singletons stay";
}

TEST_F(World, AWorldWhoseWindowIsDeletedShutsItselfDown) {
    const std::size_t before = RED::Factory::GetLiveObjectsCount();
    ASSERT_EQ(world().Start(&window()), RED_OK);
    ASSERT_EQ(RED::Factory::DeleteInstance(&window(), state()), RED_OK);
    EXPECT_EQ(world().Update(false), RED_INVALID_OBJECT);
    EXPECT_FALSE(world().IsStarted());
    // The window and its own list are gone; nothing the world made is left.
    EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), before - 2);
}

TEST_F(World, TheWindowSizeIsTheSizeOfItsList) {
    const Picture picture = startWorld(40, 30);
    int width = 0, height = 0;
    ASSERT_EQ(world().GetWindowSize(width, height), RED_OK);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(world().ResizeWindow(0, 30), RED_BAD_PARAM);
    ASSERT_EQ(world().GetWindowSize(width, height), RED_OK);
    EXPECT_EQ(width, 40);
    (void)picture;
}

TEST_F(World, DrawsGeometriesWithTheirSlotMaterialsAndTheSkyAround) {
    lookDown();
    const Picture picture = startWorld(48, 48);
    const Placed box = placeBox();
    ASSERT_NE(box.geometry, nullptr);
    makeEmissive(*box.geometry, RED::Color(1.0, 0.0, 0.0));
    const std::vector<unsigned char> pixels = render(picture);
    const Rgba centre = pixel(pixels, picture, 24, 24);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 0);
    // Around the box: the sky of an earth without environment.
    const Rgba corner = pixel(pixels, picture, 0, 0);
    EXPECT_NEAR(corner.r, 140, 2);
    EXPECT_NEAR(corner.g, 179, 2);
    EXPECT_NEAR(corner.b, 230, 2);
}

TEST_F(World, HighlightedSlotsGlowUntilSwitchedOff) {
    lookDown();
    const Picture picture = startWorld(32, 32);
    const Placed box = placeBox();
    makeEmissive(*box.geometry, RED::Color(0.0, 0.0, 1.0));
    ASSERT_EQ(box.instance->SetMaterialHighlight(0, true), RED_OK);
    std::vector<int> on;
    ASSERT_EQ(box.instance->GetHighlightedMaterials(on), RED_OK);
    EXPECT_EQ(on, std::vector<int>{0});
    const Rgba glowing = pixel(render(picture), picture, 16, 16);
    EXPECT_GT(glowing.r, 60);
    EXPECT_EQ(box.instance->SetMaterialHighlight(0, true), RED_NOTHING_CHANGED);
    ASSERT_EQ(box.instance->SetMaterialHighlight(0, false), RED_OK);
    ASSERT_EQ(box.instance->GetHighlightedMaterials(on), RED_OK);
    EXPECT_TRUE(on.empty());
    const Rgba plain = pixel(render(picture), picture, 16, 16);
    EXPECT_EQ(plain.r, 0);
    EXPECT_EQ(plain.b, 255);
    EXPECT_EQ(box.instance->SetMaterialHighlight(1, true), RED_BAD_PARAM);
}

TEST_F(World, AnAtlasGivesTheEarthAGroundOfItsColour) {
    lookDown();
    giveFlatGround(RED::Color(0.0, 0.5, 0.0));
    const Picture picture = startWorld(32, 32);
    const Rgba ground = pixel(render(picture), picture, 16, 16);
    // Lit by the sun overhead and the ambient light: green, nothing else.
    EXPECT_GT(ground.g, 150);
    EXPECT_LT(ground.r, 5);
    EXPECT_LT(ground.b, 5);
    // Without it the sky shows.
    ASSERT_EQ(earth().SetAtlas(nullptr), RED_OK);
    EXPECT_FALSE(earth().HasAtlas());
    const Rgba sky = pixel(render(picture), picture, 16, 16);
    EXPECT_GT(sky.b, 200);
}

// The scene's own ground in the plane of the world's ground (an 80 m site at height 0, as almost
// every model brings one): wherever the site is seen it shows, never the world's ground, from eye
// height in the directions of a panorama's faces and from 45 m up; beyond the site the world's
// ground shows. The world's ground is the atlas's, or a 5 km geometry made the backdrop (the
// document's own ground).
TEST_F(World, ASiteInTheGroundsPlaneShowsOverTheWorldsGround) {
    constexpr int size = 96;
    const Picture picture = startWorld(size, size);
    constexpr double siteHalfSide = 40.0;
    RED::ITransformShape* definition = makeTransform();
    RED::IMeshShape* site = makeQuad(-siteHalfSide, -siteHalfSide, siteHalfSide, siteHalfSide, 0.0);
    ASSERT_EQ(site->SetMaterial(makeDiffuseMaterial(RED::Color(0.15, 0.5, 0.1)), state()), RED_OK);
    ASSERT_EQ(definition->AddChild(site, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_NE(place(definition, RED::Matrix::IDENTITY).instance, nullptr);
    const RED::Color brown(0.5, 0.4, 0.3);

    constexpr double quarterTurn = 0.7853981633974483; // half of a panorama face's 90 degrees
    const RED::Vector3 standing{0.0, 0.0, 1.7};
    const struct {
        const char* name;
        RED::Vector3 eye;
        RED::Vector3 target;
        double halfAngle;
    } views[] = {
        {"east", standing, standing + RED::Vector3{1.0, 0.0, 0.0}, quarterTurn},
        {"west", standing, standing + RED::Vector3{-1.0, 0.0, 0.0}, quarterTurn},
        {"north", standing, standing + RED::Vector3{0.0, 1.0, 0.0}, quarterTurn},
        {"south", standing, standing + RED::Vector3{0.0, -1.0, 0.0}, quarterTurn},
        {"down", standing, {0.0, 0.0, 0.0}, quarterTurn},
        {"from-45m", {0.0, 0.0, 45.0}, {0.0, 0.0, 0.0}, 0.6},
        {"from-45m-oblique", {-45.0, -30.0, 45.0}, {0.0, 0.0, 0.0}, 0.6},
    };
    const auto expectTheSiteEverywhere = [&](const std::string& ground) {
        for (const auto& view : views) {
            SCOPED_TRACE(ground + ", " + view.name);
            const RED::Matrix camera = lookFrom(view.eye, view.target);
            ASSERT_EQ(observer().SetViewMatrix(camera), RED_OK);
            ASSERT_EQ(observer().SetFOV(view.halfAngle), RED_OK);
            const std::vector<unsigned char> pixels = render(picture);
            savePicture(picture, "site-" + ground + "-" + view.name);
            // Each pixel's ray meets the plane z = 0 on the site (away from its edge), on the
            // world's ground beyond it, or not at all.
            int onSite = 0;
            int siteWrong = 0;
            int beyond = 0;
            int beyondWrong = 0;
            const double reach = std::tan(view.halfAngle);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const RED::Vector3 local{((x + 0.5) / size * 2.0 - 1.0) * reach,
                                             ((y + 0.5) / size * 2.0 - 1.0) * reach, -1.0};
                    const RED::Vector3 direction = camera.TransformDirection(local);
                    if (direction._z > -1e-3) {
                        continue;
                    }
                    const double t = -view.eye._z / direction._z;
                    const double across = std::max(std::abs(view.eye._x + direction._x * t),
                                                   std::abs(view.eye._y + direction._y * t));
                    const Rgba p = pixel(pixels, picture, x, y);
                    if (across < siteHalfSide - 1.0) {
                        ++onSite;
                        siteWrong += p.g > p.r + 10 && p.g > p.b ? 0 : 1;
                    } else if (across > siteHalfSide + 1.0 && t < 300.0) {
                        ++beyond;
                        beyondWrong += p.r > p.g && p.g > p.b ? 0 : 1;
                    }
                }
            }
            ASSERT_GT(onSite, 100);
            EXPECT_EQ(siteWrong, 0) << "of " << onSite << " pixels of the site";
            EXPECT_EQ(beyondWrong, 0) << "of " << beyond << " pixels of the world's ground beyond the site";
        }
    };

    giveFlatGround(brown);
    expectTheSiteEverywhere("atlas");

    ASSERT_EQ(earth().SetAtlas(nullptr), RED_OK);
    RED::ITransformShape* groundDefinition = makeTransform();
    RED::IMeshShape* ground = makeQuad(-2500.0, -2500.0, 2500.0, 2500.0, 0.0);
    ASSERT_EQ(ground->SetMaterial(makeDiffuseMaterial(brown), state()), RED_OK);
    ASSERT_EQ(groundDefinition->AddChild(ground, RED_SHP_DAG_UPDATE, state()), RED_OK);
    const Placed placed = place(groundDefinition, RED::Matrix::IDENTITY);
    auto* backdrop = placed.instance ? placed.instance->As<ART::IGeometryInstance>() : nullptr;
    ASSERT_NE(backdrop, nullptr);
    EXPECT_FALSE(backdrop->IsBackdrop());
    ASSERT_EQ(backdrop->SetBackdrop(true), RED_OK);
    EXPECT_EQ(backdrop->SetBackdrop(true), RED_NOTHING_CHANGED);
    EXPECT_TRUE(backdrop->IsBackdrop());
    expectTheSiteEverywhere("backdrop");
}

TEST_F(World, AnEnvironmentImageReplacesTheAtlasAndLightsTheWorld) {
    lookDown();
    giveFlatGround(RED::Color(0.5));
    // A spherical image: dark red below the horizon, blue sky above.
    constexpr int width = 8, height = 4;
    std::vector<float> texels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool above = y >= height / 2;
            texels.insert(texels.end(), {above ? 0.2f : 0.3f, above ? 0.4f : 0.0f, above ? 0.8f : 0.0f});
        }
    }
    // The earth takes the image: it is not the fixture's to delete.
    RED::Object* made = nullptr;
    ASSERT_EQ(resources().CreateImage2D(made, state()), RED_OK);
    auto* image = made->As<RED::IImage2D>();
    ASSERT_EQ(image->SetLocalPixels(texels.data(), RED::FMT_FLOAT_RGB, width, height, state()), RED_OK);
    ASSERT_EQ(earth().SetEnvironment(image, 1.0, RED::Matrix::IDENTITY, 10000.0), RED_OK);
    EXPECT_FALSE(earth().HasAtlas());
    EXPECT_EQ(earth().GetEnvironment(), image->As<RED::Object>());
    const Picture picture = startWorld(16, 16);
    const Rgba background = pixel(render(picture), picture, 8, 8);
    EXPECT_NEAR(background.r, 51, 2);
    EXPECT_NEAR(background.g, 102, 2);
    EXPECT_NEAR(background.b, 204, 2);
}

TEST_F(World, CustomShapesAreDrawnOverTheScene) {
    lookDown();
    const Picture picture = startWorld(32, 32);
    const Placed box = placeBox();
    makeEmissive(*box.geometry, RED::Color(1.0, 0.0, 0.0));
    // A green quad below the box: hidden by it in the scene, shown over it as a custom shape.
    RED::ITransformShape* overlay = makeTransform();
    RED::IMeshShape* quad = makeQuad(-0.5, -0.5, 0.5, 0.5, -3.0);
    ASSERT_EQ(quad->SetMaterial(makeUnlitMaterial(RED::Color(0.0, 1.0, 0.0)), state()), RED_OK);
    ASSERT_EQ(overlay->AddChild(quad, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(world().AddCustomShape(overlay), RED_OK);
    EXPECT_EQ(world().AddCustomShape(overlay), RED_NOTHING_CHANGED);
    const Rgba over = pixel(render(picture), picture, 16, 16);
    EXPECT_EQ(over.g, 255);
    EXPECT_EQ(over.r, 0);
    ASSERT_EQ(world().RemoveCustomShape(overlay), RED_OK);
    const Rgba under = pixel(render(picture), picture, 16, 16);
    EXPECT_EQ(under.r, 255);
    EXPECT_EQ(under.g, 0);
}

TEST_F(World, CustomShapesListsTheRootsHeldUntilRemovedOrDeleted) {
    RED::ITransformShape* first = makeTransform();
    RED::ITransformShape* second = makeTransform();
    std::vector<RED::Object*> roots{nullptr};
    ASSERT_EQ(world().GetCustomShapes(roots), RED_OK);
    EXPECT_TRUE(roots.empty()) << "a stale list is emptied first";

    ASSERT_EQ(world().AddCustomShape(first), RED_OK);
    ASSERT_EQ(world().AddCustomShape(second), RED_OK);
    ASSERT_EQ(world().GetCustomShapes(roots), RED_OK);
    EXPECT_EQ(roots, (std::vector<RED::Object*>{first, second}));

    ASSERT_EQ(world().RemoveCustomShape(first), RED_OK);
    ASSERT_EQ(world().GetCustomShapes(roots), RED_OK);
    EXPECT_EQ(roots, std::vector<RED::Object*>{second});

    ASSERT_EQ(RED::Factory::DeleteInstance(second, state()), RED_OK);
    ASSERT_EQ(world().GetCustomShapes(roots), RED_OK);
    EXPECT_TRUE(roots.empty()) << "a deleted root is no longer held";
}

TEST_F(World, RemovedAndDeletedInstancesLeaveThePicture) {
    lookDown();
    const Picture picture = startWorld(32, 32);
    const Placed box = placeBox();
    makeEmissive(*box.geometry, RED::Color(1.0, 0.0, 0.0));
    EXPECT_EQ(pixel(render(picture), picture, 16, 16).r, 255);
    int count = 0;
    ASSERT_EQ(earth().GetGeometriesCount(count), RED_OK);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(earth().RemoveGeometry(box.instance), RED_OK);
    EXPECT_EQ(pixel(render(picture), picture, 16, 16).r, 140) << "the sky again";
    ASSERT_EQ(earth().AddGeometry(box.instance, RED::Matrix::IDENTITY), RED_OK);
    EXPECT_EQ(pixel(render(picture), picture, 16, 16).r, 255);
    // Deleting the geometry first leaves an instance that draws nothing and answers errors.
    ASSERT_EQ(assets().DeleteGeometry(box.geometry), RED_OK);
    EXPECT_EQ(pixel(render(picture), picture, 16, 16).r, 140);
    int slots = -1;
    EXPECT_EQ(box.instance->GetMaterialsCount(slots), RED_INVALID_OBJECT);
    EXPECT_EQ(slots, 0);
}

// Showing or hiding the instances of a model of many objects one by one (a visibility change, a
// thumbnail picturing one definition alone), and the world taking them in: each instance took a
// pass over every instance placed, so the whole cost grew with the square of their number. Four times the instances now take about
// four times as long, and the earth still holds each once, in the order it was placed. The cost is
// the processor time spent, which does not stretch on a loaded machine as wall time does.
TEST_F(World, PlacingAndRemovingManyInstancesTakesTimeProportionalToTheirNumber) {
    lookDown();
    const Picture picture = startWorld(32, 32);
    const Placed box = placeBox();
    makeEmissive(*box.geometry, RED::Color(1.0, 0.0, 0.0));
    const auto cycle = [&](int count) {
        std::vector<RED::Object*> instances(std::size_t(count), nullptr);
        for (RED::Object*& instance : instances) {
            EXPECT_EQ(assets().CreateGeometryInstance(instance, box.geometry), RED_OK);
        }
        const double begin = quorin::test::processCpuSeconds();
        for (int pass = 0; pass < 2; ++pass) {
            for (RED::Object* instance : instances) {
                EXPECT_EQ(earth().AddGeometry(instance, RED::Matrix::IDENTITY), RED_OK);
            }
            EXPECT_EQ(earth().AddGeometry(instances.front(), RED::Matrix::IDENTITY), RED_NOTHING_CHANGED);
            int placed = 0;
            EXPECT_EQ(earth().GetGeometriesCount(placed), RED_OK);
            EXPECT_EQ(placed, count + 1);
            // The world takes them all in before it draws.
            EXPECT_EQ(world().Update(true), RED_OK);
            // Every other one leaves, then the rest.
            for (std::size_t index = 0; index < instances.size(); index += 2) {
                EXPECT_EQ(earth().RemoveGeometry(instances[index]), RED_OK);
            }
            for (std::size_t index = 1; index < instances.size(); index += 2) {
                EXPECT_EQ(earth().RemoveGeometry(instances[index]), RED_OK);
            }
            EXPECT_EQ(earth().RemoveGeometry(instances.front()), RED_NOTHING_CHANGED);
            EXPECT_EQ(world().Update(true), RED_OK);
        }
        const double seconds = quorin::test::processCpuSeconds() - begin;
        for (RED::Object* instance : instances) {
            EXPECT_EQ(assets().DeleteGeometry(instance), RED_OK);
        }
        return seconds;
    };
    // The least of three cycles of each size: the process's other threads (the kit's, the
    // driver's) spend processor time of their own now and then, which a single cycle would count.
    const auto least = [&](int count) {
        double seconds = cycle(count);
        for (int again = 0; again < 2; ++again) {
            seconds = std::min(seconds, cycle(count));
        }
        return seconds;
    };
    constexpr int kInstances = 4'000;
    const double small = least(kInstances);
    const double large = least(4 * kInstances);
    std::printf("%d instances placed and removed twice in %.3f processor s, %d in %.3f s\n", kInstances, small,
                4 * kInstances, large);
    EXPECT_LT(large, 8.0 * small + 0.05);
    // The box placed first is still drawn, and alone.
    EXPECT_EQ(pixel(render(picture), picture, 16, 16).r, 255);
    int placed = 0;
    ASSERT_EQ(earth().GetGeometriesCount(placed), RED_OK);
    EXPECT_EQ(placed, 1);
}

TEST_F(World, TheFinalQualityDrawsTheSamePicture) {
    lookDown();
    const Picture picture = startWorld(32, 32);
    const Placed box = placeBox();
    makeEmissive(*box.geometry, RED::Color(1.0, 1.0, 0.0));
    auto* options = world().As<ART::IOptions>();
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->SetOptionValue(ART::OPTIONS_QUALITY, ART::QUALITY_FINAL), RED_OK);
    const Rgba centre = pixel(render(picture), picture, 16, 16);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(options->SetOptionValue(ART::OPTIONS_SHADOWS, 2), RED_BAD_PARAM);
    EXPECT_EQ(options->SetOptionValue(ART::OPTIONS_ENVIRONMENT_INTENSITY, -1.0), RED_BAD_PARAM);
    double value = 0.0;
    ASSERT_EQ(options->GetOptionValue(ART::OPTIONS_QUALITY, value), RED_OK);
    EXPECT_EQ(value, 4096.0);
    ASSERT_EQ(options->SetOptionValue(ART::OPTIONS_QUALITY, ART::QUALITY_INTERACTIVE), RED_OK);
}

} // namespace
} // namespace kittest
