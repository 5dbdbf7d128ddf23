// The whole render path, from a document built through the program's own operations to image
// files: the render engine's task renders the sunlit scene's shots on the real-time (Art) and
// ray-traced (Ray) paths, and the files read back show what the scene's geometry and sun say.

#include "support/ProgressLog.h"
#include "support/SunlitScene.h"
#include "support/SunlitSystemTest.h"
#include "support/TestHome.h"

#include "api/Archetype.h"
#include "api/Camera.h"
#include "api/LightInstance.h"
#include "document/Baking.h"
#include "document/Camera.h"
#include "document/DocumentImpl.h"
#include "document/Edits.h"
#include "document/Environment.h"
#include "document/LightDefinition.h"
#include "document/LightType.h"
#include "document/MetadataImpl.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/VisibilityConfig.h"
#include "engine/EngineImpl.h"
#include "io/Thumbnail.h"
#include "render/RenderEngineImpl.h"
#include "render/RenderTargets.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/REDsdk.h"
#include "system/SystemImpl.h"

#include "ART/GICaches.h"
#include "RED/RED.h"

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;

// An image file read back as RGB bytes, its top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    [[nodiscard]] glm::vec3 pixel(int x, int y) const {
        const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return {float(rgb[at]), float(rgb[at + 1]), float(rgb[at + 2])};
    }
    // Relative luminance of a pixel, 0 to 255.
    [[nodiscard]] double luminance(int x, int y) const {
        const glm::vec3 p = pixel(x, y);
        return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
    }
    // The mean luminance of the pixels of a rectangle.
    [[nodiscard]] double meanLuminance(int x0, int y0, int columns, int rows) const {
        double sum = 0.0;
        for (int y = y0; y < y0 + rows; ++y) {
            for (int x = x0; x < x0 + columns; ++x) {
                sum += luminance(x, y);
            }
        }
        return sum / (double(columns) * double(rows));
    }
    [[nodiscard]] double meanLuminance() const { return meanLuminance(0, 0, width, height); }
    // The mean luminance of the square of side 2 * half + 1 around a pixel.
    [[nodiscard]] double meanAround(glm::ivec2 centre, int half) const {
        return meanLuminance(centre.x - half, centre.y - half, 2 * half + 1, 2 * half + 1);
    }
    [[nodiscard]] double luminanceDeviation() const {
        const double mean = meanLuminance();
        double sum = 0.0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double d = luminance(x, y) - mean;
                sum += d * d;
            }
        }
        return std::sqrt(sum / (double(width) * double(height)));
    }
    // Whether every pixel of a rectangle is black.
    [[nodiscard]] bool isBlack(int x0, int y0, int columns, int rows) const {
        for (int y = y0; y < y0 + rows; ++y) {
            for (int x = x0; x < x0 + columns; ++x) {
                if (pixel(x, y) != glm::vec3(0.0F)) {
                    return false;
                }
            }
        }
        return true;
    }
};

// Reads an image file with the kit's image tools; an empty picture when it cannot.
Picture readPicture(const fs::path& path) {
    Picture picture;
    zavovi::ImagePtr image = zavovi::createImage2D();
    if (!image || RED::ImageTools::Load(image.get(), path.string().c_str(), RED::FMT_RGB, false, true,
                                        RED::TGT_TEX_2D, zavovi::ResourceManager::state()) != RED_OK) {
        return picture;
    }
    picture.width = image->GetLocalWidth();
    picture.height = image->GetLocalHeight();
    const std::uint8_t* pixels = image->GetLocalPixels();
    picture.rgb.assign(pixels, pixels + std::size_t(picture.width) * std::size_t(picture.height) * 3);
    return picture;
}

class EndToEndRender : public test::SunlitSystemTest {
protected:
    // Ticks the program, as its main loop does while the user looks at the scene, until the
    // engine has mirrored the box and the ground into the kit; false when it has not after many
    // ticks.
    bool showScene() {
        const auto mirrored = [&] {
            return zavovi().instanceGeometry(scene->box()) != nullptr &&
                   zavovi().instanceGeometry(scene->ground()) != nullptr;
        };
        for (int tick = 0; tick < 100 && !mirrored(); ++tick) {
            test::tickDrawn(*system, 0.016);
        }
        return mirrored();
    }

    // Renders the shots through the render engine's task, ticking the program as its main loop
    // does, a bounded number of times. True once the task has ended.
    bool render(const std::vector<entt::entity>& shots) {
        if (!showScene()) {
            return false;
        }
        std::vector<std::uint32_t> ids;
        for (const entt::entity shot : shots) {
            ids.push_back(std::uint32_t(shot));
        }
        if (!renderEngine().startTask(1, ids)) {
            return false;
        }
        constexpr int kMaxTicks = 100000;
        for (int tick = 0; tick < kMaxTicks && renderEngine().state() != 0; ++tick) {
            test::tickDrawn(*system, 0.016);
        }
        return renderEngine().state() == 0;
    }

    // The real-time view at the size, after the ticks of the camera's one-second glide.
    RenderTargetImpl* settleView(int width, int height) {
        auto* view = dynamic_cast<RenderTargetImpl*>(renderEngine().artRenderTarget().get());
        if (view != nullptr) {
            view->resize({std::uint32_t(width), std::uint32_t(height)});
        }
        for (int tick = 0; tick < 4; ++tick) {
            test::tickDrawn(*system, 0.5);
        }
        return view;
    }

    // Puts the document's camera at `eye`, looking at `target`.
    void aimCamera(const glm::vec3& eye, const glm::vec3& target) {
        dawn::Camera camera(scene->camera(), &document());
        ASSERT_TRUE(camera.setPosition(eye));
        ASSERT_TRUE(camera.setTarget(target));
    }

    // The GPU and the ray-traced stills of the scene's camera, kept in the render pictures'
    // folder as `name`-art.png and `name`-ray.png and read back at 320 pixels wide; empty
    // pictures (and a failure) when the render does not end.
    struct Stills {
        Picture art;
        Picture ray;
    };
    Stills renderStills(const std::string& name) {
        Stills stills;
        const bool rendered = render({scene->artRender(), scene->rayRender()});
        EXPECT_TRUE(rendered);
        if (!rendered) {
            return stills;
        }
        const fs::path pictures = test::testOutputDir("render");
        fs::copy_file(scene->artOutput(), pictures / (name + "-art.png"), fs::copy_options::overwrite_existing);
        fs::copy_file(scene->rayOutput(), pictures / (name + "-ray.png"), fs::copy_options::overwrite_existing);
        stills.art = readPicture(scene->artOutput());
        stills.ray = readPicture(scene->rayOutput());
        EXPECT_EQ(stills.art.width, 320);
        EXPECT_EQ(stills.ray.width, 320);
        return stills;
    }
};

TEST_F(EndToEndRender, ArtAndRayStillsShowTheSunlitFaceBrighterThanTheShadowedOneAtTheSameExposure) {
    ASSERT_TRUE(render({scene->artRender(), scene->rayRender()}));
    struct Still {
        const char* name;
        fs::path file;
    };
    const Still stills[] = {{"Art", scene->artOutput()}, {"Ray", scene->rayOutput()}};
    std::vector<double> means;
    for (const Still& still : stills) {
        SCOPED_TRACE(still.name);
        const Picture picture = readPicture(still.file);
        ASSERT_EQ(picture.width, 320);
        ASSERT_EQ(picture.height, 240);
        EXPECT_GT(picture.luminanceDeviation(), 10.0) << "the picture shows something";
        const double sunlit = picture.meanAround(scene->sunlitFacePixel(320, 240), 4);
        const double shadowed = picture.meanAround(scene->shadowedFacePixel(320, 240), 4);
        // A box lit evenly from all sides would show no difference; a sun on the wrong side, a
        // negative one.
        EXPECT_GT(sunlit - shadowed, 15.0) << "sunlit " << sunlit << ", shadowed " << shadowed;
        // The box's shadow on the document's ground (5 km wide) is clearly darker than the
        // ground in the sun.
        const double castShadow = picture.meanAround(scene->castShadowPixel(320, 240), 2);
        const double litGround = picture.meanAround(scene->sunlitGroundPixel(320, 240), 2);
        EXPECT_LT(castShadow, 0.7 * litGround) << "cast shadow " << castShadow << ", ground " << litGround;
        RecordProperty(std::string(still.name) + "_cast_shadow_over_ground",
                       std::to_string(castShadow / litGround));
        means.push_back(picture.meanLuminance());
    }
    ASSERT_EQ(means.size(), 2U);
    const double brighter = std::max(means[0], means[1]);
    EXPECT_LE(std::abs(means[0] - means[1]), 0.25 * brighter) << "Art " << means[0] << ", Ray " << means[1];

    // A thumbnail grabbed through the same camera keeps its rows bottom first, as every
    // thumbnail does: its first rows show what the still shows at its bottom.
    const Picture still = readPicture(scene->artOutput());
    ThumbnailImpl thumbnail;
    renderEngine().renderThumbnail(thumbnail, entt::null, scene->camera(), scene->environment());
    ASSERT_TRUE(thumbnail.isValid());
    const auto rowsLuminance = [&thumbnail](std::uint32_t first, std::uint32_t count) {
        double sum = 0.0;
        for (std::uint32_t y = first; y < first + count; ++y) {
            for (std::uint32_t x = 0; x < thumbnail.width(); ++x) {
                const Rgba& p = thumbnail.pixels()[std::size_t(y) * thumbnail.width() + x];
                sum += 0.2126 * p.red + 0.7152 * p.green + 0.0722 * p.blue;
            }
        }
        return sum / (double(count) * double(thumbnail.width()));
    };
    const std::uint32_t quarter = thumbnail.height() / 4;
    const double stillTopMinusBottom =
        still.meanLuminance(0, 0, still.width, still.height / 4) -
        still.meanLuminance(0, still.height - still.height / 4, still.width, still.height / 4);
    const double storedLastMinusFirst =
        rowsLuminance(thumbnail.height() - quarter, quarter) - rowsLuminance(0, quarter);
    ASSERT_GT(std::abs(stillTopMinusBottom), 5.0) << "the still's top and bottom differ";
    EXPECT_GT(stillTopMinusBottom * storedLastMinusFirst, 0.0)
        << "still top - bottom " << stillTopMinusBottom << ", thumbnail last - first rows "
        << storedLastMinusFirst;
}

// The GPU still and the ray-traced still of one camera and sun show a wall and the ground, in the
// sun and in the shade, in the same colours: both paths take the same sky and the same sun (its
// light reddened by the air as the sky's model says), and a wall sees the scene's ground below
// the horizon in both, not the sky's lower half. Each channel of a region's mean is within a tenth
// of the ray-traced one (the tracer's grain averaged over the region).
// The largest difference in a channel between two pixels side by side whose centres both lie in
// a convex quadrilateral of the picture (its corners in order, in pixels).
float largestStepAlongRows(const Picture& picture, const std::array<glm::vec2, 4>& quad) {
    const auto inside = [&quad](const glm::vec2& point) {
        int turns = 0;
        for (std::size_t k = 0; k < quad.size(); ++k) {
            const glm::vec2 edge = quad[(k + 1) % quad.size()] - quad[k];
            const glm::vec2 toPoint = point - quad[k];
            turns += edge.x * toPoint.y - edge.y * toPoint.x > 0.0F ? 1 : -1;
        }
        return std::abs(turns) == int(quad.size());
    };
    float largest = 0.0F;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x + 1 < picture.width; ++x) {
            const glm::vec2 centre(float(x) + 0.5F, float(y) + 0.5F);
            if (inside(centre) && inside(centre + glm::vec2(1.0F, 0.0F))) {
                const glm::vec3 step = glm::abs(picture.pixel(x + 1, y) - picture.pixel(x, y));
                largest = std::max({largest, step.r, step.g, step.b});
            }
        }
    }
    return largest;
}

TEST_F(EndToEndRender, ArtAndRayStillsShowWallsAndGroundInTheSameColoursInTheSunAndInTheShade) {
    const auto [art, ray] = renderStills("sunlit-colours");
    ASSERT_FALSE(HasFailure());
    const auto meanColour = [](const Picture& picture, glm::ivec2 centre, int half) {
        glm::vec3 sum(0.0F);
        for (int y = centre.y - half; y <= centre.y + half; ++y) {
            for (int x = centre.x - half; x <= centre.x + half; ++x) {
                sum += picture.pixel(x, y);
            }
        }
        return sum / float((2 * half + 1) * (2 * half + 1));
    };
    struct Region {
        const char* name;
        glm::ivec2 centre;
        int half;
    };
    const Region regions[] = {{"sunlit wall", scene->sunlitFacePixel(320, 240), 5},
                              {"sunlit ground", scene->sunlitGroundPixel(320, 240), 4},
                              {"wall in the shade", scene->shadowedFacePixel(320, 240), 5},
                              {"ground in the box's shadow", scene->castShadowPixel(320, 240), 2}};
    for (const Region& region : regions) {
        SCOPED_TRACE(region.name);
        const glm::vec3 drawn = meanColour(art, region.centre, region.half);
        const glm::vec3 traced = meanColour(ray, region.centre, region.half);
        std::cout << region.name << ": GPU " << drawn.r << ' ' << drawn.g << ' ' << drawn.b << ", ray-traced "
                  << traced.r << ' ' << traced.g << ' ' << traced.b << '\n';
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_GT(traced[channel], 20.0F) << "channel " << channel << " is lit";
            EXPECT_NEAR(drawn[channel], traced[channel], 0.1F * traced[channel]) << "channel " << channel;
        }
    }
    // The wall in the shade takes the light of the ground before it, part of which lies in the
    // box's shadow. That light changes smoothly along the wall, as the ray tracer's bounce shows
    // it, with no step where the shadow's outline lies: away from its edges, no two pixels of the
    // wall side by side differ by more than a few levels in a channel.
    using Scene = test::SunlitScene;
    const float side = Scene::kBoxHalfSide - 0.1F;
    const std::array<glm::vec2, 4> wall = {scene->project({-Scene::kBoxHalfSide, 0.1F, -side}, 320, 240),
                                           scene->project({-Scene::kBoxHalfSide, 0.1F, side}, 320, 240),
                                           scene->project({-Scene::kBoxHalfSide, 1.9F, side}, 320, 240),
                                           scene->project({-Scene::kBoxHalfSide, 1.9F, -side}, 320, 240)};
    const float step = largestStepAlongRows(art, wall);
    std::cout << "wall in the shade: largest step along its rows " << step << '\n';
    EXPECT_LE(step, 4.0F);
}

// A point light by the shaded wall and a spot before the sunlit one light both stills; once their
// definitions are switched off ("Enabled" cleared), neither still shows them: each light's region
// is as it is without the lights, in the GPU still and in the ray-traced one alike. (A suite of
// its own: its three pairs of stills would stretch the first suite's entry.)
class SwitchedOffLights : public EndToEndRender {};

TEST_F(SwitchedOffLights, LightNeitherTheGpuNorTheRayTracedStill) {
    const auto [darkArt, darkRay] = renderStills("lights-none");
    ASSERT_FALSE(HasFailure());
    struct Lamp {
        const char* name;
        LightType type;
        glm::vec3 position;
        float intensity;
        glm::ivec2 region; // the pixel around which it lights the scene
        entt::entity definition = entt::null;
    };
    Lamp lamps[] = {{"point light by the shaded wall",
                     LightType::Point,
                     {-2.2F, 1.0F, 0.0F},
                     20.0F,
                     scene->shadowedFacePixel(320, 240)},
                    // An unturned spot shines along the document's -Z, onto the south wall.
                    {"spot before the sunlit wall",
                     LightType::Spot,
                     {0.0F, 1.0F, 4.5F},
                     100.0F,
                     scene->sunlitFacePixel(320, 240)}};
    for (Lamp& lamp : lamps) {
        lamp.definition = document().createArchetype(Archetype::Type::LightDefinition);
        ASSERT_NE(lamp.definition, entt::null);
        static_cast<void>(setLightDefinitionType(document(), lamp.definition, lamp.type));
        ASSERT_EQ(lightDefinitionType(document(), lamp.definition), lamp.type);
        ASSERT_TRUE(setLightDefinitionIntensity(document(), lamp.definition, lamp.intensity));
        ASSERT_TRUE(document()
                        .instantiate(lamp.definition, ArchetypeLevel::Public, lamp.position, entt::null)
                        .has_value());
    }
    const auto [litArt, litRay] = renderStills("lights-on");
    ASSERT_FALSE(HasFailure());
    for (const Lamp& lamp : lamps) {
        ASSERT_TRUE(editLightDefinitionEnabled(document(), lamp.definition, false));
    }
    const auto [offArt, offRay] = renderStills("lights-off");
    ASSERT_FALSE(HasFailure());
    struct Still {
        const char* name;
        const Picture& without;
        const Picture& lit;
        const Picture& off;
    };
    const Still stills[] = {{"GPU still", darkArt, litArt, offArt},
                            {"ray-traced still", darkRay, litRay, offRay}};
    for (const Still& still : stills) {
        SCOPED_TRACE(still.name);
        for (const Lamp& lamp : lamps) {
            SCOPED_TRACE(lamp.name);
            const double without = still.without.meanAround(lamp.region, 4);
            const double lit = still.lit.meanAround(lamp.region, 4);
            const double off = still.off.meanAround(lamp.region, 4);
            std::cout << still.name << ", " << lamp.name << ": without " << without << ", on " << lit
                      << ", off " << off << '\n';
            EXPECT_GT(lit - without, 8.0) << "the light, switched on, lights its region";
            EXPECT_NEAR(off, without, 2.0) << "the light, switched off, lights nothing";
        }
        EXPECT_NEAR(still.off.meanLuminance(), still.without.meanLuminance(), 0.5);
    }
}

// The same roofed house through both paths: the sunlit wall below the eaves is as smooth in the
// real-time still as in the ray-traced one. Its local deviation (each pixel against the mean of
// its eight neighbours) shows streaks or blotches that the ray-traced still does not have.
class RoofedHouseRender : public EndToEndRender {
protected:
    [[nodiscard]] test::SunlitMoment sceneMoment() const override {
        test::SunlitMoment moment;
        moment.roof = true;
        return moment;
    }
};

// The mean absolute difference between each pixel of a rectangle and the mean of its eight
// neighbours: 0 on a smooth gradient, large on streaks and noise.
double localDeviation(const Picture& picture, int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    int count = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            double around = 0.0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    around += (dx != 0 || dy != 0) ? picture.luminance(x + dx, y + dy) : 0.0;
                }
            }
            sum += std::abs(picture.luminance(x, y) - around / 8.0);
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

// How far the wall strays from a smooth band across it: each pixel's 3 x 3 mean against the mean
// of those means over the nine columns around it, the largest over the rectangle. Streaks and
// blotches a few pixels wide stand out by tens of levels; a gradient along the wall stays near 0,
// and a ray tracer's grain, averaged over nine pixels, at a few levels.
double streakContrast(const Picture& picture, int x0, int y0, int x1, int y1) {
    constexpr int kReach = 4;
    double largest = 0.0;
    for (int y = y0 + 1; y < y1; ++y) {
        std::vector<double> means;
        for (int x = x0 + 1; x < x1; ++x) {
            means.push_back(picture.meanLuminance(x - 1, y - 1, 3, 3));
        }
        for (std::size_t at = kReach; at + kReach < means.size(); ++at) {
            double around = 0.0;
            for (std::size_t k = at - kReach; k <= at + kReach; ++k) {
                around += means[k];
            }
            largest = std::max(largest, std::abs(means[at] - around / (2 * kReach + 1)));
        }
    }
    return largest;
}

TEST_F(RoofedHouseRender, TheSunlitWallUnderTheEavesIsAsSmoothInRealTimeAsRayTraced) {
    const auto [art, ray] = renderStills("roofed-house");
    ASSERT_FALSE(HasFailure());
    // The south wall's band right under the eaves, away from its corners: the sky it sees
    // shrinks towards the eaves, which both paths show as a smooth darkening.
    const glm::vec2 topLeft = scene->project({-0.8F, 1.96F, test::SunlitScene::kBoxHalfSide}, 320, 240);
    const glm::vec2 bottomRight = scene->project({0.8F, 1.55F, test::SunlitScene::kBoxHalfSide}, 320, 240);
    const int x0 = int(std::ceil(topLeft.x));
    const int y0 = int(std::ceil(topLeft.y));
    const int x1 = int(bottomRight.x);
    const int y1 = int(bottomRight.y);
    ASSERT_GT(x1 - x0, 8);
    ASSERT_GT(y1 - y0, 2);
    const double artDeviation = localDeviation(art, x0, y0, x1, y1);
    const double rayDeviation = localDeviation(ray, x0, y0, x1, y1);
    const double artStreaks = streakContrast(art, x0, y0, x1, y1);
    const double rayStreaks = streakContrast(ray, x0, y0, x1, y1);
    std::cout << "wall under the eaves, columns " << x0 << " to " << x1 << ", rows " << y0 << " to " << y1
              << ": local deviation art " << artDeviation << ", ray " << rayDeviation << "; streaks art "
              << artStreaks << ", ray " << rayStreaks << '\n';
    EXPECT_LE(artDeviation, rayDeviation + 1.0) << "art " << artDeviation << ", ray " << rayDeviation;
    EXPECT_LE(artStreaks, rayStreaks + 5.0) << "art " << artStreaks << ", ray " << rayStreaks;
}

// The picture of a 2D image of three bytes a pixel, whose rows are stored bottom first.
Picture pictureOf(RED::IImage2D& image) {
    Picture picture;
    picture.width = image.GetLocalWidth();
    picture.height = image.GetLocalHeight();
    const std::size_t row = std::size_t(picture.width) * 3;
    const std::uint8_t* pixels = image.GetLocalPixels();
    for (int y = picture.height - 1; y >= 0; --y) {
        picture.rgb.insert(picture.rgb.end(), pixels + std::size_t(y) * row,
                           pixels + std::size_t(y + 1) * row);
    }
    return picture;
}

// The luminance of a picture along a line of a wall at one height, one sample a pixel of the
// line's length in the picture, each read between the four pixels around it.
std::vector<double> alongWall(const Picture& picture, const glm::vec2& from, const glm::vec2& to) {
    const int count = int(glm::distance(from, to));
    std::vector<double> samples;
    for (int k = 0; k <= count; ++k) {
        const glm::vec2 at = from + (to - from) * (float(k) / float(std::max(count, 1))) - 0.5F;
        const int x = int(std::floor(at.x));
        const int y = int(std::floor(at.y));
        const double fx = at.x - float(x);
        const double fy = at.y - float(y);
        samples.push_back(
            (1.0 - fy) * ((1.0 - fx) * picture.luminance(x, y) + fx * picture.luminance(x + 1, y)) +
            fy * ((1.0 - fx) * picture.luminance(x, y + 1) + fx * picture.luminance(x + 1, y + 1)));
    }
    return samples;
}

// What a wall's row shows besides a smooth change along it: the standard deviation of its 9-pixel
// moving average around the straight line that fits that average best. Teeth and blotches a few
// pixels wide count in full; a ray tracer's grain, averaged over nine pixels, little.
double rowStructure(const std::vector<double>& row) {
    constexpr std::size_t kWindow = 9;
    if (row.size() < kWindow + 2) {
        return 0.0;
    }
    std::vector<double> averages;
    for (std::size_t at = 0; at + kWindow <= row.size(); ++at) {
        double sum = 0.0;
        for (std::size_t k = at; k < at + kWindow; ++k) {
            sum += row[k];
        }
        averages.push_back(sum / double(kWindow));
    }
    const double n = double(averages.size());
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (std::size_t k = 0; k < averages.size(); ++k) {
        sx += double(k), sy += averages[k], sxx += double(k) * double(k), sxy += double(k) * averages[k];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    double squares = 0.0;
    for (std::size_t k = 0; k < averages.size(); ++k) {
        const double d = averages[k] - (intercept + slope * double(k));
        squares += d * d;
    }
    return std::sqrt(squares / n);
}

double meanOf(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double v : values) {
        sum += v;
    }
    return values.empty() ? 0.0 : sum / double(values.size());
}

// The roofed house with a balcony out of its shaded wall, seen from the south-west close to the
// walls and a little below the eaves, where users look at the light under the eaves and the
// balcony.
class HouseUnderTheEaves : public EndToEndRender {
protected:
    [[nodiscard]] test::SunlitMoment sceneMoment() const override {
        test::SunlitMoment moment;
        moment.roof = true;
        moment.balcony = true;
        return moment;
    }
    // Shows the house from close to its walls in the view and renders its stills; checks the
    // walls' bands and the eaves' shadow edge against the ray-traced still. The pictures'
    // names start with `name`.
    // Also compares the walls' light with the ray-traced one when `compareLight`.
    void expectWallsAsSmoothAsRayTraced(const std::string& name, bool compareLight = true);
};

// A band of a wall's rows at heights from `top` down to `bottom` (every 2 cm), each from one
// point of the wall to another at that height.
struct WallBand {
    const char* name;
    glm::vec3 from; // the top row's ends
    glm::vec3 to;
    float bottom;
    bool brightness; // whether its light is compared (not for a band across a shadow's edge)
};

struct BandMeasure {
    double mean = 0.0;      // over the band's rows
    double structure = 0.0; // the largest of its rows'
};

BandMeasure measureBand(const Picture& picture, const WallBand& band, const test::SunlitScene& scene) {
    BandMeasure measure;
    int rows = 0;
    for (float drop = 0.0F; band.from.y - drop >= band.bottom - 1e-4F; drop += 0.02F) {
        const glm::vec3 down{0.0F, drop, 0.0F};
        const std::vector<double> row =
            alongWall(picture, scene.project(band.from - down, picture.width, picture.height),
                      scene.project(band.to - down, picture.width, picture.height));
        measure.mean += meanOf(row);
        measure.structure = std::max(measure.structure, rowStructure(row));
        ++rows;
    }
    measure.mean /= std::max(rows, 1);
    return measure;
}

// The height at which a shadow's edge across a wall lies, in each column of the picture along the
// wall from `from` to `to` (two points at the edge's height): where the light crosses half way
// from the shade above to the sun below, in 5 mm steps over `reach` either side.
std::vector<double> edgeHeights(const Picture& picture, const glm::vec3& from, const glm::vec3& to,
                                float reach, const test::SunlitScene& scene) {
    const int columns = int(glm::distance(scene.project(from, picture.width, picture.height),
                                          scene.project(to, picture.width, picture.height)));
    constexpr float kStep = 0.005F;
    const int steps = int(2.0F * reach / kStep);
    std::vector<double> heights;
    for (int column = 0; column <= columns; ++column) {
        const glm::vec3 onEdge = from + (to - from) * (float(column) / float(std::max(columns, 1)));
        std::vector<double> down;
        for (int k = 0; k <= steps; ++k) {
            const glm::vec2 at = scene.project(onEdge + glm::vec3(0.0F, reach - float(k) * kStep, 0.0F),
                                               picture.width, picture.height);
            down.push_back(alongWall(picture, at, at).front());
        }
        const std::size_t ends = down.size() / 5;
        const double shade =
            std::accumulate(down.begin(), down.begin() + std::ptrdiff_t(ends), 0.0) / double(ends);
        const double sunlit =
            std::accumulate(down.end() - std::ptrdiff_t(ends), down.end(), 0.0) / double(ends);
        const double half = 0.5 * (shade + sunlit);
        std::size_t crossing = 0;
        while (crossing + 1 < down.size() && down[crossing] < half) {
            ++crossing;
        }
        heights.push_back(double(onEdge.y + reach) - double(crossing) * kStep);
    }
    return heights;
}

// Close to the walls and a little below the eaves, the real-time view and its GPU still show the
// walls under the eaves and under the balcony, and the edge of the eaves' shadow on the sunlit
// wall, as smooth along their rows as the ray-traced still (no teeth along the shadow's edge, no
// blotches where the sky is hidden) and not much darker (the real-time path has no bounced light
// without a bake, so somewhat darker, never near-black).
void HouseUnderTheEaves::expectWallsAsSmoothAsRayTraced(const std::string& name, bool compareLight) {
    dawn::Camera camera(scene->camera(), &document());
    ASSERT_TRUE(camera.setPosition({-5.0F, 1.3F, 5.0F}));
    ASSERT_TRUE(camera.setTarget({-1.0F, 1.45F, 1.0F}));
    ASSERT_TRUE(showScene());
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    auto* view = dynamic_cast<RenderTargetImpl*>(renderEngine().artRenderTarget().get());
    ASSERT_NE(view, nullptr);
    view->resize({kWidth, kHeight});
    for (int tick = 0; tick < 4; ++tick) {
        test::tickDrawn(*system, 0.5); // past the camera's one-second glide
    }
    const zavovi::ImagePtr shownImage = view->readImage(false);
    ASSERT_NE(shownImage, nullptr);
    const fs::path pictures = test::testOutputDir("render");
    ASSERT_EQ(RED::ImageTools::Save(shownImage.get(), true, (pictures / (name + "-view.png")).string().c_str(),
                                    true, false, 1.0F),
              RED_OK);
    const auto [art, ray] = renderStills(name);
    ASSERT_FALSE(HasFailure());
    const Picture shown = pictureOf(*shownImage);
    ASSERT_EQ(shown.width, kWidth);

    using Scene = test::SunlitScene;
    constexpr float kSide = Scene::kBoxHalfSide - 0.1F; // away from the corners
    constexpr float kEaves = Scene::kBoxHeight - 0.02F;
    // The eaves' shadow on the south wall: the sun's ray past the eaves' edge meets the wall
    // that far below them.
    const glm::vec3 sun = scene->expectedSun().direction();
    ASSERT_GT(sun.z, 0.1F) << "the sun shines on the south wall";
    const float shadowEdge = Scene::kBoxHeight - Scene::kRoofOverhang * sun.y / sun.z;
    ASSERT_GT(shadowEdge, 0.3F);
    const float balconyRow = Scene::kBalconyLow.y - 0.02F;
    const float balconySide = Scene::kBalconyHigh.z - 0.1F;
    const WallBand bands[] = {
        {"south wall under the eaves",
         {-kSide, kEaves, Scene::kBoxHalfSide},
         {kSide, kEaves, Scene::kBoxHalfSide},
         kEaves - 0.2F,
         true},
        {"west wall under the eaves",
         {-Scene::kBoxHalfSide, kEaves, -kSide},
         {-Scene::kBoxHalfSide, kEaves, kSide},
         kEaves - 0.2F,
         true},
        {"west wall under the balcony",
         {-Scene::kBoxHalfSide, balconyRow, -balconySide},
         {-Scene::kBoxHalfSide, balconyRow, balconySide},
         balconyRow - 0.14F,
         true},
        {"edge of the eaves' shadow on the south wall",
         {-kSide, shadowEdge + 0.1F, Scene::kBoxHalfSide},
         {kSide, shadowEdge + 0.1F, Scene::kBoxHalfSide},
         shadowEdge - 0.1F,
         false},
    };
    struct RealTime {
        const char* name;
        const Picture& picture;
    };
    const RealTime realTime[] = {{"view", shown}, {"GPU still", art}};
    for (const WallBand& band : bands) {
        SCOPED_TRACE(band.name);
        const BandMeasure traced = measureBand(ray, band, *scene);
        for (const RealTime& each : realTime) {
            SCOPED_TRACE(each.name);
            const BandMeasure drawn = measureBand(each.picture, band, *scene);
            std::cout << band.name << ", " << each.name << ": mean " << drawn.mean << " (ray-traced "
                      << traced.mean << "), row structure " << drawn.structure << " (ray-traced "
                      << traced.structure << ")\n";
            EXPECT_LE(drawn.structure, 1.5 * traced.structure);
            // Neither dark blotches nor the glow of a sky seen where the eaves hide it or of a
            // ground brighter than the scene's.
            if (band.brightness && compareLight) {
                EXPECT_GE(drawn.mean, 0.6 * traced.mean);
                EXPECT_LE(drawn.mean, 1.2 * traced.mean);
            }
        }
    }
    // The edge of the eaves' shadow is a straight line on the wall: the height at which it lies
    // strays along the wall, once averaged over nine columns, no more than the ray tracer's grain
    // makes it stray (teeth of a coarse shadow map stray by centimetres).
    const glm::vec3 edgeFrom{-kSide, shadowEdge, Scene::kBoxHalfSide};
    const glm::vec3 edgeTo{kSide, shadowEdge, Scene::kBoxHalfSide};
    const double tracedWaviness = rowStructure(edgeHeights(ray, edgeFrom, edgeTo, 0.15F, *scene));
    for (const RealTime& each : realTime) {
        SCOPED_TRACE(each.name);
        const double waviness = rowStructure(edgeHeights(each.picture, edgeFrom, edgeTo, 0.15F, *scene));
        std::cout << "edge of the eaves' shadow, " << each.name << ": strays " << waviness * 1000.0
                  << " mm (ray-traced " << tracedWaviness * 1000.0 << " mm)\n";
        EXPECT_LE(waviness, 1.5 * tracedWaviness + 0.002);
    }
}

TEST_F(HouseUnderTheEaves, WallsUnderTheEavesAndTheBalconyAreAsSmoothInRealTimeAsRayTraced) {
    expectWallsAsSmoothAsRayTraced("eaves");
}

TEST_F(EndToEndRender, APanoramaIsAHorizontalCrossOfSixFacesWithBlackCorners) {
    ASSERT_TRUE(render({scene->panoramaRender()}));
    const Picture picture = readPicture(scene->panoramaOutput());
    constexpr int n = 64;
    ASSERT_EQ(picture.width, 4 * n);
    ASSERT_EQ(picture.height, 3 * n);
    // The cells of the 4 x 3 grid, by column and row: the faces form a cross, the rest is black.
    struct Cell {
        int column;
        int row;
        bool face;
    };
    const Cell cells[] = {{0, 0, false}, {1, 0, true}, {2, 0, false}, {3, 0, false},
                          {0, 1, true},  {1, 1, true}, {2, 1, true},  {3, 1, true},
                          {0, 2, false}, {1, 2, true}, {2, 2, false}, {3, 2, false}};
    for (const Cell& cell : cells) {
        SCOPED_TRACE("cell " + std::to_string(cell.column) + ", " + std::to_string(cell.row));
        if (cell.face) {
            EXPECT_GT(picture.meanLuminance(cell.column * n, cell.row * n, n, n), 5.0);
        } else {
            EXPECT_TRUE(picture.isBlack(cell.column * n, cell.row * n, n, n));
        }
    }
    // The face above the camera shows the sky, the one below the ground: they differ.
    EXPECT_GT(std::abs(picture.meanLuminance(n, 0, n, n) - picture.meanLuminance(n, 2 * n, n, n)), 5.0);
}

// A thumbnail through a camera is read after one frame: the world takes the document's changes
// in before it draws, and the shadow and sky maps are remade within the frame that needs them, so
// the picture is the one ten frames used to give. Each case changes what the thumbnail shows
// first, so a picture a frame behind would show as a difference.
TEST_F(EndToEndRender, AThumbnailDrawnInOneFrameIsThePictureOfTenFrames) {
    ASSERT_TRUE(showScene());
    Document& doc = system->document();
    const entt::entity otherEnvironment = createEnvironment(doc, ArchetypeLevel::Public);
    const entt::entity hidingTheBox = createVisibilityConfig(doc, ArchetypeLevel::Public);
    ASSERT_TRUE(setVisibilityConfigHiddenEntities(doc, hidingTheBox, {scene->box()}));
    test::tickDrawn(*system, 0.016);
    struct Case {
        const char* name;
        std::function<void()> change;
        entt::entity visibility;
        entt::entity environment;
    };
    const Case cases[] = {
        {"the scene as it first shows", [] {}, entt::null, scene->environment()},
        {"a square camera", [&] { ASSERT_TRUE(setCameraRatio(doc, scene->camera(), 1.0)); }, entt::null,
         scene->environment()},
        {"another environment", [] {}, entt::null, otherEnvironment},
        {"the box hidden", [] {}, hidingTheBox, scene->environment()},
        {"the box shown again", [] {}, entt::null, scene->environment()},
        {"the camera moved, no tick between",
         [&] { ASSERT_TRUE(editCameraPosition(doc, scene->camera(), glm::vec3(3.0f, 4.0f, -6.0f))); },
         entt::null, scene->environment()},
    };
    std::vector<Rgba> previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        ThumbnailImpl drawn;
        renderEngine().renderThumbnail(drawn, c.visibility, scene->camera(), c.environment);
        ASSERT_TRUE(drawn.isValid());
        EXPECT_NE(drawn.pixels(), previous) << "the case changes the picture";
        ThumbnailImpl afterTen;
        renderEngine().drawThumbnail(afterTen, c.visibility, scene->camera(), c.environment, 10);
        ASSERT_EQ(drawn.size(), afterTen.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < drawn.pixels().size(); ++i) {
            differing += drawn.pixels()[i] == afterTen.pixels()[i] ? 0 : 1;
        }
        EXPECT_EQ(differing, 0U) << "of " << drawn.pixels().size() << " pixels";
        previous = drawn.pixels();
    }
}


// The pixels at which two pictures of one size differ by more than `levels` in a channel.
int differingPixels(const Picture& a, const Picture& b, float levels) {
    if (a.width != b.width || a.height != b.height) {
        return a.width * a.height + 1;
    }
    int differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const glm::vec3 d = glm::abs(a.pixel(x, y) - b.pixel(x, y));
            differing += std::max({d.r, d.g, d.b}) > levels ? 1 : 0;
        }
    }
    return differing;
}

// The real-time view as it was last drawn, its top row first.
Picture viewPicture(RenderTargetImpl& view) {
    const zavovi::ImagePtr image = view.readImage(false);
    return image ? pictureOf(*image) : Picture{};
}

// A thumbnail as a picture, its top row first (a thumbnail keeps its bottom row first).
Picture thumbnailPicture(const Thumbnail& thumbnail) {
    Picture picture;
    picture.width = int(thumbnail.size().x);
    picture.height = int(thumbnail.size().y);
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgba& p = thumbnail.data()[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
            picture.rgb.insert(picture.rgb.end(), {p.red, p.green, p.blue});
        }
    }
    return picture;
}

// Writes a picture (top row first) as a PNG file for a person to look at.
void savePicture(const Picture& picture, const fs::path& file) {
    zavovi::ImagePtr image = zavovi::createImage2D();
    ASSERT_NE(image, nullptr);
    std::vector<std::uint8_t> bottomFirst;
    const std::size_t row = std::size_t(picture.width) * 3;
    for (int y = picture.height - 1; y >= 0; --y) {
        bottomFirst.insert(bottomFirst.end(), picture.rgb.begin() + std::ptrdiff_t(std::size_t(y) * row),
                           picture.rgb.begin() + std::ptrdiff_t(std::size_t(y + 1) * row));
    }
    ASSERT_EQ(image->SetLocalPixels(bottomFirst.data(), RED::FMT_RGB, picture.width, picture.height,
                                    zavovi::ResourceManager::state()),
              RED_OK);
    ASSERT_EQ(RED::ImageTools::Save(image.get(), true, file.string().c_str(), true, false, 1.0F), RED_OK);
}

// The project's picture stored with a save is the view's last whole picture, 400 pixels wide, as
// the view shows it (the marks of the selection with it): the save draws no picture of its own and
// waits for none, and the view keeps what it shows. Saved while the camera moves (the view drawing
// a share of its size), it is the whole picture the view stood on before, not the share.
TEST_F(EndToEndRender, TheProjectsPictureIsTheViewsLastWholePictureAndTheSaveDrawsNone) {
    ASSERT_TRUE(showScene());
    RenderTargetImpl* view = settleView(320, 240);
    ASSERT_NE(view, nullptr);
    const Picture plainView = viewPicture(*view);
    // The view's picture fitted as a project's picture, read from the view as it stands.
    const auto standingPreview = [&] {
        ThumbnailImpl preview;
        renderEngine().grabThumbnail(preview, entt::null);
        return thumbnailPicture(preview);
    };
    const auto saveAs = [&](const std::string& name) {
        const std::uint64_t drawn = view->picturesDrawn();
        EXPECT_TRUE(document().saveAs(files.path() / name)) << name;
        EXPECT_EQ(view->picturesDrawn(), drawn) << "the save of " << name << " drew a picture";
        return thumbnailPicture(document().metadata().thumbnail());
    };

    const Picture plain = saveAs("plain.slnx");
    ASSERT_EQ(plain.width, 400);
    EXPECT_EQ(differingPixels(plain, standingPreview(), 2.0F), 0) << "the picture is the view's";

    ASSERT_TRUE(document()
                    .selectionManager()
                    .select({scene->box()}, std::uint64_t(SelectionContext::SceneGraph), SelectionManager::Replace)
                    .has_value());
    renderEngine().setSelectionBoxesVisible(true);
    settleView(320, 240);
    const Picture markedView = viewPicture(*view);
    ASSERT_GT(differingPixels(plainView, markedView, 24.0F), 200) << "the view shows the selection's marks";
    const Picture selected = saveAs("selected.slnx");
    const Picture viewAfterSave = viewPicture(*view);

    const fs::path pictures = test::testOutputDir("ui/render");
    savePicture(markedView, pictures / "preview-view-with-selection.png");
    savePicture(selected, pictures / "preview-saved-with-selection.png");
    savePicture(plain, pictures / "preview-saved-without-selection.png");
    EXPECT_EQ(differingPixels(selected, standingPreview(), 2.0F), 0) << "the picture is the view's as shown";
    EXPECT_GT(differingPixels(plain, selected, 24.0F), 0) << "the second save's picture shows the marks";
    EXPECT_EQ(differingPixels(markedView, viewAfterSave, 2.0F), 0) << "the view keeps its marks";

    // Saved while the camera moves, the project's picture is the last whole one; once the camera
    // stands, the whole picture of the new view.
    aimCamera(test::SunlitScene::kEye + glm::vec3(0.5F, 0.0F, 0.0F), test::SunlitScene::kTarget);
    test::tickDrawn(*system, 0.016);
    auto* art = dynamic_cast<ArtRenderTargetImpl*>(view);
    ASSERT_NE(art, nullptr);
    ASSERT_NE(art->drawnSize(), art->size()) << "the view moves";
    const Picture moving = saveAs("moving.slnx");
    savePicture(moving, pictures / "preview-saved-while-moving.png");
    EXPECT_EQ(differingPixels(moving, selected, 2.0F), 0) << "the picture saved while the camera moves";
    test::tickDrawn(*system, 0.016);
    ASSERT_EQ(art->drawnSize(), art->size()) << "the view stands";
    const Picture standing = saveAs("standing.slnx");
    EXPECT_EQ(differingPixels(standing, standingPreview(), 2.0F), 0) << "the picture once the camera stands";
    EXPECT_GT(differingPixels(standing, moving, 8.0F), 0) << "the new view's picture";
}

// An 80 m grass site whose top lies at the ground's height, as almost every architect's model
// brings, around the house.
class SiteAtGroundHeight : public EndToEndRender {
protected:
    [[nodiscard]] test::SunlitMoment sceneMoment() const override {
        test::SunlitMoment moment;
        moment.site = true;
        return moment;
    }
};

// Whether the ray of the document camera through the centre of pixel (x, y) of a picture of
// width x height (row 0 at the top) meets the grass site first, away from its edge: not the
// house (with a margin), not beyond the site.
bool seesTheSite(const dawn::Camera& camera, int x, int y, int width, int height) {
    const glm::mat4 cameraToWorld = camera.transform().matrix();
    const double halfWidth = std::tan(glm::radians(camera.fov() * 0.5));
    const double halfHeight = halfWidth * double(height) / double(width);
    const glm::vec3 local{float(((x + 0.5) / width * 2.0 - 1.0) * halfWidth),
                          float((1.0 - (y + 0.5) / height * 2.0) * halfHeight), -1.0F};
    const glm::vec3 direction = glm::vec3(cameraToWorld * glm::vec4(local, 0.0F));
    const glm::vec3 eye = glm::vec3(cameraToWorld[3]);
    if (direction.y > -1e-4F) {
        return false;
    }
    const float toGround = -eye.y / direction.y;
    const glm::vec3 hit = eye + direction * toGround;
    if (std::max(std::abs(hit.x), std::abs(hit.z)) > test::SunlitScene::kSiteHalfSide - 1.0F) {
        return false;
    }
    // The house's box, widened by a margin, in front of the ground?
    const glm::vec3 low{-1.1F, -0.1F, -1.1F};
    const glm::vec3 high{1.1F, test::SunlitScene::kBoxHeight + 0.1F, 1.1F};
    float enter = 0.0F;
    float leave = toGround;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(direction[axis]) < 1e-9F) {
            if (eye[axis] < low[axis] || eye[axis] > high[axis]) {
                return true;
            }
            continue;
        }
        float a = (low[axis] - eye[axis]) / direction[axis];
        float b = (high[axis] - eye[axis]) / direction[axis];
        enter = std::max(enter, std::min(a, b));
        leave = std::min(leave, std::max(a, b));
    }
    return enter > leave;
}

// The grass of the site shows wherever the site is seen, never the infinite ground's brown that
// lies in its plane: in the real-time view and the GPU still from standing height and from 45 m
// up, and in every face of a GPU panorama from standing height.
TEST_F(SiteAtGroundHeight, TheGrassShowsOverTheInfiniteGroundInTheViewTheStillAndEveryPanoramaFace) {
    ASSERT_TRUE(showScene());
    const fs::path pictures = test::testOutputDir("ui/render");
    const auto green = [](const glm::vec3& p) { return p.g > p.r + 8.0F && p.g > p.b; };
    const struct {
        const char* name;
        glm::vec3 eye;
        glm::vec3 target;
    } views[] = {
        {"site-standing", {-6.0F, 1.7F, 6.0F}, {0.0F, 1.7F, 0.0F}},
        {"site-from-45m", {0.0F, 45.0F, 14.0F}, {0.0F, 0.0F, 0.0F}},
    };
    const auto expectTheGrass = [&](const std::string& when) {
        for (const auto& each : views) {
            SCOPED_TRACE(when + ", " + each.name);
            aimCamera(each.eye, each.target);
            RenderTargetImpl* view = settleView(320, 240);
            ASSERT_NE(view, nullptr);
            const Picture shown = viewPicture(*view);
            ASSERT_TRUE(render({scene->artRender()}));
            const Picture still = readPicture(scene->artOutput());
            savePicture(shown, pictures / (std::string(each.name) + when + "-view.png"));
            savePicture(still, pictures / (std::string(each.name) + when + "-art.png"));
            const dawn::Camera camera(scene->camera(), &document());
            struct Shown {
                const char* what;
                const Picture& picture;
            };
            const Shown pair[] = {{"view", shown}, {"GPU still", still}};
            for (const auto& [what, picture] : pair) {
                ASSERT_EQ(picture.width, 320) << what;
                int site = 0;
                int notGrass = 0;
                for (int y = 0; y < picture.height; ++y) {
                    for (int x = 0; x < picture.width; ++x) {
                        if (seesTheSite(camera, x, y, picture.width, picture.height)) {
                            ++site;
                            notGrass += green(picture.pixel(x, y)) ? 0 : 1;
                        }
                    }
                }
                EXPECT_GT(site, 5000) << what;
                EXPECT_EQ(notGrass, 0) << what << ": of " << site << " pixels of the site";
            }
        }
    };
    expectTheGrass("");
    ASSERT_FALSE(HasFatalFailure());

    // The same after the project is saved and opened again: the ground read back is the
    // backdrop as the ground made in this session was.
    const fs::path file = files.path() / "site.slnx";
    ASSERT_TRUE(document().saveAs(file));
    ASSERT_TRUE(document().open(file));
    // The project's geometry is read back on worker threads: each round of ticks gives them the
    // rest of its time slice until the engine has mirrored it again.
    bool shown = false;
    for (int round = 0; round < 200 && !shown; ++round) {
        shown = showScene();
        std::this_thread::yield();
    }
    ASSERT_TRUE(shown);
    expectTheGrass("-reopened");
    ASSERT_FALSE(HasFatalFailure());

    // The panorama's faces from standing height, the camera level: nothing of them is the
    // infinite ground's brown, but for the rows about the horizon, beyond which it lies.
    aimCamera(views[0].eye, views[0].target);
    ASSERT_TRUE(render({scene->panoramaRender()}));
    const Picture panorama = readPicture(scene->panoramaOutput());
    savePicture(panorama, pictures / "site-panorama.png");
    constexpr int n = 64;
    ASSERT_EQ(panorama.width, 4 * n);
    const auto brown = [](const glm::vec3& p) { return p.r > p.g + 12.0F && p.g > p.b; };
    const struct {
        int column;
        int row;
    } faces[] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}};
    for (const auto& face : faces) {
        SCOPED_TRACE("face " + std::to_string(face.column) + ", " + std::to_string(face.row));
        int brownPixels = 0;
        for (int y = 0; y < n; ++y) {
            if (face.row == 1 && std::abs(y - n / 2) <= 4) {
                continue;
            }
            for (int x = 0; x < n; ++x) {
                brownPixels += brown(panorama.pixel(face.column * n + x, face.row * n + y)) ? 1 : 0;
            }
        }
        EXPECT_EQ(brownPixels, 0);
    }
}

// Seen from straight above, away from the house, the ray-traced still shows the site's grass as
// the GPU still shows it: each channel of the site's mean within a tenth of the GPU one. The
// grass changes smoothly from the point below the camera outwards: the mean of each one-pixel
// ring around that point (the tracer's grain averaged away) keeps close to the mean of the rings
// around it, where a ground traced in the same plane as the site mixes its brown in as faint
// rings.
// The site traced, a suite (a test entry) of its own beside the real-time one.
class TracedSiteAtGroundHeight : public SiteAtGroundHeight {};

TEST_F(TracedSiteAtGroundHeight, TheRayTracedStillShowsTheGrassInTheGpuStillsColourWithoutRings) {
    const glm::vec3 over{14.0F, 0.0F, 14.0F};
    aimCamera(over + glm::vec3{0.0F, 12.0F, 0.0F}, over + glm::vec3{0.0F, 0.0F, 0.01F});
    const auto [art, ray] = renderStills("site-from-above");
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(ray.height, art.height);

    const dawn::Camera camera(scene->camera(), &document());
    glm::vec3 drawn(0.0F);
    glm::vec3 traced(0.0F);
    int site = 0;
    for (int y = 0; y < ray.height; ++y) {
        for (int x = 0; x < ray.width; ++x) {
            if (seesTheSite(camera, x, y, ray.width, ray.height)) {
                drawn += art.pixel(x, y);
                traced += ray.pixel(x, y);
                ++site;
            }
        }
    }
    ASSERT_GT(site, ray.width * ray.height * 9 / 10) << "the camera sees the site";
    drawn /= float(site);
    traced /= float(site);
    std::cout << "grass: GPU " << drawn.r << ' ' << drawn.g << ' ' << drawn.b << ", ray-traced " << traced.r << ' '
              << traced.g << ' ' << traced.b << '\n';
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_GT(drawn[channel], 10.0F) << "channel " << channel << " is lit";
        EXPECT_NEAR(traced[channel], drawn[channel], 0.1F * drawn[channel]) << "channel " << channel;
    }

    // The rings around the pixel below the camera, from the sixth out (the inner ones hold few
    // pixels), each against the mean of the seven around it.
    const double cx = 0.5 * ray.width;
    const double cy = 0.5 * ray.height;
    const int rings = ray.height / 2 - 4;
    std::vector<double> sum(std::size_t(rings), 0.0);
    std::vector<int> count(std::size_t(rings), 0);
    for (int y = 0; y < ray.height; ++y) {
        for (int x = 0; x < ray.width; ++x) {
            const int ring = int(std::hypot(x + 0.5 - cx, y + 0.5 - cy));
            if (ring < rings) {
                sum[std::size_t(ring)] += ray.luminance(x, y);
                ++count[std::size_t(ring)];
            }
        }
    }
    const auto mean = [&](int ring) { return sum[std::size_t(ring)] / count[std::size_t(ring)]; };
    double largest = 0.0;
    for (int ring = 6; ring + 3 < rings; ++ring) {
        double around = 0.0;
        for (int k = ring - 3; k <= ring + 3; ++k) {
            around += mean(k);
        }
        largest = std::max(largest, std::abs(mean(ring) - around / 7.0));
    }
    std::cout << "the rings stray from their neighbours by up to " << largest << " levels\n";
    EXPECT_LT(largest, 1.5) << "rings around the point below the camera";
}

// A lamp beside the house, made in the program as a user makes one: a point light standing low
// north of the house, whose shadow of the house falls on the ground south of it.
class HouseWithALampUnderTheEaves : public HouseUnderTheEaves {
protected:
    static constexpr glm::vec3 kLamp{0.0F, 0.5F, -3.0F};
    // Ground south of the house in its shadow from the lamp, and ground south-west of it that the
    // lamp lights past the house's corner.
    static constexpr glm::vec3 kInTheLampsShadow{0.0F, 0.0F, 3.0F};
    static constexpr glm::vec3 kLitByTheLamp{-4.0F, 0.0F, 3.0F};
    static constexpr glm::vec3 kAbove{0.0F, 14.0F, 9.0F};
};

// The lamp casts the house's shadow in the real-time view from its creation, and the view is the
// same after a ray-traced render as before it; with the lamp's six shadow layers beside the sun's
// four, the walls under the eaves and the eaves' shadow edge stay as smooth as ray-traced.
TEST_F(HouseWithALampUnderTheEaves, TheLampCastsItsShadowFromItsCreationAndTheEavesStaySmooth) {
    aimCamera(kAbove, {0.0F, 0.0F, 0.0F});
    ASSERT_TRUE(showScene());
    RenderTargetImpl* view = settleView(320, 240);
    ASSERT_NE(view, nullptr);
    const Picture before = viewPicture(*view);
    const entt::entity lamp = document().createArchetype(Archetype::Type::LightDefinition);
    ASSERT_NE(lamp, entt::null);
    ASSERT_TRUE(setLightDefinitionType(document(), lamp, LightType::Point));
    ASSERT_TRUE(setLightDefinitionIntensity(document(), lamp, 400.0F));
    ASSERT_TRUE(document().instantiate(lamp, ArchetypeLevel::Public, kLamp, entt::null).has_value());
    settleView(320, 240);
    const Picture lit = viewPicture(*view);
    const fs::path pictures = test::testOutputDir("ui/render");
    savePicture(before, pictures / "lamp-view-before.png");
    savePicture(lit, pictures / "lamp-view.png");
    const glm::ivec2 shadowed(scene->project(kInTheLampsShadow, 320, 240));
    const glm::ivec2 reached(scene->project(kLitByTheLamp, 320, 240));
    std::cout << "ground in the lamp's shadow " << before.meanAround(shadowed, 2) << " -> "
              << lit.meanAround(shadowed, 2) << ", ground the lamp lights " << before.meanAround(reached, 2)
              << " -> " << lit.meanAround(reached, 2) << '\n';
    EXPECT_GT(lit.meanAround(reached, 2) - before.meanAround(reached, 2), 8.0) << "the lamp lights the ground";
    EXPECT_NEAR(lit.meanAround(shadowed, 2), before.meanAround(shadowed, 2), 3.0) << "the house's shadow";

    // The ray tracer's lamp lights the west walls by its light's bounce off the ground, which the
    // real-time view without a bake does not have: with the lamp only their smoothness compares.
    expectWallsAsSmoothAsRayTraced("eaves-lamp", false);
    ASSERT_FALSE(HasFatalFailure());

    aimCamera(kAbove, {0.0F, 0.0F, 0.0F});
    settleView(320, 240);
    const Picture after = viewPicture(*view);
    savePicture(after, pictures / "lamp-view-after-ray-traced.png");
    EXPECT_EQ(differingPixels(lit, after, 3.0F), 0) << "the view after a ray-traced render";
}

// A house under its roof on its 80 m grass site, baked as the Render menu's bake bakes it: the
// render engine's bake task, at the document's own baking settings, while the program ticks.
class BakedHouseOnItsSite : public EndToEndRender {
protected:
    [[nodiscard]] test::SunlitMoment sceneMoment() const override {
        test::SunlitMoment moment;
        moment.roof = true;
        moment.site = true;
        return moment;
    }

    // The document's baking settings.
    entt::entity bakingSettings() {
        const std::vector<entt::entity> found = document().entitiesOfType(Archetype::Type::Baking);
        return found.empty() ? entt::null : found.front();
    }

    // Bakes through the engine's task, ticking as the program does until the task has ended (at
    // most a minute); what the engine's observers heard.
    struct Baked {
        std::vector<test::ProgressReport> reports;
        std::vector<BakeFailure> failures;
    };
    Baked bake() {
        test::ProgressLog log(renderEngine());
        EXPECT_TRUE(renderEngine().startTask(2, {}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (renderEngine().state() != 0 && std::chrono::steady_clock::now() < deadline) {
            test::tickDrawn(*system, 0.016);
            std::this_thread::yield();
        }
        EXPECT_EQ(renderEngine().state(), 0u) << "the bake ends";
        return {log.reports, log.failures};
    }

    // Whether the last report of a bake says that it completed.
    static bool completed(const Baked& baked) {
        return !baked.reports.empty() && baked.reports.back().fractions == std::vector<double>{1.0};
    }
};

// The bake at the document's own settings covers the house and its site (the ground the scene
// stands on, kilometres wide, is no part of its extent): it completes, its caches exist, and the
// real-time view of the shaded wall under the eaves shows the baked light.
TEST_F(BakedHouseOnItsSite, TheBakeCompletesAndTheViewOfTheShadedWallShowsTheBakedLight) {
    ASSERT_NE(bakingSettings(), entt::null);
    EXPECT_EQ(bakingFilteringPositionsSpacing(document(), bakingSettings()), 0.5);
    aimCamera({-6.0F, 1.5F, 2.0F}, {-1.0F, 1.0F, 0.0F});
    ASSERT_TRUE(showScene());
    RenderTargetImpl* view = settleView(320, 240);
    ASSERT_NE(view, nullptr);
    const Picture before = viewPicture(*view);

    const Baked baked = bake();
    EXPECT_TRUE(baked.failures.empty());
    EXPECT_TRUE(completed(baked));
    const ART::GICaches* caches = zavovi().bakedCaches();
    ASSERT_NE(caches, nullptr) << "the bake's caches";
    EXPECT_FALSE(caches->giCaches.empty());

    settleView(320, 240);
    const Picture after = viewPicture(*view);
    const fs::path pictures = test::testOutputDir("ui/render");
    savePicture(before, pictures / "bake-view-before.png");
    savePicture(after, pictures / "bake-view-after.png");
    const glm::ivec2 wall = scene->shadowedFacePixel(320, 240);
    std::cout << "the shaded wall before the bake " << before.meanAround(wall, 4) << ", after "
              << after.meanAround(wall, 4) << '\n';
    EXPECT_GT(std::abs(after.meanAround(wall, 4) - before.meanAround(wall, 4)), 2.0)
        << "the view shows the baked light on the shaded wall";
}

// A spacing too fine for the scene bakes nothing and is never reported finished: the engine's
// observers hear why, with the scene's width and the least spacing that bakes it, and that
// spacing bakes.
TEST_F(BakedHouseOnItsSite, ASpacingTooFineForTheSceneIsRefusedWithTheSpacingThatBakesIt) {
    ASSERT_TRUE(showScene());
    const entt::entity settings = bakingSettings();
    ASSERT_NE(settings, entt::null);
    ASSERT_TRUE(setBakingFilteringPositionsSpacing(document(), settings, 0.02));

    const Baked refused = bake();
    EXPECT_FALSE(completed(refused));
    ASSERT_FALSE(refused.reports.empty());
    EXPECT_TRUE(refused.reports.back().fractions.empty()) << "the bake ended without completing";
    EXPECT_EQ(zavovi().bakedCaches(), nullptr);
    ASSERT_EQ(refused.failures.size(), 1u);
    const BakeFailure& failure = refused.failures.front();
    EXPECT_EQ(failure.reason, BakeFailure::Reason::SceneTooWide);
    // The site is 80 m wide; the outdoor grid also reaches 10 spacings around the camera.
    EXPECT_NEAR(failure.sceneWidth, 2.0 * test::SunlitScene::kSiteHalfSide, 1.0);
    EXPECT_GT(failure.leastSpacing, 0.02);
    EXPECT_LT(failure.leastSpacing, 0.1);

    ASSERT_TRUE(setBakingFilteringPositionsSpacing(document(), settings, failure.leastSpacing));
    const Baked baked = bake();
    EXPECT_TRUE(baked.failures.empty());
    EXPECT_TRUE(completed(baked));
    EXPECT_NE(zavovi().bakedCaches(), nullptr);
}

// A spot beside the house on its grass, at night, aimed low at its east wall: it lights the wall
// down to its foot and a pool of the grass in its cone, in the real-time view and the GPU still
// as in the ray-traced one.
class SpotBesideTheHouse : public EndToEndRender {
protected:
    [[nodiscard]] test::SunlitMoment sceneMoment() const override {
        test::SunlitMoment moment;
        moment.site = true;
        moment.time = dawn::Time{23, 30, 0};
        return moment;
    }
};

TEST_F(SpotBesideTheHouse, LightsTheWallDownToItsFootAndTheGrassInItsConeOnEveryPath) {
    aimCamera({6.0F, 2.0F, 5.0F}, {1.0F, 0.5F, 0.0F});
    ASSERT_TRUE(showScene());
    RenderTargetImpl* view = settleView(320, 240);
    ASSERT_NE(view, nullptr);
    const Picture darkView = viewPicture(*view);
    const auto [darkArt, darkRay] = renderStills("spot-none");
    ASSERT_FALSE(HasFailure());

    const entt::entity spot = document().createArchetype(Archetype::Type::LightDefinition);
    ASSERT_NE(spot, entt::null);
    static_cast<void>(setLightDefinitionType(document(), spot, LightType::Spot));
    ASSERT_EQ(lightDefinitionType(document(), spot), LightType::Spot);
    ASSERT_TRUE(setLightDefinitionIntensity(document(), spot, 40.0F));
    static_cast<void>(setLightDefinitionAngle(document(), spot, 50.0F));
    ASSERT_EQ(lightDefinitionAngle(document(), spot), 50.0F);
    const std::optional<entt::entity> placed =
        document().instantiate(spot, ArchetypeLevel::Public, {7.0F, 2.5F, 1.0F}, entt::null);
    ASSERT_TRUE(placed.has_value());
    ASSERT_TRUE(LightInstance(*placed, &document()).setTarget({3.0F, 1.0F, 0.0F}));

    settleView(320, 240);
    const Picture litView = viewPicture(*view);
    const auto [litArt, litRay] = renderStills("spot-on");
    ASSERT_FALSE(HasFailure());
    const fs::path pictures = test::testOutputDir("ui/render");
    savePicture(darkView, pictures / "spot-view-none.png");
    savePicture(litView, pictures / "spot-view-on.png");

    // The spot's axis meets the east wall (x = 1) at 0.25 above the ground.
    const struct {
        const char* name;
        glm::vec3 point;
    } places[] = {
        {"the east wall at its middle", {1.0F, 0.8F, -0.5F}},
        {"the east wall at its foot", {1.0F, 0.08F, -0.5F}},
        {"the grass before the wall", {1.8F, 0.0F, -0.4F}},
    };
    const struct {
        const char* name;
        const Picture& without;
        const Picture& lit;
    } paths[] = {{"real-time view", darkView, litView},
                 {"GPU still", darkArt, litArt},
                 {"ray-traced still", darkRay, litRay}};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        for (const auto& place : places) {
            SCOPED_TRACE(place.name);
            const glm::ivec2 pixel(scene->project(place.point, 320, 240));
            const double without = path.without.meanAround(pixel, 1);
            const double lit = path.lit.meanAround(pixel, 1);
            std::cout << path.name << ", " << place.name << ": without " << without << ", lit " << lit
                      << '\n';
            EXPECT_GT(lit - without, 8.0) << "the spot lights it";
        }
    }
}

} // namespace
} // namespace quorin::dawn
